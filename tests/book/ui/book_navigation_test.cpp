/*
 * Drives the book screen through the real navigator. The wallet, category and entry pages are
 * opened from the book's buttons, used, and left by the back arrow, a save or Escape. Each test
 * checks that the navigator's stack is back to the book's single route, and three of the four
 * check that no error notice was raised. settle follows every click, so the navigation and the
 * reloads it sets off end before the next step.
 */
#include "book/transaction_controller.h"
#include "book/ui/add_transaction_screen.h"
#include "book/ui/book_list_model.h"
#include "book/ui/category_screen.h"
#include "book/ui/drevi_screen.h"
#include "book/ui/wallet_screen.h"
#include "book/wallet_controller.h"
#include "db/companions.h"
#include "support/navigator_fixture.h"
#include "widgets/calculator_text_field.h"
#include "widgets/title_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Every form of the income and expense book opened from its screen through the real navigator,
// saved or left, and the book shown again: the page that goes is deleted while the book reloads
// what the page changed, which must not reach the page on its way out.
class BookNavigationTest : public NavigatorTest
{
protected:
    void SetUp() override
    {
        NavigatorTest::SetUp();
        // Tab 2 is the tab whose home page is the book screen, which onHome then fetches.
        openTab(2);
        book = onHome<DreviScreen>();
        ASSERT_NE(book, nullptr);
    }

    // Clicks, waits for the navigation to finish, and returns the page now on top, taken as Page.
    template <class Page> Page *openFrom(QPushButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        return current<Page>();
    }

    // Leaves a page through its title bar's back button, as a user does, rather than by popping
    // the navigator.
    void clickBack(QWidget *page)
    {
        QTest::mouseClick(page->findChild<TitleBar *>()->backButton(), Qt::LeftButton);
        settle();
    }

    // Both the current route and the whole stack are checked, so a page left lying under the book
    // also fails.
    void expectBackOnTheBook()
    {
        EXPECT_EQ(pages->currentRoute(), QStringLiteral("/"));
        EXPECT_EQ(pages->stack(), QStringList{QStringLiteral("/")});
    }

    DreviScreen *book = nullptr;
};

} // namespace

TEST_F(BookNavigationTest, WalletScreenAddsTransfersAndGoesBackToTheReloadedBook)
{
    auto *screen = openFrom<WalletScreen>(book->walletButton());
    ASSERT_NE(screen, nullptr);
    // One plain name and one Bengali name with an ampersand. Both must survive the form and be
    // found by text in the transfer boxes.
    for (const auto &[name, balance] : {std::pair{"Cash", "500"}, std::pair{"বিকাশ & Bank", "100"}}) {
        WalletFormDialog *add = screen->showAddWalletDialog();
        add->nameField()->setText(QString::fromUtf8(name));
        add->balanceField()->setText(QString::fromLatin1(balance));
        QTest::mouseClick(add->actionButton(), Qt::LeftButton);
        settle();
    }
    ASSERT_EQ(db().getAllWallets().size(), 2);

    // Moving 200 from Cash, the first wallet read, to the second takes Cash from 500 to 300 and
    // the other from 100 to 300.
    TransferDialog *transfer = screen->showTransferDialog();
    transfer->fromBox()->setCurrentIndex(transfer->fromBox()->findText(QStringLiteral("Cash")));
    transfer->toBox()->setCurrentIndex(transfer->toBox()->findText(QStringLiteral("বিকাশ & Bank")));
    transfer->amountField()->setText(QStringLiteral("200"));
    QTest::mouseClick(transfer->transferButton(), Qt::LeftButton);
    settle();
    EXPECT_DOUBLE_EQ(db().getAllWallets().at(0).balance, 300);

    // Setting Cash to 350 leaves 350 + 300 = 650 over both wallets. The book must show that figure
    // once it has reloaded.
    const Wallet cash = db().getAllWallets().at(0);
    WalletFormDialog *edit = screen->showEditWalletDialog(cash);
    edit->balanceField()->setText(QStringLiteral("350"));
    QTest::mouseClick(edit->actionButton(), Qt::LeftButton);
    settle();

    clickBack(screen);
    expectBackOnTheBook();
    EXPECT_EQ(book->balanceFigure()->text(), QStringLiteral("650"));

    // Through the balance figure the wallet screen opens without a reload when it closes.
    QTest::mouseClick(book->balanceFigure(), Qt::LeftButton);
    settle();
    ASSERT_NE(current<WalletScreen>(), nullptr);
    clickBack(current<WalletScreen>());
    expectBackOnTheBook();
    EXPECT_TRUE(notices.errors().isEmpty()) << notices.errors().join('\n').toStdString();
}

TEST_F(BookNavigationTest, CategoryScreenAddsRenamesAndGoesBackToTheReloadedBook)
{
    auto *screen = openFrom<CategoryScreen>(book->categoryButton());
    ASSERT_NE(screen, nullptr);
    // One category added to an empty table, so first() below is that category.
    CategoryFormDialog *add = screen->showCategoryDialog();
    add->nameField()->setText(QStringLiteral("Salary & wages"));
    QTest::mouseClick(add->actionButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(db().getAllCategories().size(), 1);

    CategoryFormDialog *rename = screen->showCategoryDialog(db().getAllCategories().first());
    rename->nameField()->setText(QStringLiteral("বেতন"));
    QTest::mouseClick(rename->actionButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(db().getAllCategories().first().name, QStringLiteral("বেতন"));

    clickBack(screen);
    expectBackOnTheBook();
    // The book's controller reloaded categories when the page closed, and now sees the one
    // category.
    ASSERT_EQ(registry().find<TransactionController>()->categories().size(), 1);
    EXPECT_TRUE(notices.errors().isEmpty()) << notices.errors().join('\n').toStdString();
}

TEST_F(BookNavigationTest, EntryScreenSavesUpdatesAndLeaves)
{
    auto *controller = registry().find<TransactionController>();
    registry().find<WalletController>()->addWallet(QStringLiteral("Cash"), 100);
    // A category written straight to the database with a fixed creation time. It is then loaded
    // into the controller so the form has it to offer.
    CategoriesCompanion food;
    food.name = QStringLiteral("Food");
    food.order = 0;
    food.createdAt = Timestamp::fromSecs(1700000000);
    food.status = QStringLiteral("active");
    db().addCategory(food);
    controller->loadCategories();
    settle();

    auto *form = openFrom<AddTransactionScreen>(book->addButton());
    ASSERT_NE(form, nullptr);
    // An expense of 40 from the 100 in Cash leaves 60.
    form->setIncome(false);
    form->amountField()->setText(QStringLiteral("40"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    settle();
    expectBackOnTheBook();
    ASSERT_EQ(db().getAllTransactions().size(), 1);
    EXPECT_DOUBLE_EQ(db().getAllWallets().first().balance, 60);
    ASSERT_EQ(book->listModel()->rowCount(), 2); // the day's header and the card

    // Row 1 is the card under the day header at row 0.
    book->editEntry(1);
    settle();
    auto *edit = current<AddTransactionScreen>();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isEditMode());
    // Editing the amount to 55 gives back the 40 and takes 55, so 60 + 40 − 55 = 45.
    edit->amountField()->setText(QStringLiteral("55"));
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    settle();
    expectBackOnTheBook();
    EXPECT_DOUBLE_EQ(db().getAllTransactions().first().amount, 55);
    EXPECT_DOUBLE_EQ(db().getAllWallets().first().balance, 45);

    // Left by the back arrow, the form writes nothing.
    auto *left = openFrom<AddTransactionScreen>(book->addButton());
    ASSERT_NE(left, nullptr);
    left->amountField()->setText(QStringLiteral("999"));
    clickBack(left);
    expectBackOnTheBook();
    // The 999 typed into the form was left unsaved, so one entry remains.
    EXPECT_EQ(db().getAllTransactions().size(), 1);
    EXPECT_TRUE(notices.errors().isEmpty()) << notices.errors().join('\n').toStdString();
}

TEST_F(BookNavigationTest, EscapeLeavesTheWalletAndCategoryScreens)
{
    for (QPushButton *opener : {book->walletButton(), book->categoryButton()}) {
        QTest::mouseClick(opener, Qt::LeftButton);
        settle();
        QWidget *page = pages->currentPage();
        EXPECT_NE(pages->currentRoute(), QStringLiteral("/"));
        // Escape sent to the page must leave it just as the back arrow does.
        QTest::keyClick(page, Qt::Key_Escape);
        settle();
        expectBackOnTheBook();
    }
}
