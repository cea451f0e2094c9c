/*
 * Tests the ledger controller over the fixture's database. It covers per-person given and received
 * totals, the summary of what is owed each way, the list order, the due and loan chip together
 * with the search text, loading, person deletion behind a confirm, and saves while the book file
 * is read-only or moved. Tests seed rows through the fixture helpers first and only then fetch the
 * controller from the registry, whose loads read those rows. Later writes, through the controller,
 * the trade and ledger writers or the database directly, must leave the list matching a fresh read
 * filtered the same way.
 */
#include "core/app_colors.h"
#include "ledger/ledger_controller.h"
#include "ledger_fixture.h"
#include "support/read_only_file.h"
#include "trade/trade_writer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

// Reduces persons to their names so lists compare in order with readable failures.
QStringList names(const QList<PersonWithBalance> &persons)
{
    QStringList out;
    for (const auto &p : persons)
        out << p.person.name;
    return out;
}

class LedgerControllerTest : public LedgerTest
{
protected:
    // Puts the controller in the fixture's registry; tests call it after seeding so its load sees
    // the seeded rows.
    LedgerController *controller() { return registry().put<LedgerController>(); }
};

// Type and status go to the database as written, so cases can use values the rules must ignore.
struct EntrySeed
{
    double amount;
    const char *type;
    const char *status;
};

struct BalanceCase
{
    const char *name;
    std::vector<EntrySeed> entries;
    // Soft-deletes the person after its entries are written.
    bool personDeleted;
    double totalGiven;
    double totalReceived;
};

class LedgerBalanceRules : public LedgerTest, public ::testing::WithParamInterface<BalanceCase>
{
};

} // namespace

TEST_P(LedgerBalanceRules, SumsActiveEntriesOfActivePersons)
{
    const BalanceCase &c = GetParam();
    const qint64 id = addPerson(QStringLiteral("Rahim"));
    // All entries share one timestamp and have no wallet; only amount, type and status vary.
    for (const EntrySeed &e : c.entries)
        addEntry(id, e.amount, QString::fromLatin1(e.type), std::nullopt, 1700000000,
                 QString::fromLatin1(e.status));
    if (c.personDeleted)
        db().softDeletePerson(id);

    auto *ledger = registry().put<LedgerController>();
    if (c.personDeleted) {
        EXPECT_TRUE(ledger->allPersons().isEmpty());
        // A deleted person leaves the list, and the summary drops to zeros in all three fields.
        EXPECT_EQ(ledger->summary(), (LedgerSummary{0, 0, 0}));
        return;
    }
    ASSERT_EQ(ledger->allPersons().size(), 1);
    const PersonWithBalance &p = ledger->allPersons().first();
    EXPECT_DOUBLE_EQ(p.totalGiven, c.totalGiven);
    EXPECT_DOUBLE_EQ(p.totalReceived, c.totalReceived);
    // Given minus received: a positive balance counts toward what is to be received, a negative
    // one toward what is to be given. 1000 given and 1500 received make -500, so 0 to receive and
    // 500 to give.
    const double balance = c.totalGiven - c.totalReceived;
    EXPECT_DOUBLE_EQ(ledger->summary().totalToReceive, balance > 0 ? balance : 0);
    EXPECT_DOUBLE_EQ(ledger->summary().totalToGive, balance < 0 ? -balance : 0);
    EXPECT_EQ(ledger->summary().totalPersons, 1);
}

// Each case is a row of seeded entries and the totals they must yield. Only the exact type
// received counts as received, so lent 70 and Received 30 give 100 given, and entries with status
// deleted count nowhere.
INSTANTIATE_TEST_SUITE_P(
    Table, LedgerBalanceRules,
    ::testing::Values(
        BalanceCase{"no entries", {}, false, 0, 0},
        BalanceCase{"given", {{100, "given", "active"}}, false, 100, 0},
        BalanceCase{"received", {{40, "received", "active"}}, false, 0, 40},
        BalanceCase{
            "given and received", {{100, "given", "active"}, {40, "received", "active"}}, false, 100, 40},
        BalanceCase{"more received than given",
                    {{1000, "given", "active"}, {1500, "received", "active"}},
                    false,
                    1000,
                    1500},
        BalanceCase{"unknown type counts as given",
                    {{70, "lent", "active"}, {30, "Received", "active"}},
                    false,
                    100,
                    0},
        BalanceCase{"deleted entries count nowhere",
                    {{100, "given", "active"}, {500, "given", "deleted"}, {60, "received", "deleted"}},
                    false,
                    100,
                    0},
        BalanceCase{"a deleted person's entries count nowhere", {{100, "given", "active"}}, true, 0, 0}),
    [](const auto &info) {
        // Test names may only hold letters, digits and underscores, so every other character
        // becomes an underscore: no entries becomes no_entries.
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(LedgerControllerTest, SummaryAddsPositiveAndNegativeBalancesApartAndCountsEveryPerson)
{
    // Balances: Due 100 - 40 = 60, Due2 2500, Loan -25, Zero 0.
    const qint64 due = addPerson(QStringLiteral("Due"));
    addEntry(due, 100, QStringLiteral("given"));
    addEntry(due, 40, QStringLiteral("received"));
    const qint64 due2 = addPerson(QStringLiteral("Due2"));
    addEntry(due2, 2500, QStringLiteral("given"));
    const qint64 loan = addPerson(QStringLiteral("Loan"));
    addEntry(loan, 25, QStringLiteral("received"));
    addPerson(QStringLiteral("Zero"));

    auto *ledger = controller();
    // 60 + 2500 = 2560 to receive and 25 to give, and the person with a zero balance still counts
    // among the 4.
    EXPECT_EQ(ledger->summary(), (LedgerSummary{2560, 25, 4}));
    EXPECT_FALSE(ledger->isLoading());
    // With no chip or search the shown list is the whole list.
    EXPECT_EQ(ledger->persons(), ledger->allPersons());
}

TEST_F(LedgerControllerTest, PersonsAreListedNewestFirst)
{
    addPerson(QStringLiteral("Old"), std::nullopt, std::nullopt, 1600000000);
    addPerson(QStringLiteral("New"), std::nullopt, std::nullopt, 1700000000);
    addPerson(QStringLiteral("Middle"), std::nullopt, std::nullopt, 1650000000);
    // Newest first by creation time, whatever the order of insertion.
    EXPECT_EQ(names(controller()->persons()), (QStringList{"New", "Middle", "Old"}));
}

TEST_F(LedgerControllerTest, DueAndLoanFiltersKeepOrderAndLeaveZeroBalancesToAll)
{
    // Balances: A +10, B -10, C 0, D +5, created newest to oldest.
    const qint64 a = addPerson(QStringLiteral("A"), std::nullopt, std::nullopt, 1700000003);
    addEntry(a, 10, QStringLiteral("given"));
    const qint64 b = addPerson(QStringLiteral("B"), std::nullopt, std::nullopt, 1700000002);
    addEntry(b, 10, QStringLiteral("received"));
    addPerson(QStringLiteral("C"), std::nullopt, std::nullopt, 1700000001);
    const qint64 d = addPerson(QStringLiteral("D"), std::nullopt, std::nullopt, 1700000000);
    addEntry(d, 5, QStringLiteral("given"));

    auto *ledger = controller();
    QSignalSpy filterChanged(ledger, &LedgerController::selectedFilterChanged);
    ledger->toggleFilter(QStringLiteral("due"));
    EXPECT_EQ(ledger->selectedFilter(), QStringLiteral("due"));
    // Due keeps positive balances and loan negative ones, each in the list's own order; C's zero
    // balance shows only under all.
    EXPECT_EQ(names(ledger->persons()), (QStringList{"A", "D"}));
    ledger->toggleFilter(QStringLiteral("loan"));
    EXPECT_EQ(names(ledger->persons()), (QStringList{"B"}));
    ledger->toggleFilter(QStringLiteral("all"));
    EXPECT_EQ(names(ledger->persons()), (QStringList{"A", "B", "C", "D"}));
    // An unknown chip name lists everyone, as all does.
    ledger->toggleFilter(QStringLiteral("other"));
    EXPECT_EQ(names(ledger->persons()), (QStringList{"A", "B", "C", "D"}));
    // Each of the four toggles emits the change signal, the unknown one included.
    EXPECT_EQ(filterChanged.count(), 4);
}

TEST_F(LedgerControllerTest, SearchMatchesNameAndAddressInAnyCaseAndPhoneExactly)
{
    addPerson(QStringLiteral("KARIM Uddin"), QStringLiteral("01711-000111"), QStringLiteral("Mirpur Road"),
              1700000003);
    addPerson(QStringLiteral("salma"), std::nullopt, QStringLiteral("DHANMONDI"), 1700000002);
    addPerson(QStringLiteral("Nobody"), QStringLiteral("+880 1999"), std::nullopt, 1700000001);
    addPerson(QStringLiteral("Abc"), QStringLiteral("ABC-phone"), std::nullopt, 1700000000);

    auto *ledger = controller();
    const auto search = [&](const QString &q) {
        ledger->searchPersons(q);
        return names(ledger->persons());
    };
    EXPECT_EQ(search(QStringLiteral("karim")), (QStringList{"KARIM Uddin"}));
    EXPECT_EQ(search(QStringLiteral("SALMA")), (QStringList{"salma"}));
    EXPECT_EQ(search(QStringLiteral("dhanmondi")), (QStringList{"salma"}));
    EXPECT_EQ(search(QStringLiteral("mirpur")), (QStringList{"KARIM Uddin"}));
    // Phone numbers match on any substring: 0111 is inside 01711-000111.
    EXPECT_EQ(search(QStringLiteral("0111")), (QStringList{"KARIM Uddin"}));
    // The phone matches as typed: "abc-p" is in no name or address and not in "ABC-phone".
    EXPECT_EQ(search(QStringLiteral("abc-p")), QStringList{});
    EXPECT_EQ(search(QStringLiteral("ABC-p")), (QStringList{"Abc"}));
    // Not trimmed: one space finds every person whose name, phone or address holds a space.
    EXPECT_EQ(search(QStringLiteral(" ")), (QStringList{"KARIM Uddin", "Nobody"}));
    // An empty query is contained in every text, so all four are listed.
    EXPECT_EQ(search(QString()), (QStringList{"KARIM Uddin", "salma", "Nobody", "Abc"}));
    EXPECT_EQ(search(QStringLiteral("zzz")), QStringList{});
    ledger->clearSearch();
    EXPECT_EQ(ledger->persons().size(), 4);
}

// The chip and the search field both stay on screen: the list is what both say, whichever was
// changed last, and a reload keeps it so.
TEST_F(LedgerControllerTest, TheListIsWhatTheChipAndTheSearchSayTogether)
{
    const qint64 a = addPerson(QStringLiteral("Anis"), std::nullopt, std::nullopt, 1700000002);
    // Balances: Anis -10 (loan), Bashir +10 and Anwar +5 (due).
    addEntry(a, 10, QStringLiteral("received"));
    const qint64 b = addPerson(QStringLiteral("Bashir"), std::nullopt, std::nullopt, 1700000001);
    addEntry(b, 10, QStringLiteral("given"));
    const qint64 c = addPerson(QStringLiteral("Anwar"), std::nullopt, std::nullopt, 1700000000);
    addEntry(c, 5, QStringLiteral("given"));

    auto *ledger = controller();
    ledger->toggleFilter(QStringLiteral("due"));
    EXPECT_EQ(names(ledger->persons()), (QStringList{"Bashir", "Anwar"}));
    ledger->searchPersons(QStringLiteral("an"));
    // The query an matches Anwar and Anis in any case, but Anis is on loan, so due leaves only
    // Anwar.
    EXPECT_EQ(names(ledger->persons()), (QStringList{"Anwar"}));
    EXPECT_EQ(ledger->selectedFilter(), QStringLiteral("due"));
    ledger->toggleFilter(QStringLiteral("loan"));
    // Changing the chip keeps the query, so loan with an shows Anis.
    EXPECT_EQ(names(ledger->persons()), (QStringList{"Anis"}));
    ledger->clearSearch();
    EXPECT_EQ(names(ledger->persons()), (QStringList{"Anis"}));
    ledger->toggleFilter(QStringLiteral("due"));
    ledger->searchPersons(QStringLiteral("BASH"));
    // A reload keeps both the chip and the query.
    ledger->loadAllPersons();
    EXPECT_EQ(names(ledger->persons()), (QStringList{"Bashir"}));
    EXPECT_EQ(ledger->selectedFilter(), QStringLiteral("due"));
    ledger->toggleFilter(QStringLiteral("all"));
    ledger->clearSearch();
    EXPECT_EQ(ledger->persons().size(), 3);
}

// Under the chip, the search or both, every change of the ledger leaves the list equal to a fresh
// read of the persons filtered as the chip and the search field show.
TEST_F(LedgerControllerTest, EveryLedgerChangeKeepsTheListToTheFilterItShows)
{
    const qint64 anis = addPerson(QStringLiteral("Anis"), QStringLiteral("01711"), std::nullopt, 1700000005);
    addEntry(anis, 40, QStringLiteral("given"));
    const qint64 bashir =
        addPerson(QStringLiteral("Bashir"), std::nullopt, QStringLiteral("Banani"), 1700000004);
    addEntry(bashir, 15, QStringLiteral("received"));
    addPerson(QStringLiteral("করিম"), std::nullopt, std::nullopt, 1700000003);
    const qint64 nadia = addPerson(QStringLiteral("Nadia"), std::nullopt, std::nullopt, 1700000002);
    const qint64 nadiaEntry = addEntry(nadia, 8, QStringLiteral("given"));
    const qint64 zaman = addPerson(QStringLiteral("Zaman"), std::nullopt, std::nullopt, 1700000001);
    // A customer whose ledger person a sale's due reaches.
    const qint64 party = db().addPartyWithSync({.name = QStringLiteral("Shanto Store"),
                                                .type = QStringLiteral("customer"),
                                                .createdAt = Timestamp::fromSecs(1700000000)});
    // Adding the party with sync also made it a ledger person, found here by party id.
    const qint64 shanto = db().getPersonByPartyId(party)->id;
    const qint64 rice = db().addProduct({.name = QStringLiteral("Rice"),
                                         .sellingPrice = 60,
                                         .purchasePrice = 50,
                                         .currentStock = 1000,
                                         .createdAt = Timestamp::fromSecs(1700000000)});
    // Builds the same sale to that customer with a chosen quantity of rice at 60, tied to the
    // customer's ledger person.
    const auto saleOf = [&](double quantity) {
        return DocumentInput{.partyId = party,
                             .invoiceNumber = QStringLiteral("S-01"),
                             .items = {{rice, quantity, 60}},
                             .ledgerPersonId = shanto,
                             .date = QDateTime::fromSecsSinceEpoch(1700000000)};
    };
    const qint64 sale = TradeWriter::createDocument(DocumentKind::Sale, saleOf(1));
    auto *ledger = controller();

    // What the list must hold: the persons of a fresh read that the chip and the search keep.
    const auto expected = [&](const QString &chip, const QString &query) {
        QStringList out;
        for (const PersonWithBalance &entry : db().getAllPersonsWithBalance()) {
            const Person &p = entry.person;
            const double balance = entry.balance();
            // Due keeps balances above zero and loan below zero; the query must then be in the
            // name or address in any case, or in the phone as typed.
            if ((chip == QLatin1String("due") && balance <= 0) ||
                (chip == QLatin1String("loan") && balance >= 0))
                continue;
            if (!p.name.toLower().contains(query.toLower()) &&
                !(p.phoneNumber && p.phoneNumber->contains(query)) &&
                !(p.address && p.address->toLower().contains(query.toLower())))
                continue;
            out << p.name;
        }
        return out;
    };
    struct Filter
    {
        const char *chip;
        const char *query;
    };
    // Five chip and query pairs; 0171 reaches Anis through the phone, and ban reaches Bashir
    // through the address.
    const Filter filters[] = {{"due", ""}, {"all", "an"}, {"due", "an"}, {"loan", "ban"}, {"all", "0171"}};
    int round = 0;
    for (const Filter &filter : filters) {
        const QString chip = QLatin1String(filter.chip);
        const QString query = QString::fromUtf8(filter.query);
        ledger->toggleFilter(chip);
        ledger->searchPersons(query);
        // The round scales the amounts, so each pass writes new values: in round 2 the entry is
        // added as 50 given and edited to 60 received.
        ++round;
        qint64 added = 0;
        struct Change
        {
            const char *name;
            std::function<void()> run;
        };
        // Run in this order, since the edit, delete and restore act on the entry the first change
        // added; the deletes go through the writer and the restores straight to the database.
        const Change changes[] = {
            {"an entry added",
             [&] {
                 // With no id the save creates an entry and returns its id.
                 added = *LedgerController::saveEntry(std::nullopt, {.personId = zaman,
                                                                     .amount = 25.0 * round,
                                                                     .type = QStringLiteral("given"),
                                                                     .description = QStringLiteral("ধার"),
                                                                     .date = Timestamp::fromSecs(1700000100),
                                                                     .walletId = std::nullopt});
             }},
            {"an entry edited",
             [&] {
                 // With an id the same call updates that entry, here turning it from given to
                 // received.
                 LedgerController::saveEntry(added, {.personId = zaman,
                                                     .amount = 30.0 * round,
                                                     .type = QStringLiteral("received"),
                                                     .description = QStringLiteral("ফেরত"),
                                                     .date = Timestamp::fromSecs(1700000100),
                                                     .walletId = std::nullopt});
             }},
            {"a sale's due edited",
             [&] { TradeWriter::updateDocument(DocumentKind::Sale, sale, saleOf(1 + round)); }},
            {"an entry deleted", [&] { LedgerWriter::deleteEntry(added); }},
            {"that entry restored", [&] { db().restoreLedgerTransaction(added); }},
            {"a due entry deleted", [&] { LedgerWriter::deleteEntry(nadiaEntry); }},
            {"that entry restored from the trash", [&] { db().restoreLedgerTransaction(nadiaEntry); }},
            {"a person renamed",
             [&] {
                 // Renaming Bashir keeps the address, so the ban query still finds him under his
                 // new name.
                 LedgerController::savePerson(bashir, {.name = QStringLiteral("Bashir %1").arg(round),
                                                       .phoneNumber = std::nullopt,
                                                       .address = QStringLiteral("Banani"),
                                                       .imageUrl = std::nullopt,
                                                       .createdAt = Timestamp::fromSecs(1700000004)});
             }},
        };
        for (const Change &change : changes) {
            // Checked after each single change, not only at the end of a round.
            change.run();
            EXPECT_EQ(names(ledger->persons()), expected(chip, query))
                << change.name << " under \"" << filter.chip << "\" and \"" << filter.query << '"';
            EXPECT_EQ(ledger->selectedFilter(), chip);
        }
    }
    // None of these writes may raise an error notice.
    EXPECT_TRUE(notices.errors().isEmpty()) << notices.errors().join(u'\n').toStdString();
}

TEST_F(LedgerControllerTest, LoadingFlagIsSetDuringTheLoadAndClearedAfter)
{
    auto *ledger = controller();
    QList<bool> flags;
    QObject::connect(ledger, &LedgerController::isLoadingChanged, [&] { flags << ledger->isLoading(); });
    ledger->loadAllPersons();
    // The flag goes up when the load starts and down when it ends, with one signal each.
    EXPECT_EQ(flags, (QList<bool>{true, false}));
}

TEST_F(LedgerControllerTest, FailedLoadShowsTheBengaliNoticeAndKeepsThePreviousLists)
{
    addPerson(QStringLiteral("Kept"));
    auto *ledger = controller();
    ASSERT_EQ(ledger->allPersons().size(), 1);

    // A documents folder that is a plain file cannot hold the database.
    const QString file = documents.filePath(QStringLiteral("not-a-folder"));
    QFile(file).open(QIODevice::WriteOnly);
    // Points the documents folder at that file, and the reset makes the next load reopen the
    // database from there.
    qputenv("TOLVEN_DOCUMENTS_DIR", file.toUtf8());
    AppDatabase::resetForTesting();
    ledger->loadAllPersons();
    // Restores the real folder at once so the checks and later tests read the database again.
    qputenv("TOLVEN_DOCUMENTS_DIR", documents.path().toUtf8());

    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.lastError().startsWith(QStringLiteral("ডেটা লোড করতে সমস্যা হয়েছে: ")));
    // The list loaded before the failure stays.
    EXPECT_EQ(names(ledger->allPersons()), QStringList{"Kept"});
    EXPECT_FALSE(ledger->isLoading());
}

TEST_F(LedgerControllerTest, DeletePersonAsksFirstAndCancelChangesNothing)
{
    const qint64 id = addPerson(QStringLiteral("Stay"));
    auto *ledger = controller();
    // Two confirms, one answered No and one dismissed; both must cancel.
    answerConfirms({false, std::nullopt});
    ledger->deletePerson(id);
    ledger->deletePerson(id);
    ASSERT_EQ(dialogs.confirms.size(), 2);
    EXPECT_EQ(dialogs.confirms.first().title, QStringLiteral("Confirm"));
    EXPECT_EQ(
        dialogs.confirms.first().message,
        QStringLiteral("Are you sure you want to delete this person?\n(You can restore from Trash later)"));
    EXPECT_EQ(dialogs.confirms.first().confirmText, QStringLiteral("Yes"));
    EXPECT_EQ(dialogs.confirms.first().cancelText, QStringLiteral("No"));
    // The same red as the book's confirmations and menus.
    EXPECT_EQ(dialogs.confirms.first().confirmColor, AppColors::appRed);
    EXPECT_EQ(dialogs.confirms.first().iconColor, AppColors::appRed);
    // The person is still active after both refusals.
    EXPECT_EQ(db().getPersonById(id)->status, QStringLiteral("active"));
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_F(LedgerControllerTest, DeletePersonMovesOnlyThePersonToTheTrash)
{
    const qint64 wallet = addWallet(QStringLiteral("Cash"), 1000);
    const qint64 id = addPerson(QStringLiteral("Gone"));
    const qint64 entry = addEntry(id, 300, QStringLiteral("given"), wallet);
    addPerson(QStringLiteral("Other"));
    auto *ledger = controller();
    answerConfirms({true});
    ledger->deletePerson(id);

    EXPECT_EQ(db().getPersonById(id)->status, QStringLiteral("deleted"));
    // Deleting a person leaves its entries active and the wallet at the 1000 it was created with.
    EXPECT_EQ(db().getLedgerTransactionById(entry)->status, QStringLiteral("active"));
    EXPECT_DOUBLE_EQ(balanceOf(wallet), 1000);
    EXPECT_EQ(names(ledger->allPersons()), QStringList{"Other"});
    // The summary counts only the remaining person.
    EXPECT_EQ(ledger->summary().totalPersons, 1);
    EXPECT_EQ(notices.successes(), QStringList{"Moved to Trash"});
}

TEST_F(LedgerControllerTest, DeletingAPersonThatIsNoLongerActiveChangesNothing)
{
    const qint64 id = addPerson(QStringLiteral("Twice"));
    auto *ledger = controller();
    // Deleted directly in the database after the controller loaded, so the confirmed delete finds
    // no active person and fails.
    db().softDeletePerson(id);
    answerConfirms({true});
    ledger->deletePerson(id);
    EXPECT_EQ(db().getPersonById(id)->status, QStringLiteral("deleted"));
    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.lastError().startsWith(QStringLiteral("Failed to delete: ")));
    EXPECT_TRUE(notices.successes().isEmpty());
}

// The book opened while its file could only be read (its permissions, read-only media) and was
// then made writable, moved away and put back: every refusal says why in the app's words, and once
// the file can be written at its path again a save goes through without a restart.
TEST_F(LedgerControllerTest, APersonIsSavedOnceTheBookFileCanBeWrittenAgainAndEachRefusalSaysWhy)
{
    // The book's database file inside the test documents folder.
    const QString path = documents.filePath(QStringLiteral("income_expense.sqlite"));
    addPerson(QStringLiteral("Before"));
    // Closes the database so it is opened anew, and its file state read again, under the
    // conditions each block sets up.
    AppDatabase::resetForTesting();
    LedgerController *ledger = nullptr;
    // Clears earlier notices so each save's result is judged alone.
    const auto save = [&](const QString &name) {
        notices.notices.clear();
        return ledger->savePerson(std::nullopt, PersonInput{.name = name,
                                                            .phoneNumber = std::nullopt,
                                                            .address = std::nullopt,
                                                            .imageUrl = std::nullopt,
                                                            .createdAt = Timestamp::fromSecs(1700000000)});
    };
    {
        ReadOnlyFile readOnly(path);
        // Some file systems or users cannot make a file read-only; the test is then skipped rather
        // than failed.
        if (!readOnly.done())
            GTEST_SKIP() << "this file system cannot make a file read-only for this user";
        ASSERT_EQ(db().fileState().kind, BookFileState::Kind::ReadOnly);
        // The controller is first fetched here, with the book already open read-only.
        ledger = controller();
        EXPECT_FALSE(save(QStringLiteral("Read-only")));
        EXPECT_EQ(notices.errors(), QStringList{"Error occurred: " + BookReadOnlyException::textFor(path)});
    }

    const QDir away(documents.filePath(QStringLiteral("away")));
    ASSERT_TRUE(away.mkpath(QStringLiteral(".")));
    QStringList moved;
    // The database file and any -wal and -shm companion files SQLite keeps beside it move
    // together; moved records which of them existed so only those come back.
    for (const QString suffix : {"", "-wal", "-shm"})
        if (QFile::exists(path + suffix)) {
            ASSERT_TRUE(QFile::rename(path + suffix, away.filePath(QFileInfo(path + suffix).fileName())));
            moved << suffix;
        }
    // The save is refused with the moved-book text.
    EXPECT_FALSE(save(QStringLiteral("Moved")));
    EXPECT_EQ(notices.errors(), QStringList{"Error occurred: " + BookMovedException::textFor(path)});

    for (const QString &suffix : moved)
        ASSERT_TRUE(QFile::rename(away.filePath(QFileInfo(path + suffix).fileName()), path + suffix));
    // Once the files are back at their path the save succeeds without another reset, and the state
    // returns to writable.
    EXPECT_TRUE(save(QStringLiteral("Back")));
    EXPECT_TRUE(notices.errors().isEmpty()) << notices.errors().join(", ").toStdString();
    EXPECT_EQ(notices.successes(), QStringList{"New person added successfully"});
    EXPECT_EQ(db().fileState().kind, BookFileState::Kind::Writable);

    // Reopens from disk so only what was really stored is read: the two refused names must be
    // absent.
    AppDatabase::resetForTesting();
    QStringList stored;
    for (const Person &p : db().getAllPersons())
        stored << p.name;
    // Sorted because the stored order is not what is checked.
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"Back", "Before"}));
}
