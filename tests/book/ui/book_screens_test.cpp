// The book's screens in an offscreen window: entries added, changed and deleted the way a user
// does it, and the forms' refusals.

#include "app/app_controllers.h"
#include "book/book_fixture.h"
#include "book/ui/add_transaction_screen.h"
#include "book/ui/book_list_model.h"
#include "book/ui/category_screen.h"
#include "book/ui/drevi_screen.h"
#include "book/ui/month_picker_dialog.h"
#include "book/ui/transaction_card_delegate.h"
#include "book/ui/wallet_screen.h"
#include "core/app_colors.h"
#include "services/calculator_controller.h"
#include "support/theme_scope.h"
#include "widgets/calculator_text_field.h"
#include "widgets/title_bar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>

// Fixture for tests that follow navigation. The navigator builds the pages that screens push,
// lastPushed hands them to tests, and TearDown deletes them.
class BookScreensTest : public BookTest
{
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // Handed to the fields as the window's keyboard frame hands it.
        CalculatorTextField::useCalculator(registry().put<CalculatorController>(true));
        // With this on, pushed pages land in navigator.pushedPages, which lastPushed and TearDown
        // read.
        navigator.buildPushedPages = true;
        navigator.routes.append({QStringLiteral("/"), {}});
    }
    void TearDown() override
    {
        // Pushed pages are deleted before the base teardown runs. An entry whose data() is already
        // null is harmless, because deleting a null pointer does nothing.
        for (const auto &page : navigator.pushedPages)
            delete page.data();
        BookTest::TearDown();
    }

    // Answers the newest pushed page cast to Page. It answers nullptr when nothing was pushed or
    // when qobject_cast finds the last page is of another type.
    template <class Page> Page *lastPushed()
    {
        return navigator.pushedPages.isEmpty() ? nullptr
                                               : qobject_cast<Page *>(navigator.pushedPages.last().data());
    }
    // Opens the card menu of a row through its menu button and answers the menu.
    QMenu *openCardMenu(DreviScreen &screen, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QListView *list = screen.listView();
        const QRect rect = list->visualRect(screen.listModel()->index(row, 0));
        // A left click goes to the card's menu button and a right click to the card's middle, so
        // both ways of opening a card's menu can be driven.
        const QPoint at =
            button == Qt::LeftButton ? TransactionCardDelegate::menuButtonRect(rect).center() : rect.center();
        QTest::mouseClick(list->viewport(), button, {}, at);
        // The menu is looked up by its object name among the screen's children. The answer is
        // nullptr if no menu opened.
        return screen.findChild<QMenu *>(QStringLiteral("cardMenu"));
    }
    static void choose(QMenu *menu, const QString &text)
    {
        // Triggers every action whose text matches. It then closes the menu and turns the event
        // loop, so dialogs or pushes set off by the action finish before the caller checks them.
        for (QAction *action : menu->actions())
            if (action->text() == text)
                action->trigger();
        menu->close();
        processEvents();
    }

    // Fixed moment for seeded entries. Its 15:07 is what the edit form and timeText are expected
    // to show back.
    const QDateTime when = QDateTime(QDate(2025, 1, 14), QTime(15, 7));
};

TEST_F(BookScreensTest, AnEntryAddedThroughTheEntryScreenShowsInItsDayGroup)
{
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 1000, true);
    const qint64 food = addCategoryRow(QStringLiteral("খাবার"));
    // Makes the wallet and category written straight to the database visible to the screen and its
    // entry form.
    reloadAll();

    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    screen.resize(420, 820);
    screen.show();
    EXPECT_EQ(screen.emptyText()->text(), QStringLiteral("No transactions"));

    QTest::mouseClick(screen.addButton(), Qt::LeftButton);
    // The add button pushes the entry form onto the navigator. lastPushed picks it up.
    auto *entry = lastPushed<AddTransactionScreen>();
    ASSERT_NE(entry, nullptr);
    entry->resize(420, 820);
    entry->show();
    EXPECT_FALSE(entry->isEditMode());
    EXPECT_EQ(entry->appBar()->title(), QStringLiteral("New"));
    // A new entry starts as income, with the wallet marked by addWalletRow's true argument chosen
    // and no category.
    EXPECT_TRUE(entry->isIncome());
    EXPECT_EQ(entry->walletStrip()->chosen(), cash);
    EXPECT_EQ(entry->categoryStrip()->chosen(), std::nullopt);

    QTest::mouseClick(entry->expenseButton(), Qt::LeftButton);
    QTest::mouseClick(entry->categoryStrip()->chip(food), Qt::LeftButton);
    // The trailing '=' evaluates 7*8, leaving 56 in the field before save.
    QTest::keyClicks(entry->amountField(), QStringLiteral("7*8="));
    EXPECT_EQ(entry->amountField()->text(), QStringLiteral("56"));
    // The surrounding blanks must be trimmed, so the stored title has none.
    entry->descriptionField()->setPlainText(QStringLiteral("  বাজার খরচ  "));
    QTest::mouseClick(entry->saveButton(), Qt::LeftButton);
    processEvents();

    // A successful save pops the form, which the navigator logs as "back".
    EXPECT_EQ(navigator.log.last(), QStringLiteral("back"));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Expense added"));
    // A 56 expense from Cash's 1000 leaves 944.
    EXPECT_DOUBLE_EQ(balanceOf(cash), 944);

    BookListModel *model = screen.listModel();
    // One day header followed by one card.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->kindAt(0), BookListModel::RowKind::Header);
    // The header's day comes from the fixture's clock.
    EXPECT_EQ(model->dayAt(0), clock.now().date());
    EXPECT_DOUBLE_EQ(model->totalsAt(0).expense, 56);
    EXPECT_EQ(model->kindAt(1), BookListModel::RowKind::Card);
    const Transaction &t = model->entryAt(1);
    EXPECT_EQ(t.title, QStringLiteral("বাজার খরচ"));
    EXPECT_DOUBLE_EQ(t.amount, 56);
    EXPECT_FALSE(t.isIncome);
    EXPECT_EQ(t.categoryId, food);
    EXPECT_EQ(t.walletId, cash);
    // The stored time drops its seconds.
    EXPECT_EQ(t.date.toDateTime().time().second(), 0);
    EXPECT_EQ(screen.expenseFigure()->text(), QStringLiteral("56"));
    EXPECT_EQ(screen.balanceFigure()->text(), QStringLiteral("944"));
}

TEST_F(BookScreensTest, EditAndDeleteThroughTheCardMenu)
{
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 1000, true);
    const qint64 rent = addCategoryRow(QStringLiteral("Rent"));
    // Written through the book controller before the screen exists, so the screen starts with the
    // entry listed.
    book->addTransaction(QStringLiteral("House rent"), 500, false, when, rent, cash);
    const qint64 id = lastEntryId();

    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    screen.resize(420, 820);
    screen.show();
    ASSERT_EQ(screen.listModel()->rowCount(), 2);

    // Row 1 is the card. Row 0 is its day header.
    QMenu *menu = openCardMenu(screen, 1);
    ASSERT_NE(menu, nullptr);
    choose(menu, QStringLiteral("Edit"));
    auto *edit = lastPushed<AddTransactionScreen>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isEditMode());
    EXPECT_FALSE(edit->isIncome());
    // The edit form shows the stored amount with one decimal.
    EXPECT_EQ(edit->amountField()->text(), QStringLiteral("500.0"));
    EXPECT_EQ(edit->descriptionField()->toPlainText(), QStringLiteral("House rent"));
    EXPECT_EQ(edit->categoryStrip()->chosen(), rent);
    EXPECT_EQ(edit->walletStrip()->chosen(), cash);
    EXPECT_EQ(edit->chosenDate(), when.date());
    EXPECT_EQ(edit->chosenTime(), QTime(15, 7));

    // Escape is expected to empty the amount field, since the 300 typed after it is what gets
    // saved.
    QTest::keyClick(edit->amountField(), Qt::Key_Escape);
    QTest::keyClicks(edit->amountField(), QStringLiteral("300"));
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Updated successfully"));
    EXPECT_DOUBLE_EQ(db.getTransactionById(id)->amount, 300);
    // Cash started at 1000, and the edit replaces the 500 expense with 300, leaving 700.
    EXPECT_DOUBLE_EQ(balanceOf(cash), 700);
    EXPECT_DOUBLE_EQ(screen.listModel()->entryAt(1).amount, 300);

    // "No" keeps the entry; "Yes" moves it to the trash.
    dialogs.confirmAnswers.enqueue(false);
    // The right-click path. The queued false answers "No", so the entry must stay active.
    choose(openCardMenu(screen, 1, Qt::RightButton), QStringLiteral("Delete"));
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms.last().title, QStringLiteral("Delete Transaction"));
    EXPECT_EQ(dialogs.confirms.last().message, QStringLiteral("Do you want to delete this transaction?"));
    EXPECT_EQ(dialogs.confirms.last().confirmText, QStringLiteral("Yes"));
    EXPECT_EQ(dialogs.confirms.last().cancelText, QStringLiteral("No"));
    EXPECT_EQ(dialogs.confirms.last().confirmColor, AppColors::appRed);
    EXPECT_EQ(db.getTransactionById(id)->status, QStringLiteral("active"));

    dialogs.confirmAnswers.enqueue(true);
    // The left-click path, answered "Yes".
    choose(openCardMenu(screen, 1), QStringLiteral("Delete"));
    EXPECT_EQ(db.getTransactionById(id)->status, QStringLiteral("deleted"));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Moved to trash"));
    // Moving the expense to the trash gives its 300 back, so Cash returns to 1000.
    EXPECT_DOUBLE_EQ(balanceOf(cash), 1000);
    // With its only card gone, the day header goes too, leaving no rows at all.
    EXPECT_EQ(screen.listModel()->rowCount(), 0);
    EXPECT_EQ(screen.emptyText()->text(), QStringLiteral("No transactions"));
}

TEST_F(BookScreensTest, RefusedEntriesKeepTheScreenOpenWithWhatWasTyped)
{
    reloadAll();
    AddTransactionScreen entry(*book, *wallets, std::nullopt);
    entry.resize(420, 820);
    entry.show();
    QTest::keyClicks(entry.amountField(), QStringLiteral("25"));
    // One character past the 200-character limit.
    const QString longTitle(201, QChar(0x0995));
    entry.descriptionField()->setPlainText(longTitle);
    QTest::mouseClick(entry.saveButton(), Qt::LeftButton);
    // A refused save must never pop the form.
    EXPECT_FALSE(navigator.log.contains(QStringLiteral("back")));
    EXPECT_FALSE(entry.descriptionError()->isHidden());
    EXPECT_EQ(entry.descriptionError()->text(), QStringLiteral("Description must be at most 200 characters"));
    EXPECT_EQ(entry.descriptionField()->toPlainText(), longTitle);
    EXPECT_EQ(entry.amountField()->text(), QStringLiteral("25"));
    EXPECT_TRUE(db.getAllTransactionsWithoutFilter().isEmpty());

    // Exactly 200 characters passes, so from here on only the amount is refused.
    entry.descriptionField()->setPlainText(QString(200, QChar(0x0995)));
    struct AmountCase
    {
        QString text;
        QString message;
    };
    // Empty or blank text asks for an amount. Anything else that is not a plain positive decimal
    // below 10,000,000,000,000 is refused: zero, negatives, words, nan, inf, hex, exponents,
    // unevaluated expressions, thousands separators, and values that round to 0.00 at two
    // decimals. The limit itself is refused.
    const QList<AmountCase> refused{
        {QString(), QStringLiteral("Please enter amount")},
        {QStringLiteral("   "), QStringLiteral("Please enter amount")},
        {QStringLiteral("0"), QStringLiteral("Please enter a valid amount")},
        {QStringLiteral("-5"), QStringLiteral("Please enter a valid amount")},
        {QStringLiteral("abc"), QStringLiteral("Please enter a valid amount")},
        {QStringLiteral("nan"), QStringLiteral("Please enter a valid amount")},
        {QStringLiteral("inf"), QStringLiteral("Please enter a valid amount")},
        {QStringLiteral("0x10"), QStringLiteral("Please enter a valid amount")},
        {QStringLiteral("1e3"), QStringLiteral("Please enter a valid amount")},
        {QStringLiteral("7+8"), QStringLiteral("Please enter a valid amount")},
        {QStringLiteral("1,500"), QStringLiteral("Please enter a valid amount")},
        // Shown as 0.00, so not an amount the book can show.
        {QStringLiteral("0.0049"), QStringLiteral("Please enter a valid amount")},
        {QStringLiteral("0.") + QString(300, QLatin1Char('0')) + QStringLiteral("1"),
         QStringLiteral("Please enter a valid amount")},
        // Twice 1e308 made a wallet infinite for good; nothing that large is an amount.
        {QStringLiteral("10000000000000"),
         QStringLiteral("Amount is too large (the limit is 10,000,000,000,000)")},
        {QString(300, QLatin1Char('9')),
         QStringLiteral("Amount is too large (the limit is 10,000,000,000,000)")},
    };
    // Each refusal must keep the text exactly as typed and show the case's message.
    for (const AmountCase &c : refused) {
        entry.amountField()->setText(c.text);
        EXPECT_FALSE(entry.saveTransaction()) << c.text.toStdString();
        EXPECT_EQ(entry.amountError()->text(), c.message) << c.text.toStdString();
        EXPECT_EQ(entry.amountField()->text(), c.text);
    }
    EXPECT_TRUE(db.getAllTransactionsWithoutFilter().isEmpty());

    // Line breaks and tabs are a description's own; other control characters are refused.
    entry.amountField()->setText(QStringLiteral("12.5"));
    entry.descriptionField()->setPlainText(QStringLiteral("Rent\x01March"));
    EXPECT_FALSE(entry.saveTransaction());
    EXPECT_EQ(entry.descriptionError()->text(),
              QStringLiteral("The description cannot hold control characters"));
    EXPECT_TRUE(db.getAllTransactionsWithoutFilter().isEmpty());
    entry.descriptionField()->setPlainText(QStringLiteral("Rent\nMarch"));
    EXPECT_TRUE(entry.descriptionError()->isHidden());

    // Blanks around a number pass; a second press of Save while the first is handed over does nothing.
    entry.amountField()->setText(QStringLiteral(" 12.5 "));
    // The first click saves. The second click and the direct call that follows must store nothing
    // more, so exactly one row exists.
    QTest::mouseClick(entry.saveButton(), Qt::LeftButton);
    QTest::mouseClick(entry.saveButton(), Qt::LeftButton);
    EXPECT_FALSE(entry.saveTransaction());
    const auto stored = db.getAllTransactionsWithoutFilter();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_DOUBLE_EQ(stored.first().amount, 12.5);
    EXPECT_TRUE(stored.first().isIncome);
    // No wallet rows exist in this test, so the entry has no wallet. With no type chosen it is
    // stored as income.
    EXPECT_EQ(stored.first().walletId, std::nullopt);
}

TEST_F(BookScreensTest, BlankDescriptionIsNoTitleAndAHiddenChipStaysChosen)
{
    addCategoryRow(QStringLiteral("Food"));
    // Travel has order 1, so it sits after Food in the strip.
    const qint64 travel = addCategoryRow(QStringLiteral("Travel"), 1);
    reloadAll();
    AddTransactionScreen entry(*book, *wallets, std::nullopt);
    entry.resize(420, 820);
    entry.show();
    QTest::mouseClick(entry.categoryStrip()->chip(travel), Qt::LeftButton);
    // Searching "fo" leaves only the Food chip visible. Travel must stay chosen even though its
    // chip is hidden.
    QTest::keyClicks(entry.categoryStrip()->searchField(), QStringLiteral("fo"));
    EXPECT_EQ(entry.categoryStrip()->visibleNames(), QStringList{QStringLiteral("Food")});
    EXPECT_EQ(entry.categoryStrip()->chosen(), travel);
    entry.descriptionField()->setPlainText(QStringLiteral("   "));
    entry.amountField()->setText(QStringLiteral("3"));
    // Only the date is set. The stored time is expected to be 10:00.
    entry.setChosenDate(QDate(2024, 12, 31));
    EXPECT_TRUE(entry.saveTransaction());
    const Transaction stored = db.getAllTransactions().first();
    // A description of blanks is stored as no title at all, not as an empty string.
    EXPECT_EQ(stored.title, std::nullopt);
    EXPECT_EQ(stored.categoryId, travel);
    EXPECT_EQ(stored.date.toDateTime(), QDateTime(QDate(2024, 12, 31), QTime(10, 0)));
}

TEST_F(BookScreensTest, SummaryFiguresFollowFiltersOnlyInTheTotalView)
{
    const qint64 food = addCategoryRow(QStringLiteral("Food"));
    const qint64 rent = addCategoryRow(QStringLiteral("Rent"), 1);
    // The salary has no wallet and no category, and the lunch is in Food. Both are dated when, in
    // January 2025.
    addEntryRow(1234.5, true, when, std::nullopt, QStringLiteral("Salary"));
    addEntryRow(99, false, when, std::nullopt, QStringLiteral("Lunch"), food);
    reloadAll();
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    EXPECT_EQ(screen.incomeFigure()->text(), QStringLiteral("1,234.5"));
    EXPECT_EQ(screen.expenseFigure()->text(), QStringLiteral("99"));
    // In the total view the figures follow the category filter. The salary is not in Food, so
    // income drops to 0.
    book->setSelectedCategoryId(food);
    EXPECT_EQ(screen.incomeFigure()->text(), QStringLiteral("0"));
    // In month view, January 2025 ignores the category filter, so the salary counts again.
    book->toggleSummaryView(QStringLiteral("month"));
    book->changeSelectedMonth(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    EXPECT_EQ(screen.incomeFigure()->text(), QStringLiteral("1,234.5"));
    // A search that matches nothing empties the list but must not change the month figures.
    screen.searchField()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(screen.emptyText()->text(), QStringLiteral("No results found"));
    EXPECT_EQ(screen.incomeFigure()->text(), QStringLiteral("1,234.5"));
    screen.searchField()->clear();
    // The empty text names why the list is empty: a search miss differs from a category with no
    // entries.
    book->setSelectedCategoryId(rent);
    EXPECT_EQ(screen.emptyText()->text(), QStringLiteral("No transactions in this category"));

    // Expected sizes: a set holding a 10-character figure gives 12, a 6-character figure gives 14,
    // and an 11-character figure gives 11.
    EXPECT_EQ(DreviScreen::figureFontSize({"1,234.5", "99", "12,345,678"}), 12);
    EXPECT_EQ(DreviScreen::figureFontSize({"123456"}), 14);
    EXPECT_EQ(DreviScreen::figureFontSize({"1,234,567.5"}), 11);
    EXPECT_EQ(TransactionCardDelegate::amountText(1500), QStringLiteral("1,500"));
    // Whole amounts show no decimals. Others are rounded to two places, so 1234.567 reads
    // 1,234.57.
    EXPECT_EQ(TransactionCardDelegate::amountText(1234.567), QStringLiteral("1,234.57"));
    EXPECT_EQ(TransactionCardDelegate::timeText(when), QStringLiteral("3:07 PM"));
    EXPECT_EQ(BookListModel::headerText(QDate(2025, 3, 5)), QStringLiteral("5 March, 2025"));
}

TEST_F(BookScreensTest, MonthPickerAnswersTheFirstOfTheChosenMonth)
{
    MonthPickerDialog picker(QDateTime(QDate(2025, 3, 17), QTime(14, 0)));
    EXPECT_EQ(picker.yearLabel()->text(), QStringLiteral("2025"));
    // Any day of a month is answered as that month's first at midnight.
    EXPECT_EQ(picker.selectedDate(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    QTest::mouseClick(picker.nextYearButton(), Qt::LeftButton);
    // monthButton(6) is expected to choose June of the year shown, which is 2026 after one step
    // forward.
    QTest::mouseClick(picker.monthButton(6), Qt::LeftButton);
    EXPECT_EQ(picker.selectedDate(), QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
    // Ten steps back from 2026 reach 2016.
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(picker.previousYearButton(), Qt::LeftButton);
    EXPECT_EQ(picker.yearLabel()->text(), QStringLiteral("2016"));
}

TEST_F(BookScreensTest, WalletDialogsRefuseBadInputBeforeTheyClose)
{
    reloadAll();
    WalletScreen screen(*wallets);
    screen.resize(420, 820);
    screen.show();
    EXPECT_EQ(screen.emptyText()->text(), QStringLiteral("No wallets yet"));

    WalletFormDialog *add = screen.showAddWalletDialog();
    struct FormCase
    {
        QString name;
        QString balance;
        QString nameMessage;
        QString balanceMessage;
    };
    // Each case names the message expected under the name field and under the balance field. An
    // empty string means that message stays hidden.
    const QList<FormCase> refused{
        {QStringLiteral("  "), QStringLiteral("5"), QStringLiteral("Please enter wallet name"), QString()},
        {QString(101, QLatin1Char('w')), QStringLiteral("5"),
         QStringLiteral("Wallet name must be at most 100 characters"), QString()},
        {QStringLiteral("Cash"), QString(), QString(), QStringLiteral("Please enter balance")},
        {QStringLiteral("Cash"), QStringLiteral("1e3"), QString(),
         QStringLiteral("Please enter a valid amount")},
        {QStringLiteral("Cash"), QStringLiteral("nan"), QString(),
         QStringLiteral("Please enter a valid amount")},
        {QStringLiteral("Cash"), QStringLiteral("-10000000000000"), QString(),
         QStringLiteral("Balance is too large (the limit is 10,000,000,000,000)")},
    };
    for (const FormCase &c : refused) {
        add->nameField()->setText(c.name);
        add->balanceField()->setText(c.balance);
        QTest::mouseClick(add->actionButton(), Qt::LeftButton);
        EXPECT_FALSE(add->isHidden());
        // A hidden error reads as an empty string, so one comparison covers both shown and hidden.
        EXPECT_EQ(add->nameError()->isHidden() ? QString() : add->nameError()->text(), c.nameMessage);
        EXPECT_EQ(add->balanceError()->isHidden() ? QString() : add->balanceError()->text(),
                  c.balanceMessage);
    }
    EXPECT_TRUE(db.getAllWallets().isEmpty());
    // The name is trimmed, a negative balance is accepted, and the first wallet becomes the
    // default.
    add->nameField()->setText(QStringLiteral("  Cash "));
    add->balanceField()->setText(QStringLiteral("-20"));
    QTest::mouseClick(add->actionButton(), Qt::LeftButton);
    processEvents();
    ASSERT_EQ(wallets->wallets().size(), 1);
    EXPECT_EQ(wallets->wallets().first().name, QStringLiteral("Cash"));
    EXPECT_TRUE(wallets->wallets().first().isDefault);
    EXPECT_EQ(screen.totalLabel()->text(), QStringLiteral("-20/-"));

    WalletFormDialog *edit = screen.showEditWalletDialog(wallets->wallets().first());
    // The edit dialog shows the stored balance with one decimal.
    EXPECT_EQ(edit->balanceField()->text(), QStringLiteral("-20.0"));
    edit->balanceField()->setText(QStringLiteral("1234.5"));
    QTest::mouseClick(edit->actionButton(), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(screen.totalLabel()->text(), QStringLiteral("1,234.5/-"));
    // Editing the balance must not take the default mark away.
    EXPECT_TRUE(db.getAllWallets().first().isDefault);
}

TEST_F(BookScreensTest, TransferDialogKeepsTheTwoSidesApart)
{
    wallets->addWallet(QStringLiteral("A"), 100);
    wallets->addWallet(QStringLiteral("B"), 0);
    WalletScreen screen(*wallets);
    screen.resize(420, 820);
    screen.show();
    TransferDialog *dialog = screen.showTransferDialog();
    // Pressing Transfer with neither side chosen gives an error notice and keeps the dialog open.
    QTest::mouseClick(dialog->transferButton(), Qt::LeftButton);
    EXPECT_EQ(notices.lastError(), QStringLiteral("From এবং To wallet সিলেক্ট করুন"));
    EXPECT_FALSE(dialog->isHidden());

    dialog->fromBox()->setCurrentIndex(dialog->fromBox()->findText(QStringLiteral("A")));
    // Choosing A as the source removes A from the destination list, and choosing B removes B from
    // the source list.
    EXPECT_EQ(dialog->toBox()->findText(QStringLiteral("A")), -1);
    dialog->toBox()->setCurrentIndex(dialog->toBox()->findText(QStringLiteral("B")));
    EXPECT_EQ(dialog->fromBox()->findText(QStringLiteral("B")), -1);
    // Narrowing the source list must not reset the source already chosen.
    EXPECT_EQ(dialog->fromBox()->currentText(), QStringLiteral("A"));

    // Blank text and empty text get different messages. 0.004 rounds to 0.00 at two decimals and
    // is refused like a blank.
    dialog->amountField()->setText(QStringLiteral("  "));
    QTest::mouseClick(dialog->transferButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->amountError()->text(), QStringLiteral("সঠিক amount দিন"));
    dialog->amountField()->setText(QString());
    QTest::mouseClick(dialog->transferButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->amountError()->text(), QStringLiteral("Amount দিন"));
    dialog->amountField()->setText(QStringLiteral("0.004"));
    QTest::mouseClick(dialog->transferButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->amountError()->text(), QStringLiteral("সঠিক amount দিন"));
    EXPECT_FALSE(dialog->isHidden());
    dialog->amountField()->setText(QStringLiteral("40"));
    QTest::mouseClick(dialog->transferButton(), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Transfer সফল হয়েছে"));
    // A sends 40 of its 100, leaving 60, and B receives 40.
    EXPECT_DOUBLE_EQ(wallets->wallets().at(0).balance, 60);
    EXPECT_DOUBLE_EQ(wallets->wallets().at(1).balance, 40);
}

// The wallet lists opened as menus over their box: an empty strip on top and a scroll arrow drawn
// over the last wallet.
TEST_F(BookScreensTest, TransferListsDropDownWithEveryWalletAndNothingElse)
{
    const ThemeScope theme;
    for (const char *name : {"Cash", "bKash", "ব্যাংক"})
        wallets->addWallet(QString::fromUtf8(name), 0);
    WalletScreen screen(*wallets);
    // A large window leaves room below the box for the whole list to drop down.
    screen.resize(1100, 720);
    screen.show();
    TransferDialog *dialog = screen.showTransferDialog();
    processEvents();
    for (QComboBox *box : {dialog->fromBox(), dialog->toBox()}) {
        box->showPopup();
        processEvents();
        QAbstractItemView *list = box->view();
        QWidget *popup = list->window();
        ASSERT_TRUE(popup->isVisible());
        // No visible widget in the popup may have a class name containing "Scroller", so no scroll
        // arrow covers a wallet.
        for (QWidget *part : popup->findChildren<QWidget *>())
            EXPECT_FALSE(part->isVisible() &&
                         QByteArray(part->metaObject()->className()).contains("Scroller"));
        // The 1-pixel allowances leave room for a frame line without letting a strip or an overlap
        // through.
        EXPECT_LE(list->geometry().top(), 1) << "no strip above the first wallet";
        EXPECT_GE(popup->geometry().top(), box->mapToGlobal(QPoint(0, 0)).y() + box->height() - 1)
            << "below the box, not over it";
        // A scroll bar maximum of 0 means every row fits without scrolling.
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
        const int last = list->model()->rowCount() - 1;
        EXPECT_EQ(last, 2);
        // The last wallet's row must end inside the viewport, not under a scroll arrow.
        EXPECT_LE(list->visualRect(list->model()->index(last, 0)).bottom(), list->viewport()->height());
        box->hidePopup();
        processEvents();
    }
}

TEST_F(BookScreensTest, WalletListDragAndDeleteConfirmation)
{
    for (const char *name : {"A", "B", "C"})
        wallets->addWallet(QString::fromLatin1(name), 0);
    WalletScreen screen(*wallets);
    // moveRows with destination 3, one past the last row, moves A from the top to the end. The new
    // order is also written to the database.
    EXPECT_TRUE(screen.listModel()->moveRows({}, 0, 1, {}, 3));
    EXPECT_EQ(screen.listModel()->data(screen.listModel()->index(2, 0)).toString(), QStringLiteral("A"));
    EXPECT_EQ(db.getAllWallets().last().name, QStringLiteral("A"));

    dialogs.confirmAnswers.enqueue(true);
    // A is now at index 2. The queued true confirms the deletion.
    screen.showDeleteConfirmation(wallets->wallets().at(2));
    EXPECT_EQ(dialogs.confirms.last().title, QStringLiteral("Delete Wallet?"));
    EXPECT_TRUE(dialogs.confirms.last().cancelByDefault) << "wallets do not go to the trash";
    EXPECT_EQ(dialogs.confirms.last().message,
              QStringLiteral("Are you sure you want to delete \"A\"?\nThis action cannot be undone."));
    EXPECT_EQ(screen.listModel()->rowCount(), 2);
    // With A gone, the wallet now first in the list must carry the default mark.
    EXPECT_TRUE(db.getAllWallets().first().isDefault);
}

// The wallet and category cards share one row delegate: the wallet's mark makes it the default, the
// dots and a right-click anywhere on a card open that card's menu.
TEST_F(BookScreensTest, CardRowsTakeTheirMarkTheirDotsAndARightClick)
{
    wallets->addWallet(QStringLiteral("Cash"), 0);
    wallets->addWallet(QStringLiteral("ব্যাংক"), 0);
    addCategoryRow(QStringLiteral("Food"));
    reloadAll();
    WalletScreen walletScreen(*wallets);
    CategoryScreen categoryScreen(*book);
    // Counts the QMenu children a screen holds. They are not deleted in this test, so the count
    // grows with each menu opened.
    const auto openedMenus = [](QWidget &screen) { return screen.findChildren<QMenu *>().size(); };
    // Clicks a row at the point that at picks from the row's rectangle, then turns the event loop
    // so any menu is created before it is counted.
    const auto click = [](QListView *list, int row, Qt::MouseButton button, auto at) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), button, {}, at(rect));
        processEvents();
    };
    const auto dots = [](const QRect &rect) { return CardRowDelegate::menuButtonRect(rect).center(); };
    const auto middle = [](const QRect &rect) { return rect.center(); };
    for (QWidget *screen : {static_cast<QWidget *>(&walletScreen), static_cast<QWidget *>(&categoryScreen)}) {
        screen->resize(420, 820);
        screen->show();
        processEvents();
    }

    QListView *walletList = walletScreen.listView();
    ASSERT_EQ(walletScreen.listModel()->rowCount(), 2);
    // Clicking the default mark on row 1 must make that wallet the default without opening a menu.
    click(walletList, 1, Qt::LeftButton,
          [](const QRect &rect) { return WalletCardDelegate::defaultButtonRect(rect).center(); });
    EXPECT_EQ(openedMenus(walletScreen), 0) << "the mark is not the menu";
    const Wallet chosen = db.getAllWallets().at(1);
    EXPECT_TRUE(chosen.isDefault);
    EXPECT_EQ(chosen.name, QStringLiteral("ব্যাংক"));

    click(walletList, 0, Qt::LeftButton, middle);
    EXPECT_EQ(openedMenus(walletScreen), 0) << "a left click on the card body opens nothing";
    // Only the dots open a menu on a left click. A right click opens one anywhere on the card.
    click(walletList, 0, Qt::LeftButton, dots);
    EXPECT_EQ(openedMenus(walletScreen), 1);
    click(walletList, 1, Qt::RightButton, middle);
    EXPECT_EQ(openedMenus(walletScreen), 2);

    QListView *categoryList = categoryScreen.listView();
    ASSERT_EQ(categoryScreen.listModel()->rowCount(), 1);
    click(categoryList, 0, Qt::LeftButton, dots);
    click(categoryList, 0, Qt::RightButton, middle);
    // The category list uses the same delegate, so its dots and a right click give it two menus.
    EXPECT_EQ(openedMenus(categoryScreen), 2);
    // The open menus are closed before the screens go out of scope.
    for (QMenu *menu : walletScreen.findChildren<QMenu *>() + categoryScreen.findChildren<QMenu *>())
        menu->close();
}

TEST_F(BookScreensTest, CategoryScreenAddsOnTopRefusesDuplicatesAndReorders)
{
    reloadAll();
    CategoryScreen screen(*book);
    screen.resize(420, 820);
    screen.show();
    EXPECT_EQ(screen.emptyText()->text(), QStringLiteral("No categories yet"));

    CategoryFormDialog *dialog = screen.showCategoryDialog();
    dialog->nameField()->setText(QStringLiteral("Food"));
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Category added"));
    ASSERT_EQ(book->categories().size(), 1);
    // The first category gets order 0.
    EXPECT_EQ(book->categories().first().order, 0);

    dialog = screen.showCategoryDialog();
    // The trimmed name matches the existing Food, so it is refused. The dialog keeps the untrimmed
    // text as typed.
    dialog->nameField()->setText(QStringLiteral("  Food "));
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    EXPECT_EQ(notices.lastError(), QStringLiteral("Category already exists"));
    EXPECT_FALSE(dialog->isHidden());
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("  Food "));
    dialog->nameField()->setText(QString(101, QLatin1Char('c')));
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->nameError()->text(), QStringLiteral("Category name must be at most 100 characters"));
    // "food" differs from "Food" only by case and is accepted, so duplicates are compared
    // case-sensitively.
    dialog->nameField()->setText(QStringLiteral("food"));
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    processEvents();
    ASSERT_EQ(book->categories().size(), 2);
    EXPECT_EQ(book->categories().first().name, QStringLiteral("food"));
    // A new category goes on top with an order one below the smallest, here 0 - 1 = -1.
    EXPECT_EQ(book->categories().first().order, -1);

    screen.saveCategory(std::nullopt, QStringLiteral("Rent"), false);
    // If Rent goes on top the same way, the rows read Rent, food, Food. Moving row 0 to the end
    // and renumbering gives food:0, Food:1, Rent:2.
    EXPECT_TRUE(screen.listModel()->moveRows({}, 0, 1, {}, 3));
    QStringList names;
    for (const Category &c : db.getAllCategories())
        names << QStringLiteral("%1:%2").arg(c.name).arg(c.order);
    EXPECT_EQ(names, (QStringList{"food:0", "Food:1", "Rent:2"}));

    // Index 1 is "Food" after the move.
    const Category food = book->categories().at(1);
    dialog = screen.showCategoryDialog(food);
    dialog->nameField()->setText(QStringLiteral("Food"));
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Category updated"));
    // Renaming in place keeps the category's order.
    EXPECT_EQ(db.getCategoryById(food.id)->order, 1);

    dialogs.confirmAnswers.enqueue(true);
    // The queued true confirms. The message offers the trash, unlike the wallet's deletion.
    screen.deleteCategory(food);
    EXPECT_EQ(dialogs.confirms.last().message,
              QStringLiteral("Do you want to delete \"Food\"?\n(You can restore it later from Trash)"));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Category moved to trash"));
    EXPECT_EQ(book->categories().size(), 2);
}

// A form closes only once its write has succeeded: every refusal of the controller or of the book
// (a date outside what the book shows, as an import can bring in; a wallet short of money; a row
// deleted meanwhile; a book that refuses the write) is told while the form is still open with what
// the user entered.
TEST_F(BookScreensTest, EveryFormStaysOpenWithItsInputWhenItsWriteIsRefused)
{
    const qint64 cash = addWalletRow(QStringLiteral("Cash"), 100, true);
    addWalletRow(QStringLiteral("bKash"), 0);
    // Imported: a date the book cannot show again.
    const qint64 old = addEntryRow(40, false, QDateTime(QDate(1850, 3, 1), QTime(9, 0)), cash);
    reloadAll();
    WalletScreen walletScreen(*wallets);
    walletScreen.resize(420, 820);
    walletScreen.show();
    CategoryScreen categoryScreen(*book);
    categoryScreen.resize(420, 820);
    categoryScreen.show();
    // Makes the book refuse any new row of `table`.
    const auto refuseRowsOf = [this](const char *table) {
        db.connection().exec(std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + table +
                             " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    };

    struct Form
    {
        const char *name;
        // Opens the form, fills it and presses its button; answers whether it is still open and
        // what its fields hold.
        std::function<std::pair<bool, QStringList>()> fillAndSave;
        QStringList input;
        QString error;
    };
    // Held outside the lambda so each new form replaces, and deletes, the previous one, and the
    // last form's fields can still be read after saveEntry returns.
    std::unique_ptr<AddTransactionScreen> entry;
    const auto saveEntry = [&](std::optional<Transaction> stored, const QString &amount) {
        entry = std::make_unique<AddTransactionScreen>(*book, *wallets, stored);
        entry->resize(420, 820);
        entry->show();
        entry->amountField()->setText(amount);
        entry->descriptionField()->setPlainText(QStringLiteral("ভাড়া"));
        QTest::mouseClick(entry->saveButton(), Qt::LeftButton);
        processEvents();
        // The form counts as open when the navigator never logged "back". The loop clears the log
        // before each form.
        return std::pair(!navigator.log.contains(QStringLiteral("back")),
                         QStringList{entry->amountField()->text(), entry->descriptionField()->toPlainText()});
    };
    // A dialog that closed is deleted as the event loop turns: its fields are read only while it lives.
    const auto dialogState = [](QDialog *dialog, const std::function<QStringList()> &fields) {
        // The QPointer turns null if the dialog is deleted while the event loop turns, so the
        // fields are read only from a live dialog.
        const QPointer<QDialog> alive(dialog);
        processEvents();
        if (!alive)
            return std::pair(false, QStringList());
        // A dialog counts as open when it is visible and was not accepted.
        return std::pair(alive->isVisible() && alive->result() != QDialog::Accepted, fields());
    };
    const Form forms[] = {
        {"an imported entry dated 1850, edited",
         [&] { return saveEntry(db.getTransactionById(old), QStringLiteral("45")); },
         {QStringLiteral("45"), QStringLiteral("ভাড়া")},
         QStringLiteral("Enter a valid date")},
        {"a new entry the book refuses",
         [&] {
             refuseRowsOf("transactions");
             return saveEntry(std::nullopt, QStringLiteral("12.5"));
         },
         {QStringLiteral("12.5"), QStringLiteral("ভাড়া")},
         QStringLiteral("Failed to add income: the disk is full")},
        {"an entry deleted while its form was open",
         [&] {
             // The row is deleted in SQL behind the controller's back, so the form still holds a
             // row that no longer exists.
             const qint64 id = addEntryRow(9, true, when);
             const std::optional<Transaction> stored = db.getTransactionById(id);
             db.connection().exec("DELETE FROM transactions WHERE id = " + std::to_string(id));
             return saveEntry(stored, QStringLiteral("9"));
         },
         {QStringLiteral("9"), QStringLiteral("ভাড়া")},
         QStringLiteral("Transaction not found")},
        {"a new wallet the book refuses",
         [&] {
             refuseRowsOf("wallets");
             WalletFormDialog *dialog = walletScreen.showAddWalletDialog();
             dialog->nameField()->setText(QStringLiteral("নগদ"));
             dialog->balanceField()->setText(QStringLiteral("50"));
             QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
             return dialogState(dialog, [dialog] {
                 return QStringList{dialog->nameField()->text(), dialog->balanceField()->text()};
             });
         },
         {QStringLiteral("নগদ"), QStringLiteral("50")},
         QStringLiteral("Failed to add wallet: the disk is full")},
        {"a wallet deleted while its form was open",
         [&] {
             const Wallet gone = wallets->wallets().last();
             WalletFormDialog *dialog = walletScreen.showEditWalletDialog(gone);
             // Deleted after the dialog opened, so the dialog still shows the wallet's name and
             // its 0.0 balance.
             db.connection().exec("DELETE FROM wallets WHERE id = " + std::to_string(gone.id));
             dialog->nameField()->setText(QStringLiteral("বিকাশ"));
             QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
             return dialogState(dialog, [dialog] {
                 return QStringList{dialog->nameField()->text(), dialog->balanceField()->text()};
             });
         },
         {QStringLiteral("বিকাশ"), QStringLiteral("0.0")},
         QStringLiteral("Wallet not found")},
        {"a transfer beyond the balance",
         [&] {
             // Bank is reloaded into the controller so the transfer lists offer it.
             addWalletRow(QStringLiteral("Bank"), 0);
             wallets->loadWallets();
             TransferDialog *dialog = walletScreen.showTransferDialog();
             dialog->fromBox()->setCurrentIndex(dialog->fromBox()->findText(QStringLiteral("Cash")));
             dialog->toBox()->setCurrentIndex(dialog->toBox()->findText(QStringLiteral("Bank")));
             // 500 is more than Cash's 100, so the transfer is refused.
             dialog->amountField()->setText(QStringLiteral("500"));
             QTest::mouseClick(dialog->transferButton(), Qt::LeftButton);
             return dialogState(dialog, [dialog] {
                 return QStringList{dialog->fromBox()->currentText(), dialog->toBox()->currentText(),
                                    dialog->amountField()->text()};
             });
         },
         {QStringLiteral("Cash"), QStringLiteral("Bank"), QStringLiteral("500")},
         QStringLiteral("পর্যাপ্ত balance নেই")},
        {"a new category the book refuses",
         [&] {
             refuseRowsOf("categories");
             CategoryFormDialog *dialog = categoryScreen.showCategoryDialog();
             dialog->nameField()->setText(QStringLiteral("বাজার"));
             QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
             return dialogState(dialog, [dialog] { return QStringList{dialog->nameField()->text()}; });
         },
         {QStringLiteral("বাজার")},
         QStringLiteral("Error: the disk is full")},
    };
    for (const Form &form : forms) {
        SCOPED_TRACE(form.name);
        navigator.log.clear();
        notices.notices.clear();
        const auto [open, fields] = form.fillAndSave();
        EXPECT_TRUE(open);
        EXPECT_EQ(fields, form.input);
        // Each refusal must give exactly its one error notice and no success notice.
        EXPECT_EQ(notices.errors(), QStringList{form.error});
        EXPECT_TRUE(notices.successes().isEmpty());
        db.connection().exec("DROP TRIGGER IF EXISTS refuse");
    }
    // None of the refused writes may touch Cash: the edit of its 1850 entry and the transfer both
    // leave its 100.
    EXPECT_DOUBLE_EQ(balanceOf(cash), 100);
}
