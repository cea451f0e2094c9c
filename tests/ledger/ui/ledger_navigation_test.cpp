/*
 * Drives the ledger tab's forms through the real navigator, as a user would: open the tab, add a
 * person, open their detail and the entry form, then save or go back. The fixture waits for the
 * tab's background load and seeds two wallets. Each helper clicks and then calls settle before
 * reading the current page. The tests check the route, the stored rows, the wallet balances, and
 * that no error notice was raised while a page was removed and the page under it reloaded.
 */
#include "book/wallet_controller.h"
#include "core/controller_registry.h"
#include "ledger/ledger_controller.h"
#include "ledger/ui/add_parson_transaction_screen.h"
#include "ledger/ui/add_person_screen.h"
#include "ledger/ui/ledger_form_parts.h"
#include "ledger/ui/person_detail_screen.h"
#include "ledger/ui/zedodi_home_screen.h"
#include "support/navigator_fixture.h"
#include "widgets/calculator_text_field.h"

#include <QPushButton>
#include <QTest>

namespace {

// Every form of the ledger opened from its screen through the real navigator, saved or left by
// the back arrow, and the screen below shown again: the page that goes is deleted while the
// screen under it reloads, which must not reach the page on its way out.
class LedgerNavigationTest : public NavigatorTest
{
protected:
    void SetUp() override
    {
        NavigatorTest::SetUp();
        openTab(1);
        // The home screen is kept for the whole test; every helper reaches the ledger through its
        // controller and add button.
        home = onHome<ZedodiHomeScreen>();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(home->controller(), nullptr);
        // The tab reads its persons on a worker as it first shows.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !home->controller()->isLoading(); }));
        // Cash is the default wallet and starts at 1000, so a 250 entry saved against it later
        // leaves 750.
        WalletsCompanion cash;
        cash.name = QStringLiteral("Cash");
        cash.balance = 1000;
        cash.isDefault = true;
        cash.order = 0;
        cash.createdAt = Timestamp::fromSecs(1700000000);
        cashId = db().addWallet(cash);
        // Copying cash keeps its balance, order and time, so the second wallet differs only in
        // name and in not being the default. Having two wallets is why the forms are expected to
        // show two chips.
        WalletsCompanion bkash = cash;
        bkash.name = QStringLiteral("বিকাশ");
        bkash.isDefault = false;
        db().addWallet(bkash);
        // The wallets were written straight to the database, so the controller reloads them before
        // any form reads its chips.
        registry().find<WalletController>()->loadWallets();
    }

    // Returns the new person's id, or 0 when the form did not open or nothing was saved, so
    // callers assert non-zero.
    qint64 addPersonThroughForm(const QString &name)
    {
        QTest::mouseClick(home->addButton(), Qt::LeftButton);
        settle();
        auto *form = current<AddPersonScreen>();
        if (!form)
            return 0;
        form->nameField()->setText(name);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        settle();
        // The person is found by name because the form does not hand back an id; with duplicate
        // names the first match would be returned.
        for (const Person &p : db().getAllPersons())
            if (p.name == name)
                return p.id;
        return 0;
    }

    PersonDetailScreen *openDetail(qint64 personId)
    {
        // Only a person already in the controller's loaded list can be opened. When none matches,
        // nothing is opened and the caller's non-null assertion fails.
        for (const PersonWithBalance &p : home->controller()->persons())
            if (p.person.id == personId)
                home->openPerson(p);
        settle();
        return current<PersonDetailScreen>();
    }

    AddParsonTransactionScreen *openEntryForm(PersonDetailScreen *detail)
    {
        QTest::mouseClick(detail->addButton(), Qt::LeftButton);
        settle();
        return current<AddParsonTransactionScreen>();
    }

    // Reads the stored wallet row, so the value reflects what the form actually wrote.
    double walletBalance(qint64 id) { return db().getWalletById(id)->balance; }

    ZedodiHomeScreen *home = nullptr;
    qint64 cashId = 0;
};

// The two ways of leaving the entry form; one loop runs both from the same detail screen.
enum class Leave
{
    Save,
    BackArrow,
};

} // namespace

TEST_F(LedgerNavigationTest, PersonFormAddsAndEditsFromTheLedgerTab)
{
    // The person is added through the form, which must return to "/" with the home list already
    // holding them.
    const qint64 id = addPersonThroughForm(QStringLiteral("রহিম"));
    ASSERT_NE(id, 0);
    EXPECT_EQ(pages->currentRoute(), QStringLiteral("/"));
    EXPECT_EQ(home->controller()->persons().size(), 1);

    auto *detail = openDetail(id);
    ASSERT_NE(detail, nullptr);
    auto *edit = detail->findChild<QAbstractButton *>(QStringLiteral("editPersonButton"));
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    settle();
    auto *form = current<AddPersonScreen>();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isEditing());
    form->nameField()->setText(QStringLiteral("রহিম মিয়া"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    settle();
    // Saving an edit opened from the detail returns to the detail, not to the home route.
    EXPECT_EQ(pages->currentRoute(), QStringLiteral("/person-detail"));
    EXPECT_EQ(db().getPersonById(id)->name, QStringLiteral("রহিম মিয়া"));

    pages->back();
    settle();
    EXPECT_EQ(pages->currentRoute(), QStringLiteral("/"));
    // Any error notices are joined into the failure message, so a notice raised during navigation
    // shows its text.
    EXPECT_TRUE(notices.errors().isEmpty()) << notices.errors().join('\n').toStdString();
}

TEST_F(LedgerNavigationTest, EntryFormSavesUpdatesAndGoesBackWithWalletsLoaded)
{
    const qint64 id = addPersonThroughForm(QStringLiteral("Karim"));
    ASSERT_NE(id, 0);
    auto *detail = openDetail(id);
    ASSERT_NE(detail, nullptr);

    // Save writes a 250 entry. The back arrow leaves with 250 typed but must write nothing, which
    // the single stored row below confirms.
    for (const Leave leave : {Leave::Save, Leave::BackArrow}) {
        auto *form = openEntryForm(detail);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->walletChips().size(), 2);
        form->amountField()->setText(QStringLiteral("250"));
        if (leave == Leave::Save)
            QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        else
            QTest::mouseClick(form->findChild<QAbstractButton *>(QStringLiteral("backButton")),
                              Qt::LeftButton);
        settle();
        // The very same detail object must be shown again, so it survived the form's removal
        // rather than being rebuilt.
        ASSERT_EQ(current<PersonDetailScreen>(), detail);
        // The wallet filter of the screen below still lists the wallets after its reload.
        EXPECT_EQ(detail->walletChips().size(), 2);
    }
    ASSERT_EQ(db().getLedgerTransactionsByPerson(id).size(), 1);
    // 1000 minus the one saved 250, taken from the default wallet.
    EXPECT_DOUBLE_EQ(walletBalance(cashId), 750);
    EXPECT_EQ(detail->balanceText(), QStringLiteral("250"));

    // The entry opened again for editing, updated, and the screen below shown again.
    detail->openEntryForm(db().getLedgerTransactionsByPerson(id).first());
    settle();
    auto *edit = current<AddParsonTransactionScreen>();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isEditMode());
    edit->amountField()->setText(QStringLiteral("300"));
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(current<PersonDetailScreen>(), detail);
    EXPECT_EQ(db().getLedgerTransactionsByPerson(id).first().amount, 300);
    EXPECT_DOUBLE_EQ(walletBalance(cashId), 700);
    EXPECT_EQ(detail->balanceText(), QStringLiteral("300"));

    pages->back();
    settle();
    EXPECT_EQ(pages->currentRoute(), QStringLiteral("/"));
    // Going back reloads the home list, so the person's balance there follows the edit.
    EXPECT_EQ(home->controller()->persons().first().balance(), 300);
    EXPECT_TRUE(notices.errors().isEmpty()) << notices.errors().join('\n').toStdString();
}

TEST_F(LedgerNavigationTest, EscapeLeavesTheFormAndThePersonScreen)
{
    const qint64 id = addPersonThroughForm(QStringLiteral("Karim"));
    auto *detail = openDetail(id);
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(openEntryForm(detail), nullptr);
    // The form is left through the navigator's requestBack and the detail through an Escape key
    // press. Each of the two must remove exactly one page, ending at "/".
    pages->requestBack();
    settle();
    ASSERT_EQ(current<PersonDetailScreen>(), detail);
    QTest::keyClick(detail, Qt::Key_Escape);
    settle();
    EXPECT_EQ(pages->currentRoute(), QStringLiteral("/"));
}
