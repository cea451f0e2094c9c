// The ledger tab follows a change that names its persons and entries by reading only the persons
// concerned: after each kind of write the patched list, totals and summary must equal a full load.

#include "db/statement_counter.h"
#include "ledger/ledger_controller.h"
#include "ledger_fixture.h"

#include <functional>
#include <stdexcept>

TEST_F(LedgerTest, APatchedPersonListEqualsAFullLoadAfterEveryKindOfWrite)
{
    // Persons created at one time, so the order among equal times is tested too; amounts whose sum
    // depends on the order they are added in.
    const qint64 karim = addPerson(QStringLiteral("Karim"), {}, {}, 1700000000);
    // Rahim shares Karim's creation time; Salma is older, so she sorts last in a list ordered by
    // creation time, newest first.
    const qint64 rahim = addPerson(QStringLiteral("Rahim"), {}, {}, 1700000000);
    const qint64 salma = addPerson(QStringLiteral("Salma"), {}, {}, 1690000000);
    for (const double amount : {0.1, 9e12, 0.2, 0.7, 0.3})
        addEntry(karim, amount, QStringLiteral("given"));
    addEntry(rahim, 0.7, QStringLiteral("received"));
    // Salma's entry is kept for the cases that edit, trash, restore and finally remove it.
    const qint64 salmaEntry = addEntry(salma, 25.0, QStringLiteral("given"));
    // The controller is registered after seeding, so its first load already holds all three
    // persons. The cases below run in order on the same data, each one building on the last.
    auto *ledger = registry().put<LedgerController>();

    struct Case
    {
        const char *name;
        std::function<void()> write;
        bool patched; // false where the change cannot name the persons it moved
    };
    const std::vector<Case> cases = {
        {"an entry added", [&] { addEntry(karim, 0.1, QStringLiteral("received")); }, true},
        {"an entry edited",
         [&] {
             LedgerTransaction changed = *db().getLedgerTransactionById(salmaEntry);
             changed.amount = 30.5;
             db().updateLedgerTransaction(changed);
         },
         true},
        {"an entry moved to the trash and back",
         [&] {
             db().softDeleteLedgerTransaction(salmaEntry);
             db().restoreLedgerTransaction(salmaEntry);
         },
         true},
        {"a person added at a time another has",
         [&] { addPerson(QStringLiteral("Nadia"), {}, {}, 1700000000); }, true},
        {"a person renamed",
         [&] {
             Person changed = *db().getPersonById(rahim);
             // Renaming to a name in another script checks that non-Latin text survives the
             // patched path.
             changed.name = QStringLiteral("রহিম");
             db().updatePerson(changed);
         },
         true},
        {"a person moved to the trash", [&] { db().softDeletePerson(salma); }, true},
        {"a person back from the trash", [&] { db().restorePerson(salma); }, true},
        {"a rolled-back transaction",
         [&] {
             // The entry written inside the transaction is rolled back when the lambda throws. The
             // patched list must still equal a full load, which would not show the lost entry.
             EXPECT_THROW(db().transaction([&] {
                 addEntry(rahim, 5.0, QStringLiteral("given"));
                 throw std::runtime_error("refused");
             }),
                          std::runtime_error);
         },
         true},
        {"an entry removed for good (its removal names its person)",
         [&] { db().permanentlyDeleteLedgerTransaction(salmaEntry); }, true},
        {"an entry moved to another person",
         [&] {
             // Moving an entry changes two persons' balances, but the change cannot name both, so
             // this case expects a full reload instead of a patch.
             LedgerTransaction changed = db().getLedgerTransactionsByPerson(karim).first();
             changed.personId = rahim;
             db().updateLedgerTransaction(changed);
         },
         false},
        {"an active person removed for good with its entries", [&] { db().permanentlyDeletePerson(rahim); },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The counter records every statement run on the connection while the write and the
        // controller's reaction happen.
        StatementCounter statements(db().connection());
        c.write();
        // Only the full person load orders by creation time this way, so finding that clause means
        // the controller reloaded everything.
        const bool fullLoad = statements.statements()
                                  .filter(QStringLiteral("ORDER BY \"persons\".\"created_at\" DESC"))
                                  .size() > 0;
        EXPECT_EQ(fullLoad, !c.patched);
        // The patched state is taken before loadAllPersons replaces it with the reference full
        // load.
        const QList<PersonWithBalance> patched = ledger->allPersons();
        const LedgerSummary summary = ledger->summary();
        ledger->loadAllPersons();
        EXPECT_EQ(patched, ledger->allPersons());
        // The displayed list, the full list and the summary must each match the full load exactly.
        EXPECT_EQ(patched, ledger->persons());
        EXPECT_EQ(summary, ledger->summary());
    }
}
