/*
 * Tests the ledger screens built on a recording navigator: the home tab, the person form, the
 * person detail and the entry form. The recorder builds and keeps every pushed page. lastPage
 * fetches the newest page, and closePage deletes it after checking that the screen asked to go
 * back, since only the real navigator deletes pages itself. Tests drive the widgets by clicks and
 * typed text, then check stored rows, wallet balances, notices, painted colours and focus. They
 * also check that lists keep their chips, current row and scroll place across reloads. A notices
 * port that throws once imitates a failure after a write.
 */
#include "app/app_controllers.h"
#include "book/wallet_controller.h"
#include "ledger/ledger_controller.h"
#include "ledger/ledger_fixture.h"
#include "ledger/person_detail_controller.h"
#include "ledger/ui/add_parson_transaction_screen.h"
#include "ledger/ui/add_person_screen.h"
#include "ledger/ui/ledger_form_parts.h"
#include "ledger/ui/ledger_history_model.h"
#include "ledger/ui/person_detail_screen.h"
#include "ledger/ui/person_list_model.h"
#include "ledger/ui/zedodi_home_screen.h"
#include "support/focus_frame.h"
#include "support/theme_scope.h"
#include "widgets/book_theme.h"
#include "widgets/calculator_text_field.h"
#include "widgets/focus_ring.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Fails the first success notice, as a failure after the write would.
class FailingOnceNotices : public RecordingNotices
{
public:
    // The message is recorded before the throw, so lastSuccess still sees it. Only the first
    // success notice throws, so a second save of the same form goes through.
    void show(NoticeKind kind, const QString &message) override
    {
        RecordingNotices::show(kind, message);
        if (kind == NoticeKind::Success && !m_failed) {
            m_failed = true;
            throw std::runtime_error("the notice could not be shown");
        }
    }

private:
    // Set on the first success, so one instance fails exactly once in its whole life.
    bool m_failed = false;
};

class LedgerScreensTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Makes the recorder construct each pushed page, so tests can reach its widgets through
        // lastPage.
        navigator.buildPushedPages = true;
        navigator.routes.append({QStringLiteral("/"), {}});
    }

    template <class T> T *lastPage()
    {
        if (navigator.pushedPages.isEmpty())
            return nullptr;
        // qobject_cast gives null when the newest page is of another type, so asserting non-null
        // also checks which page was pushed.
        return qobject_cast<T *>(navigator.pushedPages.last().data());
    }

    // The real navigator deletes a page that goes back; the recorder only logs it.
    void closePage(QWidget *page)
    {
        // Fails the test when the screen did not ask to go back, for example after a refused save.
        // Because ASSERT returns, the page is then not deleted.
        ASSERT_EQ(navigator.log.last(), QStringLiteral("back"));
        delete page;
    }

    std::unique_ptr<PersonDetailScreen> detailFor(qint64 personId)
    {
        // The person row is read fresh from the database, and both balance figures start at 0. The
        // wallet controller comes from tryFind, so the detail uses whatever is registered at that
        // moment.
        auto screen = std::make_unique<PersonDetailScreen>(
            PersonWithBalance{*db().getPersonById(personId), 0, 0}, registry().tryFind<WalletController>(),
            &AppControllers::personDetail);
        // Given a phone-like size and shown, so its lists lay out and clicks land on real
        // geometry.
        screen->resize(420, 760);
        screen->show();
        return screen;
    }

    // Returns the form even after a save, so the caller can close it. Returns null when the add
    // button pushed no entry form.
    AddParsonTransactionScreen *addThroughForm(PersonDetailScreen &detail, const QString &type,
                                               const QString &amount)
    {
        QTest::mouseClick(detail.addButton(), Qt::LeftButton);
        auto *form = lastPage<AddParsonTransactionScreen>();
        if (!form)
            return nullptr;
        form->show();
        // The type is chosen by its key ("given" or "received"), then the amount is typed and save
        // pressed. The caller then reads the notice and closes the page.
        QTest::mouseClick(form->typeButton(type), Qt::LeftButton);
        form->amountField()->setText(amount);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        return form;
    }
};

} // namespace

TEST_F(LedgerScreensTest, AddAPersonThenGivenAndReceivedEntriesShowTheBalanceAndCardColour)
{
    ZedodiHomeScreen home(registry().tryFind<WalletController>(), &AppControllers::ledger,
                          &AppControllers::personDetail);
    home.resize(420, 760);
    home.show();
    ASSERT_TRUE(registry().isRegistered<LedgerController>());
    // The controller reads on a worker, so the empty state only means something once loading has
    // ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home.controller()->isLoading(); }));
    EXPECT_TRUE(home.showsEmptyState());

    QTest::mouseClick(home.addButton(), Qt::LeftButton);
    auto *personForm = lastPage<AddPersonScreen>();
    ASSERT_NE(personForm, nullptr);
    personForm->show();
    // The padded name checks trimming: the card below must show "Rahim Mia".
    personForm->nameField()->setText(QStringLiteral("  Rahim Mia "));
    personForm->phoneField()->setText(QStringLiteral("01712-345678"));
    QTest::mouseClick(personForm->saveButton(), Qt::LeftButton);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("New person added successfully"));
    closePage(personForm);

    ASSERT_EQ(home.personList()->model()->rowCount(), 1);
    EXPECT_FALSE(home.showsEmptyState());
    // The figures are the due total, the loan total and the person count, as the later values
    // 500/0/1 and 0/300/1 show.
    EXPECT_EQ(home.summaryTexts(), (QStringList{"0", "0", "1"}));
    const QModelIndex card = home.personList()->model()->index(0, 0);
    EXPECT_EQ(card.data(Qt::DisplayRole).toString(), QStringLiteral("Rahim Mia"));

    // A tap on the card opens the person's detail.
    const QRect cardRect = home.personList()->visualRect(card);
    // The click point is 60 pixels left of the card's centre but still inside the card.
    QTest::mouseClick(home.personList()->viewport(), Qt::LeftButton, {}, cardRect.center() - QPoint(60, 0));
    auto *detail = lastPage<PersonDetailScreen>();
    ASSERT_NE(detail, nullptr);
    detail->resize(420, 760);
    detail->show();
    EXPECT_EQ(detail->balanceCaption(), QStringLiteral("Due"));
    EXPECT_EQ(detail->balanceText(), QStringLiteral("0"));
    EXPECT_TRUE(detail->showsEmptyHistory());

    auto *given = addThroughForm(*detail, QStringLiteral("given"), QStringLiteral("500"));
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Transaction added"));
    closePage(given);
    EXPECT_EQ(detail->balanceCaption(), QStringLiteral("Due"));
    // Giving 500 makes the person owe: the caption reads Due, the colour is the brand tone, and
    // the home due total is 500.
    EXPECT_EQ(detail->balanceText(), QStringLiteral("500"));
    EXPECT_EQ(detail->balanceColor(), BookTheme::brand());
    EXPECT_EQ(home.summaryTexts(), (QStringList{"500", "0", "1"}));

    // The clock moves a minute, so the received entry is strictly later than the given one and
    // sorts above it.
    clock.advance(60000);
    auto *received = addThroughForm(*detail, QStringLiteral("received"), QStringLiteral("800"));
    ASSERT_NE(received, nullptr);
    closePage(received);
    // Receiving 800 against 500 given flips the balance: 500 minus 800 is -300. It shows as Loan
    // 300 in red, the loan total becomes 300 and the due total 0.
    EXPECT_EQ(detail->balanceCaption(), QStringLiteral("Loan"));
    EXPECT_EQ(detail->balanceText(), QStringLiteral("300"));
    EXPECT_EQ(detail->balanceColor(), BookTheme::red());
    EXPECT_EQ(detail->historyList()->model()->rowCount(), 2);
    // The newest entry is listed first, and a received entry is labelled Payable.
    EXPECT_EQ(detail->historyList()->model()->index(0, 0).data().toString(), QStringLiteral("Payable"));

    EXPECT_EQ(home.summaryTexts(), (QStringList{"0", "300", "1"}));
    const QModelIndex loanCard = home.personList()->model()->index(0, 0);
    // The model keeps the sign, so a loan is a negative balance, and cardColor maps -300 to red.
    EXPECT_DOUBLE_EQ(loanCard.data(PersonListModel::BalanceRole).toDouble(), -300);
    EXPECT_EQ(PersonCardDelegate::cardColor(-300), BookTheme::red());
    // The painted card is tinted red.
    const QImage painted = home.personList()->viewport()->grab().toImage();
    const QRect loanRect = home.personList()->visualRect(loanCard);
    // A pixel 16 right and 10 down from the card's corner is sampled; red above green means the
    // card was painted red.
    const QColor tint = painted.pixelColor(loanRect.left() + 16, loanRect.top() + 10);
    EXPECT_GT(tint.red(), tint.green());
    // The loan filter keeps the one person. With the due filter that person is hidden and the
    // empty state shows.
    home.controller()->toggleFilter(QStringLiteral("loan"));
    EXPECT_EQ(home.personList()->model()->rowCount(), 1);
    home.controller()->toggleFilter(QStringLiteral("due"));
    EXPECT_TRUE(home.showsEmptyState());
    // The detail was pushed into the recorder and never closed, so the test deletes it itself.
    delete detail;
}

TEST_F(LedgerScreensTest, ChatLinkOpensTheReducedPercentEncodedAddress)
{
    const qint64 id = addPerson(QStringLiteral("Karim"), QStringLiteral("01712-345678"));
    auto detail = detailFor(id);
    ASSERT_NE(detail->chatButton(), nullptr);
    // The recording launcher captures each address it is asked to open; one click must give
    // exactly one.
    QTest::mouseClick(detail->chatButton(), Qt::LeftButton);
    ASSERT_EQ(launcher.urls.size(), 1);
    EXPECT_EQ(launcher.urls.first(), QUrl(QStringLiteral("https://wa.me/+8801712345678")));
    // Without a program for the address the user learns where to go.
    launcher.answer = false;
    QTest::mouseClick(detail->chatButton(), Qt::LeftButton);
    EXPECT_EQ(notices.lastError(), "No program on this computer opened https://wa.me/+8801712345678");
    // Set back, so the rest of this test sees a launcher that succeeds.
    launcher.answer = true;

    const qint64 noPhone = addPerson(QStringLiteral("Silent"));
    // A person without a phone gets no chat button at all, not a disabled one.
    EXPECT_EQ(detailFor(noPhone)->chatButton(), nullptr);
}

TEST_F(LedgerScreensTest, EntryFormOnlySavesPositivePlainAmounts)
{
    const qint64 id = addPerson(QStringLiteral("Karim"));
    AddParsonTransactionScreen form(id, std::nullopt, registry().tryFind<WalletController>());
    form.show();
    // A new entry starts as given.
    EXPECT_EQ(form.selectedType(), QStringLiteral("given"));
    // Every text that parsePositiveAmount refuses also leaves save disabled, including an
    // expression such as 2+3.
    for (const char *text : {"", "0", "-5", "nan", "inf", "1e3", "0x10", "2+3"}) {
        form.amountField()->setText(QString::fromLatin1(text));
        EXPECT_FALSE(form.saveButton()->isEnabled()) << text;
    }
    form.amountField()->setText(QStringLiteral("12.5"));
    EXPECT_TRUE(form.saveButton()->isEnabled());

    // saveTransaction is called directly, past the disabled button, to reach the screen's own
    // checks. Unparsable text and blank text get different messages.
    form.amountField()->setText(QStringLiteral("nan"));
    form.saveTransaction();
    EXPECT_EQ(notices.lastError(), QStringLiteral("Enter valid amount"));
    form.amountField()->setText(QStringLiteral(" "));
    form.saveTransaction();
    EXPECT_EQ(notices.lastError(), QStringLiteral("Enter amount"));
    // 10,000,000,000,000 parses as a positive amount but is refused, so amounts must stay strictly
    // below the limit.
    form.amountField()->setText(QStringLiteral("10000000000000"));
    form.saveTransaction();
    EXPECT_EQ(notices.lastError(), QStringLiteral("Amount is too large (the limit is 10,000,000,000,000)"));
    // None of the refused saves wrote a row.
    EXPECT_TRUE(db().getLedgerTransactionsByPerson(id).isEmpty());
}

TEST_F(LedgerScreensTest, EntryFormStartsWithTheDefaultWalletAndStoresTheTypeLabel)
{
    const qint64 id = addPerson(QStringLiteral("Karim"));
    addWallet(QStringLiteral("Bank"), 100);
    const qint64 cash = addWallet(QStringLiteral("Cash"), 100, true);
    // Put again after the wallets are written straight to the database, so the form sees both.
    registry().put<WalletController>(true);

    AddParsonTransactionScreen form(id, std::nullopt, registry().tryFind<WalletController>());
    form.show();
    // Cash is chosen although Bank was added first, so the starting wallet follows the default
    // flag, not the order.
    EXPECT_EQ(form.selectedWalletId(), cash);
    EXPECT_EQ(form.walletChips().size(), 2);
    // The search narrows the chips by name, and "ban" matches "Bank".
    form.walletSearch()->setText(QStringLiteral("ban"));
    ASSERT_EQ(form.walletChips().size(), 1);
    EXPECT_EQ(form.walletChips().first()->text(), QStringLiteral("Bank"));
    form.walletSearch()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(form.walletChips().isEmpty());
    // Filtering every chip away leaves the selected wallet as it was.
    EXPECT_EQ(form.selectedWalletId(), cash);
    form.walletSearch()->clear();

    QTest::mouseClick(form.typeButton(QStringLiteral("received")), Qt::LeftButton);
    form.amountField()->setText(QStringLiteral("40"));
    form.saveTransaction();
    const auto stored = db().getLedgerTransactionsByPerson(id);
    ASSERT_EQ(stored.size(), 1);
    // The entry is stored with the Payable label, the received type and the chosen wallet. 100
    // plus 40 received gives 140.
    EXPECT_EQ(stored.first().description, QStringLiteral("Payable"));
    EXPECT_EQ(stored.first().type, QStringLiteral("received"));
    EXPECT_EQ(stored.first().walletId, cash);
    EXPECT_DOUBLE_EQ(balanceOf(cash), 140);
    // The date is the fixture clock's time at save, to the second.
    EXPECT_EQ(stored.first().date.secs(), clock.now().toSecsSinceEpoch());

    // Editing shows the stored amount and choices; clearing the wallet only takes back its effect.
    AddParsonTransactionScreen edit(id, stored.first(), registry().tryFind<WalletController>());
    // The stored 40 is shown through amountText, hence "40.0".
    EXPECT_EQ(edit.amountField()->text(), QStringLiteral("40.0"));
    EXPECT_EQ(edit.selectedType(), QStringLiteral("received"));
    EXPECT_EQ(edit.selectedWalletId(), cash);
    EXPECT_TRUE(edit.saveButton()->isEnabled());
    // Choosing the already selected wallet again clears the choice.
    edit.chooseWallet(cash);
    EXPECT_EQ(edit.selectedWalletId(), std::nullopt);
    edit.setSelectedType(QStringLiteral("given"));
    edit.setSelectedDate(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    edit.saveTransaction();
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Transaction updated"));
    const auto changed = *db().getLedgerTransactionById(stored.first().id);
    // The label stays Payable although the type became given, so editing the type does not rewrite
    // it.
    EXPECT_EQ(changed.description, QStringLiteral("Payable"));
    EXPECT_EQ(changed.walletId, std::nullopt);
    EXPECT_EQ(changed.date.toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // Cash returns to 100: the earlier +40 is undone and the edited entry touches no wallet.
    EXPECT_DOUBLE_EQ(balanceOf(cash), 100);
}

// The entry form takes the tone of the half chosen (green Payable, red Receivable) wherever it marks
// the keyboard: the amount's outline, the description's frame and the ring of a control without a
// tone of its own, in both themes.
TEST_F(LedgerScreensTest, EntryFormMarksTheKeyboardInTheToneOfTheChosenHalf)
{
    const qint64 id = addPerson(QStringLiteral("Karim"));
    // Whether a line down the middle of `field`, focused, crosses a mark in `tone`.
    const auto framedIn = [](QWidget *field, const QColor &tone) {
        // Focused with a tab reason, as from the keyboard.
        field->setFocus(Qt::TabFocusReason);
        // As the window shows it, with a little room above and below for a frame drawn around.
        QWidget *window = field->window();
        const QImage painted =
            window->grab(QRect(field->mapTo(window, QPoint(0, -4)), field->size() + QSize(0, 8))).toImage();
        for (int y = 0; y < painted.height(); ++y) {
            const QColor c = painted.pixelColor(painted.width() / 2, y);
            // A pixel matches when its three channel differences add up to under 60. For example,
            // a pixel off by 19 in each channel still counts.
            if (std::abs(c.red() - tone.red()) + std::abs(c.green() - tone.green()) +
                    std::abs(c.blue() - tone.blue()) <
                60)
                return true;
        }
        return false;
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const ThemeScope theme(dark);
        AddParsonTransactionScreen form(id, std::nullopt, registry().tryFind<WalletController>());
        form.resize(420, 760);
        form.show();
        // The window must be active for the focus to be set and its mark painted.
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // Going Receivable, Payable, Receivable checks a switch in each direction, not only the
        // first choice.
        for (const bool payable : {false, true, false}) {
            SCOPED_TRACE(payable ? "Payable" : "Receivable");
            const QColor tone = payable ? BookTheme::brand() : BookTheme::red();
            const QColor other = payable ? BookTheme::red() : BookTheme::brand();
            QPushButton *half =
                form.typeButton(payable ? QStringLiteral("received") : QStringLiteral("given"));
            half->setFocus(Qt::TabFocusReason);
            // Space on the focused half chooses it through the keyboard.
            QTest::keyClick(half, Qt::Key_Space);
            ASSERT_EQ(form.selectedType(), payable ? QStringLiteral("received") : QStringLiteral("given"));

            for (QWidget *field : {static_cast<QWidget *>(form.amountField()),
                                   static_cast<QWidget *>(form.descriptionField())}) {
                SCOPED_TRACE(field->objectName().toStdString());
                EXPECT_TRUE(framedIn(field, tone));
                // The other half's tone must be absent, so a tone left over from before the switch
                // would fail here.
                EXPECT_FALSE(framedIn(field, other));
            }
            auto *date = form.findChild<DateRow *>();
            ASSERT_NE(date, nullptr);
            // The ring colour is read directly for the date row, which has no tone of its own.
            const FocusRing ring(date);
            EXPECT_EQ(ring.color(), tone);
        }
    }
}

TEST_F(LedgerScreensTest, AFailedSavePressedAgainWritesOnceAndMovesTheWalletOnce)
{
    FailingOnceNotices failing;
    // Installed before the form saves, so the save reaches the throwing port.
    Ports::setNotices(&failing);
    const qint64 id = addPerson(QStringLiteral("Karim"));
    const qint64 cash = addWallet(QStringLiteral("Cash"), 1000, true);

    AddParsonTransactionScreen form(id, std::nullopt, registry().tryFind<WalletController>());
    form.show();
    form.amountField()->setText(QStringLiteral("250"));
    form.saveTransaction();
    // The write happened but the success notice threw. The form reports an error, does not go
    // back, and keeps save enabled.
    EXPECT_TRUE(failing.lastError().startsWith(QStringLiteral("Something went wrong: ")));
    EXPECT_NE(navigator.log.value(navigator.log.size() - 1), QStringLiteral("back"));
    EXPECT_TRUE(form.saveButton()->isEnabled());
    // The retry must neither write again nor move the wallet again: one row, and 1000 minus 250
    // gives 750, not 500.
    form.saveTransaction();
    EXPECT_EQ(navigator.log.last(), QStringLiteral("back"));
    EXPECT_EQ(db().getLedgerTransactionsByPerson(id).size(), 1);
    EXPECT_DOUBLE_EQ(balanceOf(cash), 750);
    // Restored before failing goes out of scope, so the port is not left pointing at a destroyed
    // object.
    Ports::setNotices(&notices);
}

TEST_F(LedgerScreensTest, PersonFormRefusesEmptyAndOverlongNamesAndNeverDuplicates)
{
    AddPersonScreen form(std::nullopt);
    form.show();
    form.nameField()->setText(QStringLiteral("   "));
    form.savePerson();
    EXPECT_EQ(notices.lastError(), QStringLiteral("Please enter name"));
    // 201 characters is one over the limit; exactly 200 is accepted further down.
    form.nameField()->setText(QString(201, QLatin1Char('n')));
    form.savePerson();
    EXPECT_EQ(notices.lastError(), QStringLiteral("Name can be at most 200 characters"));
    EXPECT_TRUE(db().getAllPersons().isEmpty());

    FailingOnceNotices failing;
    Ports::setNotices(&failing);
    form.nameField()->setText(QString(200, QLatin1Char('n')));
    // Both ends of the address are trimmed, but the inner newline and spaces stay, as checked
    // below.
    form.addressField()->setPlainText(QStringLiteral("  Road 5 \n House 2  "));
    form.setSelectedDate(QDateTime(QDate(2023, 1, 2), QTime(0, 0)));
    form.savePerson();
    EXPECT_TRUE(failing.lastError().startsWith(QStringLiteral("Error occurred: ")));
    // The retry after the thrown success notice must not add a second person.
    form.savePerson();
    Ports::setNotices(&notices);
    const auto persons = db().getAllPersons();
    ASSERT_EQ(persons.size(), 1);
    EXPECT_EQ(persons.first().address, QStringLiteral("Road 5 \n House 2"));
    // A phone left empty is stored as no phone, and the chosen date becomes the creation date.
    EXPECT_EQ(persons.first().phoneNumber, std::nullopt);
    EXPECT_EQ(persons.first().createdAt.toDateTime().date(), QDate(2023, 1, 2));
}

TEST_F(LedgerScreensTest, PersonFormEditsTheStoredRowAndReloadsTheLedger)
{
    const qint64 id = addPerson(QStringLiteral("Old"), QStringLiteral("0171"), QStringLiteral("Here"));
    // A ledger controller is registered, so the form's save can reload it and its list shows the
    // edit.
    auto *ledger = registry().put<LedgerController>();
    AddPersonScreen form(PersonWithBalance{*db().getPersonById(id), 0, 0});
    EXPECT_EQ(form.nameField()->text(), QStringLiteral("Old"));
    EXPECT_EQ(form.phoneField()->text(), QStringLiteral("0171"));
    form.nameField()->setText(QStringLiteral("New"));
    // A cleared phone is stored as none, while the untouched address keeps its value.
    form.phoneField()->clear();
    form.savePerson();
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Information updated successfully"));
    EXPECT_EQ(ledger->allPersons().first().person.name, QStringLiteral("New"));
    EXPECT_EQ(ledger->allPersons().first().person.phoneNumber, std::nullopt);
    EXPECT_EQ(ledger->allPersons().first().person.address, QStringLiteral("Here"));
}

// A frame was drawn inside the chosen filter segment and around the first wallet chip of a person
// when the focus came back to them.
TEST_F(LedgerScreensTest, FilterSegmentsAndWalletChipsDrawNoFocusFrame)
{
    // The look comes from the theme's style sheet.
    const ThemeScope theme;
    const qint64 id = addPerson(QStringLiteral("Karim"));
    const qint64 cash = addWallet(QStringLiteral("Cash"), 0);
    addWallet(QStringLiteral("Bank"), 0);
    addEntry(id, 70, QStringLiteral("given"), cash);
    registry().put<WalletController>(true);
    ZedodiHomeScreen home(registry().tryFind<WalletController>(), &AppControllers::ledger,
                          &AppControllers::personDetail);
    home.resize(420, 760);
    // Each segment is checked before any click has given it focus.
    for (const char *filter : {"all", "due", "loan"}) {
        SCOPED_TRACE(filter);
        QPushButton *segment = home.filterButton(QString::fromLatin1(filter));
        ASSERT_NE(segment, nullptr);
        EXPECT_FALSE(looksFocused(segment));
    }
    auto detail = detailFor(id);
    ASSERT_EQ(detail->walletChips().size(), 2);
    // Clicking a chip selects that wallet. The count is asserted again, so the loop inspects the
    // strip as it stands after the change.
    QTest::mouseClick(detail->walletChips().first(), Qt::LeftButton);
    processEvents();
    ASSERT_EQ(detail->walletChips().size(), 2);
    for (QPushButton *chip : detail->walletChips()) {
        SCOPED_TRACE(chip->text().toStdString());
        EXPECT_FALSE(looksFocused(chip));
    }
}

// Every write of the books reloads the wallets; chips made again each time would cost the window a
// style sheet match per chip, so a strip keeps its chips while the list it shows is the same.
TEST_F(LedgerScreensTest, WalletChipsOutliveAReloadOfTheSameWalletsAndFollowARename)
{
    const ThemeScope theme;
    const qint64 id = addPerson(QStringLiteral("Karim"));
    const qint64 cash = addWallet(QStringLiteral("Cash"), 0, true);
    addWallet(QStringLiteral("Bank"), 0);
    auto *wallets = registry().put<WalletController>(true);
    auto detail = detailFor(id);
    AddParsonTransactionScreen form(id, std::nullopt, registry().tryFind<WalletController>());
    form.show();
    processEvents();
    // Both strips are read through functions, so each check asks the screen for its chips at that
    // moment.
    const auto strips = {std::pair{"person page", std::function([&] { return detail->walletChips(); })},
                         std::pair{"entry form", std::function([&] { return form.walletChips(); })}};
    // A QPointer turns null if its chip is deleted, so a strip that rebuilt its chips fails isNull
    // below.
    std::vector<QList<QPointer<QPushButton>>> before;
    for (const auto &[name, chips] : strips)
        before.emplace_back(chips().cbegin(), chips().cend());

    // Reloading the same two wallets must leave every chip object in place and in the same order.
    wallets->loadWallets();
    processEvents();
    std::size_t at = 0;
    for (const auto &[name, chips] : strips) {
        SCOPED_TRACE(name);
        const QList<QPointer<QPushButton>> &kept = before[at++];
        ASSERT_EQ(kept.size(), 2);
        for (qsizetype i = 0; i < kept.size(); ++i) {
            ASSERT_FALSE(kept[i].isNull());
            EXPECT_EQ(chips().at(i), kept[i].data());
        }
    }

    // A rename changes the list, so the chip text must follow: Pocket is shown and Cash is gone.
    ASSERT_TRUE(wallets->updateWallet(cash, true, QStringLiteral("Pocket"), 0));
    processEvents();
    for (const auto &[name, chips] : strips) {
        SCOPED_TRACE(name);
        QStringList texts;
        for (QPushButton *chip : chips())
            texts << chip->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("Pocket")));
        EXPECT_FALSE(texts.contains(QStringLiteral("Cash")));
    }
}

TEST_F(LedgerScreensTest, DetailRegistersItsControllerAndLetsItGoWhenClosed)
{
    const qint64 id = addPerson(QStringLiteral("Karim"));
    const qint64 cash = addWallet(QStringLiteral("Cash"), 0);
    addEntry(id, 70, QStringLiteral("given"), cash);
    registry().put<WalletController>(true);
    {
        auto detail = detailFor(id);
        EXPECT_TRUE(registry().isRegistered<PersonDetailController>());
        ASSERT_EQ(detail->walletChips().size(), 1);
        // The first click filters by the only wallet; a second click on the same chip clears the
        // filter.
        QTest::mouseClick(detail->walletChips().first(), Qt::LeftButton);
        EXPECT_EQ(detail->controller()->selectedWalletId(), cash);
        QTest::mouseClick(detail->walletChips().first(), Qt::LeftButton);
        EXPECT_EQ(detail->controller()->selectedWalletId(), std::nullopt);
    }
    // The controller only leaves the registry once pending events run, so they are processed
    // before the check.
    processEvents();
    EXPECT_FALSE(registry().isRegistered<PersonDetailController>());
}

// The tab reads the whole ledger's totals on a worker as it first shows: it shows itself loading
// meanwhile, and a person added meanwhile is in the list it shows then.
TEST_F(LedgerScreensTest, TheTabReadsItsPersonsApartAndMissesNoneAddedMeanwhile)
{
    // Five persons with creation times one second apart.
    for (int i = 0; i < 5; ++i)
        addPerson(QStringLiteral("Person %1").arg(i), std::nullopt, std::nullopt, 1700000000 + i);
    ZedodiHomeScreen home(registry().tryFind<WalletController>(), &AppControllers::ledger,
                          &AppControllers::personDetail);
    home.resize(420, 760);
    home.show();
    ASSERT_NE(home.controller(), nullptr);
    // Right after show, the worker has not finished, so the list is still empty.
    EXPECT_TRUE(home.controller()->isLoading());
    EXPECT_EQ(home.personList()->model()->rowCount(), 0);
    // Added while the worker reads; the finished list must include it.
    addPerson(QStringLiteral("রহিম"), std::nullopt, std::nullopt, 1700009999);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !home.controller()->isLoading(); }));
    EXPECT_EQ(home.personList()->model()->rowCount(), 6);
    // The newest person (creation time 1700009999) comes first.
    EXPECT_EQ(home.controller()->allPersons().first().person.name, QStringLiteral("রহিম"));
}

// The tab shown while its persons are read has "Add" as its one control, and the window gives the
// focus to it; once the list is there the focus goes to the first filter, as on a tab that shows at
// once, but never away from where the user put it meanwhile.
TEST_F(LedgerScreensTest, TheFirstFocusGoesToTheFirstFilterOnceThePersonsAreRead)
{
    addPerson(QStringLiteral("রহিম"), std::nullopt, std::nullopt, 1700000000);
    // Each case is what the user does with the focus while the tab loads, and whether the focus
    // should then move to the first filter.
    const struct
    {
        const char *name;
        std::function<QWidget *(QWidget *add, QWidget *outside)> meanwhile; // where the focus ends up
        bool toFilter;
    } cases[] = {
        {"untouched", [](QWidget *, QWidget *) { return nullptr; }, true},
        {"moved away",
         [](QWidget *, QWidget *outside) {
             outside->setFocus(Qt::TabFocusReason);
             return outside;
         },
         false},
        {"moved away and back by key",
         [](QWidget *add, QWidget *outside) {
             outside->setFocus(Qt::TabFocusReason);
             add->setFocus(Qt::BacktabFocusReason);
             return add;
         },
         false},
    };
    for (const auto &c : cases) {
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *outside = new QPushButton(QStringLiteral("Outside"));
        column->addWidget(outside);
        auto *tabs = new QStackedWidget;
        column->addWidget(tabs);
        auto *before = new QPushButton(QStringLiteral("Before"));
        tabs->addWidget(before);
        auto *home = new ZedodiHomeScreen(nullptr, &AppControllers::ledger, &AppControllers::personDetail);
        tabs->addWidget(home);
        host.resize(420, 760);
        host.show();
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host)) << c.name;
        // The focus starts on the other page, so switching tabs hands it to the home screen.
        before->setFocus();

        tabs->setCurrentIndex(1);
        ASSERT_TRUE(home->controller()->isLoading()) << c.name;
        // While loading, Add is the only control, so the window gives it the focus.
        ASSERT_EQ(QApplication::focusWidget(), home->addButton()) << c.name;
        QWidget *expected = c.meanwhile(home->addButton(), outside);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !home->controller()->isLoading(); })) << c.name;
        // Only untouched focus moves to the all filter. Even a return to Add by Backtab counts as
        // the user's choice and keeps the focus there.
        if (c.toFilter)
            expected = home->filterButton(QStringLiteral("all"));
        EXPECT_EQ(QApplication::focusWidget(), expected) << c.name;
    }
}

// The lists take a change of one row row by row: the row the user is on and the place the list is
// scrolled to stay when a row comes elsewhere (a reset of the whole list lost both).
TEST_F(LedgerScreensTest, ThePersonListAndTheHistoryKeepTheirPlaceWhenARowComesElsewhere)
{
    const qint64 first = addPerson(QStringLiteral("Person 0"));
    for (int i = 1; i < 40; ++i)
        addPerson(QStringLiteral("Person %1").arg(i), std::nullopt, std::nullopt, 1700000000 + i);
    // Thirty entries give the first person a history long enough to scroll.
    for (int i = 0; i < 30; ++i)
        addEntry(first, 10 + i, QStringLiteral("given"), std::nullopt, 1700000000 + i * 60);
    ZedodiHomeScreen home(registry().tryFind<WalletController>(), &AppControllers::ledger,
                          &AppControllers::personDetail);
    home.resize(420, 760);
    home.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home.controller()->isLoading(); }));
    auto detail = detailFor(first);

    struct Case
    {
        const char *name;
        QListView *list;
        int role;
        std::function<void()> write;
    };
    const std::vector<Case> cases = {
        {"a person added on top", home.personList(), PersonListModel::PersonRole,
         [&] { addPerson(QStringLiteral("Newcomer"), std::nullopt, std::nullopt, 1700009999); }},
        {"an entry added to the history", detail->historyList(), LedgerHistoryModel::EntryIdRole,
         [&] { addEntry(first, 5, QStringLiteral("received"), std::nullopt, 1700090000); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QListView *list = c.list;
        const int rows = list->model()->rowCount();
        ASSERT_GE(rows, 30);
        list->setCurrentIndex(list->model()->index(20, 0));
        // The current row is remembered by its role data, not by its index, since an insert above
        // shifts indexes.
        const QVariant current = list->currentIndex().data(c.role);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
        const int scrolled = list->verticalScrollBar()->value();
        ASSERT_GT(scrolled, 0);

        c.write();
        processEvents();

        // One row was inserted, yet the same row stays current and the scroll value is unchanged.
        EXPECT_EQ(list->model()->rowCount(), rows + 1);
        EXPECT_EQ(list->currentIndex().data(c.role), current);
        EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    }
}
