/*
 * Tests the parties list screen and the add/edit party form through the shared trade screen
 * fixture. The fixture opens screens by route, types into fields, settles the event loop and reads
 * the page on top. The tests check which party type the add button opens, how a saved party
 * reaches the list models, the party pickers and the ledger person strip, and how the form checks
 * names, emails and contact lengths before saving. They also check that editing keeps a party's
 * type and that deleting asks for confirmation first.
 */
#include "app/app_controllers.h"
#include "ledger/ledger_controller.h"
#include "support/wait_until.h"
#include "trade/parties_list_controller.h"
#include "trade/ui/add_party_screen.h"
#include "trade/ui/ledger_person_selector.h"
#include "trade/ui/parties_list_screen.h"
#include "trade/ui/party_list_model.h"
#include "trade/ui/searchable_selection_dialog.h"
#include "trade_screens_fixture.h"
#include "widgets/empty_state.h"

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace {

class PartiesScreensTest : public TradeScreensTest
{
protected:
    // Selects the tab before clicking add, so the form takes its party type from that tab.
    // settle() lets the navigation finish before current() reads the top page, which is null if no
    // form came up.
    AddPartyScreen *openFormFromTab(PartiesListScreen *list, int tab)
    {
        list->tabBar()->setCurrentIndex(tab);
        list->addButton()->click();
        settle();
        return current<AddPartyScreen>();
    }

    // The names a picker of `type` lists, as the entry screens open it.
    QStringList pickerNames(const QString &type)
    {
        // The callback does nothing because only the listed rows matter here. The dialog exists
        // only after the event loop has run, so settle() comes before current().
        SearchableSelectionDialog::pickParty(shop(), type, QColor(Qt::blue), [](const Party &) {});
        settle();
        auto *dialog = current<SearchableSelectionDialog>();
        QStringList names;
        // With no dialog the result is an empty list, so the caller's comparison fails instead of
        // dereferencing null.
        if (!dialog)
            return names;
        for (int row = 0; row < dialog->rows()->rowCount(); ++row)
            names << dialog->rows()->index(row).data().toString();
        // Closes and settles so the next pickerNames call, or a later current(), sees the list
        // screen on top again.
        dialog->closeButton()->click();
        settle();
        return names;
    }
};

TEST_F(PartiesScreensTest, AddFollowsTheTabTheUserLandedOn)
{
    auto *list = open<PartiesListScreen>(QStringLiteral("/parties"));
    ASSERT_NE(list, nullptr);
    // The list opens on tab 0, the customers tab.
    EXPECT_EQ(list->controller()->selectedTabIndex(), 0);
    EXPECT_EQ(list->tabBar()->tabText(0), QStringLiteral("Customers"));
    EXPECT_EQ(list->tabBar()->tabText(1), QStringLiteral("Suppliers"));
    EXPECT_EQ(list->emptyState(0)->titleLabel()->text(), QStringLiteral("No customers yet"));
    EXPECT_EQ(list->emptyState(1)->titleLabel()->text(), QStringLiteral("No suppliers yet"));

    auto *form = openFormFromTab(list, 0);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), QStringLiteral("New Customer"));
    // Going back returns to the list, so the second openFormFromTab clicks add on the list screen
    // again.
    pages->back();
    settle();
    form = openFormFromTab(list, 1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), QStringLiteral("New Supplier"));
    // Opening the form from tab 1 also leaves the controller's selected tab at 1.
    EXPECT_EQ(list->controller()->selectedTabIndex(), 1);
    // The type of a new party can still be switched; the title follows.
    form->typeButton(QStringLiteral("customer"))->click();
    // The title changes as soon as the type button is clicked, with no save.
    EXPECT_EQ(form->title(), QStringLiteral("New Customer"));
}

TEST_F(PartiesScreensTest, PartiesAddedThroughTheirTabsReachPickersAndTheLedger)
{
    auto *list = open<PartiesListScreen>(QStringLiteral("/parties"));
    ASSERT_NE(list, nullptr);
    // The strip is built on the shared ledger controller and stays hidden while that ledger has no
    // persons.
    LedgerPersonSelector strip(QColor(Qt::blue), &AppControllers::ledger);
    EXPECT_TRUE(strip.isHidden());

    auto *form = openFormFromTab(list, 0);
    ASSERT_NE(form, nullptr);
    // A Bengali name checks that non-Latin text survives the save and the round trip to the
    // pickers.
    type(form->nameField(), QStringLiteral("রহিম স্টোর"));
    type(form->phoneField(), QStringLiteral("01711000000"));
    type(form->emailField(), QStringLiteral("rahim@example.com"));
    // The address is a plain text edit, so it is filled with setPlainText, and the embedded
    // newline must be stored unchanged.
    form->addressField()->setPlainText(QStringLiteral("Mirpur\nDhaka"));
    form->saveButton()->click();
    settle();
    form = openFormFromTab(list, 1);
    ASSERT_NE(form, nullptr);
    type(form->nameField(), QStringLiteral("North Depot"));
    // The supplier is saved with only a name, so the optional fields must come back as empty
    // optionals.
    form->saveButton()->click();
    settle();

    // A successful save closes the form and leaves the same list screen on top.
    ASSERT_EQ(current<PartiesListScreen>(), list);
    ASSERT_EQ(list->model(0)->rowCount(), 1);
    ASSERT_EQ(list->model(1)->rowCount(), 1);
    const Party customer = list->model(0)->partyAt(0);
    EXPECT_EQ(customer.type, QStringLiteral("customer"));
    EXPECT_EQ(customer.address, QStringLiteral("Mirpur\nDhaka"));
    // An email left blank is stored as nullopt, not as an empty string.
    EXPECT_EQ(list->model(1)->partyAt(0).email, std::nullopt);
    EXPECT_EQ(pickerNames(QStringLiteral("customer")), QStringList{QStringLiteral("রহিম স্টোর")});
    EXPECT_EQ(pickerNames(QStringLiteral("supplier")), QStringList{QStringLiteral("North Depot")});

    // Each party is mirrored by a ledger person, which the person strip shows once the ledger has
    // read its persons again (on a worker).
    ASSERT_TRUE(waitUntil([&] { return !strip.ledger()->isLoading() && !strip.isHidden(); }));
    // The strip's row order is not part of the contract, so the names are sorted before the
    // comparison.
    QStringList chips;
    for (int row = 0; row < strip.model()->rowCount(); ++row)
        chips << strip.model()->personAt(row).person.name;
    chips.sort();
    EXPECT_EQ(chips, (QStringList{QStringLiteral("North Depot"), QStringLiteral("রহিম স্টোর")}));
}

TEST_F(PartiesScreensTest, FormChecksNameAndEmail)
{
    auto *form = open<AddPartyScreen>(QStringLiteral("/add-party"), {{QStringLiteral("type"), "customer"}});
    ASSERT_NE(form, nullptr);
    struct Case
    {
        QString name, email, nameError, emailError;
    };
    // 201 characters is one more than the 200 the name allows.
    const QString longName(201, QLatin1Char('n'));
    // In the first case the email is empty, and an empty email raises no error, so only the name
    // error shows. "no-at-sign" fails only the email check. In the last case "a@" passes the email
    // check while the long name fails.
    for (const Case &c : {Case{"", "", "Name is required", ""}, Case{"A", "no-at-sign", "", "Invalid email"},
                          Case{longName, "a@", "Name can be at most 200 characters", ""}}) {
        type(form->nameField(), c.name);
        type(form->emailField(), c.email);
        form->saveButton()->click();
        settle();
        // Every refused save keeps the same form open.
        ASSERT_EQ(current<AddPartyScreen>(), form);
        EXPECT_EQ(form->errorOf(form->nameField()), c.nameError);
        EXPECT_EQ(form->errorOf(form->emailField()), c.emailError);
    }
    // None of the three refused cases wrote a customer.
    EXPECT_TRUE(shop()->customers().isEmpty());
    // Any text with an "@" passes; a name of spaces is stored as typed.
    type(form->nameField(), QStringLiteral("   "));
    type(form->emailField(), QStringLiteral("@"));
    form->saveButton()->click();
    settle();
    ASSERT_EQ(shop()->customers().size(), 1);
    EXPECT_EQ(shop()->customers().first().name, QStringLiteral("   "));
    EXPECT_EQ(shop()->customers().first().email, QStringLiteral("@"));
}

// The form refuses what its controller would refuse, before it closes: nothing typed is lost.
TEST_F(PartiesScreensTest, FormRefusesOverlongContactsBeforeItCloses)
{
    auto *form = open<AddPartyScreen>(QStringLiteral("/add-party"), {{QStringLiteral("type"), "customer"}});
    ASSERT_NE(form, nullptr);
    type(form->nameField(), QStringLiteral("Karim"));
    struct Case
    {
        int phone, email, address, image;
    };
    // In each case exactly one field is one character past its limit and every other field sits
    // exactly on its limit. For example, Case{51, 100, 500, 2048} leaves only the phone in error.
    for (const Case &c : {Case{51, 100, 500, 2048}, Case{50, 101, 500, 2048}, Case{50, 100, 501, 2048},
                          Case{50, 100, 500, 2049}}) {
        type(form->phoneField(), QString(c.phone, QLatin1Char('0')));
        // The email is "@" followed by c.email - 1 letters, so its length is exactly c.email and
        // it always holds an "@". Only the length check can fail it.
        type(form->emailField(), QStringLiteral("@") + QString(c.email - 1, QLatin1Char('e')));
        form->addressField()->setPlainText(QString(c.address, QLatin1Char('a')));
        type(form->imageField(), QString(c.image, QLatin1Char('i')));
        form->saveButton()->click();
        settle();
        // The form stays open after every refusal, so nothing typed is lost.
        ASSERT_EQ(current<AddPartyScreen>(), form);
        EXPECT_EQ(form->errorOf(form->phoneField()),
                  c.phone > 50 ? QStringLiteral("Phone number can be at most 50 characters") : QString());
        EXPECT_EQ(form->errorOf(form->emailField()),
                  c.email > 100 ? QStringLiteral("Email can be at most 100 characters") : QString());
        EXPECT_EQ(form->errorOf(form->addressField()),
                  c.address > 500 ? QStringLiteral("Address can be at most 500 characters") : QString());
        EXPECT_EQ(form->errorOf(form->imageField()),
                  c.image > 2048 ? QStringLiteral("Image URL can be at most 2048 characters") : QString());
    }
    EXPECT_TRUE(shop()->customers().isEmpty());
    // The last case left the image at 2049 characters. Every other field is already at its limit,
    // so cutting the image to 2048 is enough to let the save through.
    type(form->imageField(), QString(2048, QLatin1Char('i')));
    form->saveButton()->click();
    settle();
    ASSERT_EQ(shop()->customers().size(), 1);
    // The address is stored at its full 500 characters, which shows the limits include their
    // bound.
    EXPECT_EQ(shop()->customers().first().address->size(), 500);
}

TEST_F(PartiesScreensTest, EditKeepsTheTypeAndClearsEmptiedFields)
{
    // The supplier is added directly through the shop controller, without the form.
    shop()->addParty({.address = QStringLiteral("Khulna"),
                      .email = QStringLiteral("d@x.bd"),
                      .name = QStringLiteral("Depot"),
                      .phoneNumber = QStringLiteral("0171"),
                      .type = QStringLiteral("supplier")});
    const Party stored = shop()->suppliers().first();
    auto *list = open<PartiesListScreen>(QStringLiteral("/parties"));
    ASSERT_NE(list, nullptr);
    // openForm is given the stored party, so the form opens in edit mode.
    PartiesListScreen::openForm(stored.type, stored);
    settle();
    auto *form = current<AddPartyScreen>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), QStringLiteral("Edit Supplier"));
    // An edit shows no type switch, so the type cannot change.
    EXPECT_EQ(form->typeButton(QStringLiteral("customer")), nullptr);
    EXPECT_EQ(form->emailField()->text(), QStringLiteral("d@x.bd"));
    // The email and address are emptied so the save stores them as nullopt.
    type(form->emailField(), QString());
    form->addressField()->clear();
    form->saveButton()->click();
    settle();
    const Party edited = shop()->suppliers().first();
    EXPECT_EQ(edited.id, stored.id);
    EXPECT_EQ(edited.type, QStringLiteral("supplier"));
    EXPECT_EQ(edited.email, std::nullopt);
    EXPECT_EQ(edited.address, std::nullopt);
    // The phone was not touched and keeps its stored value.
    EXPECT_EQ(edited.phoneNumber, QStringLiteral("0171"));

    // The fake dialogs give the queued answer to the next confirm, so the answer must be queued
    // before confirmDelete asks.
    dialogs.confirmAnswers.enqueue(true);
    list->confirmDelete(edited);
    // The party message shows the bare name, without the quotes the product message uses.
    EXPECT_EQ(dialogs.confirms.last().message, QStringLiteral("Are you sure you want to delete Depot?"));
    EXPECT_TRUE(shop()->suppliers().isEmpty());
}

} // namespace
