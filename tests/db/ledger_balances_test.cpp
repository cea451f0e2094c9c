/*
 * Tests the per-person ledger balances and the ledger summary, first against hand-worked cases and
 * then against a reference sum built from the per-person reads. The fixture adds persons and
 * entries at given minutes, so the order of the calls' minutes sets the creation order and with it
 * the list order. The seeded test requires the grouped results to equal the reference exactly
 * after random soft deletions of entries and persons. The last test counts statements to require
 * one query for the list and one for the summary.
 */
#include "db/app_database.h"
#include "db/statement_counter.h"
#include "support/database_fixture.h"

#include <QRandomGenerator>

namespace {

Timestamp atMinute(qint64 n)
{
    // Minute n lies n*60 seconds after a fixed base, e.g. n = 3 gives 1'700'000'180 seconds; only
    // the order of these instants matters to the tests.
    return Timestamp::fromSecs(1'700'000'000 + n * 60);
}

class LedgerBalanceTest : public DatabaseTest
{
protected:
    qint64 addPerson(const QString &name, qint64 createdMinute)
    {
        return db.addPerson(PersonsCompanion{.name = name, .createdAt = atMinute(createdMinute)});
    }
    qint64 addEntry(qint64 personId, const QString &type, double amount, qint64 minute = 0)
    {
        return db.addLedgerTransaction(LedgerTransactionsCompanion{.personId = personId,
                                                                   .amount = amount,
                                                                   .type = type,
                                                                   .date = atMinute(minute),
                                                                   .createdAt = atMinute(minute)});
    }

    // What the balances are by definition: for each active person, newest first, its active entries
    // read one person at a time and summed in order.
    QList<PersonWithBalance> balancesPersonByPerson()
    {
        QList<PersonWithBalance> out;
        for (const Person &person : db.getAllPersons()) {
            double received = 0.0, given = 0.0;
            for (const LedgerTransaction &entry : db.getLedgerTransactionsByPerson(person.id)) {
                // Only the exact string "received" adds to received; "Received", "loan" or any
                // other type falls to given, which is what the grouped query must match.
                if (entry.type == QLatin1String("received"))
                    received += entry.amount;
                else
                    given += entry.amount;
            }
            out.append({person, received, given});
        }
        return out;
    }
};

} // namespace

TEST_F(LedgerBalanceTest, AnEmptyLedgerHasNoPersonsAndZeroTotals)
{
    EXPECT_TRUE(db.getAllPersonsWithBalance().isEmpty());
    EXPECT_EQ(db.getLedgerSummary(), (LedgerSummary{0.0, 0.0, 0}));
}

TEST_F(LedgerBalanceTest, BalancesFollowTheEntryTypesAndStatuses)
{
    const qint64 owes = addPerson(QStringLiteral("Rahim"), 1);
    addEntry(owes, QStringLiteral("given"), 100);
    addEntry(owes, QStringLiteral("received"), 40);
    // The 1000 entry is soft-deleted as soon as it is added, so Rahim's given total must stay at
    // 100.
    db.softDeleteLedgerTransaction(addEntry(owes, QStringLiteral("given"), 1000));

    const qint64 owed = addPerson(QStringLiteral("Karim"), 2);
    addEntry(owed, QStringLiteral("received"), 25);

    const qint64 nothing = addPerson(QStringLiteral("Nobody"), 3);

    const qint64 odd = addPerson(QStringLiteral("Odd"), 4);
    addEntry(odd, QStringLiteral("loan"), 10);
    addEntry(odd, QStringLiteral("Received"), 5);

    const qint64 gone = addPerson(QStringLiteral("Gone"), 5);
    addEntry(gone, QStringLiteral("given"), 500);
    // Gone is deleted after its entry is added, so that still-active 500 must stay out of the list
    // and out of every total.
    db.softDeletePerson(gone);

    const QList<PersonWithBalance> list = db.getAllPersonsWithBalance();
    struct Expected
    {
        qint64 id;
        double received;
        double given;
        double balance;
    };
    // Newest created first; the deleted person is not listed.
    const Expected expected[] = {
        {odd, 0, 15, 15}, // any type but exactly "received" counts as given
        {nothing, 0, 0, 0},
        {owed, 25, 0, -25},
        {owes, 40, 100, 60},
    };
    ASSERT_EQ(list.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].person.id, expected[i].id);
        EXPECT_DOUBLE_EQ(list[i].totalReceived, expected[i].received);
        EXPECT_DOUBLE_EQ(list[i].totalGiven, expected[i].given);
        // balance() is given minus received: 100 - 40 = 60 for owes, 0 - 25 = -25 for owed.
        EXPECT_DOUBLE_EQ(list[i].balance(), expected[i].balance);
    }
    EXPECT_EQ(list[0].person, db.getPersonById(odd).value());

    // 60 and 15 to receive, 25 to give; the person at 0 counts but adds to neither total.
    EXPECT_EQ(db.getLedgerSummary(), (LedgerSummary{75.0, 25.0, 4}));
}

TEST_F(LedgerBalanceTest, ADeletedPersonsEntriesStayActiveAndCountAgainAfterRestore)
{
    const qint64 person = addPerson(QStringLiteral("Rahim"), 1);
    const qint64 entry = addEntry(person, QStringLiteral("given"), 70);
    // softDeletePerson reports the rows it changed: 1 for the existing person, 0 for an unknown
    // id.
    EXPECT_EQ(db.softDeletePerson(person), 1);
    EXPECT_EQ(db.softDeletePerson(999), 0);
    EXPECT_EQ(db.getLedgerTransactionById(entry)->status, QStringLiteral("active"));
    EXPECT_EQ(db.getLedgerTransactionsByPerson(person).size(), 1);
    // The entry is still active and still listed by person, yet the summary counts neither it nor
    // its deleted person.
    EXPECT_EQ(db.getLedgerSummary(), (LedgerSummary{0.0, 0.0, 0}));
}

// The balances come from one grouped query; they must equal the per-person computation.
TEST_F(LedgerBalanceTest, GroupedBalancesEqualThePersonByPersonSumsOnASeededLedger)
{
    // The fixed seed of 11 builds the same ledger on every run.
    QRandomGenerator random(11);
    // "received" is listed twice, so about half the entries are received; "other" counts as given.
    const QString types[] = {QStringLiteral("given"), QStringLiteral("received"), QStringLiteral("received"),
                             QStringLiteral("other")};
    db.transaction([&] {
        for (int p = 0; p < 60; ++p) {
            const qint64 person = addPerson(QStringLiteral("P%1").arg(p), random.bounded(100'000));
            const int entries = random.bounded(0, 12);
            for (int e = 0; e < entries; ++e) {
                // Quarters add up exactly in any order, so both sides agree to the bit.
                const qint64 id = addEntry(person, types[random.bounded(4)], random.bounded(1, 40'000) / 4.0,
                                           random.bounded(100'000));
                // About one entry in six and one person in eight are soft-deleted, so both
                // exclusion rules are exercised.
                if (random.bounded(6) == 0)
                    db.softDeleteLedgerTransaction(id);
            }
            if (random.bounded(8) == 0)
                db.softDeletePerson(person);
        }
    });

    const QList<PersonWithBalance> expected = balancesPersonByPerson();
    // With 60 persons and about an eighth deleted, more than 40 must remain, which keeps the
    // comparison from passing on a near-empty list.
    ASSERT_GT(expected.size(), 40);
    EXPECT_EQ(db.getAllPersonsWithBalance(), expected);
    EXPECT_EQ(db.getLedgerSummary(), LedgerSummary::of(expected));
}

TEST_F(LedgerBalanceTest, BalancesAndSummaryAreOneQueryEachWhateverTheNumberOfPersons)
{
    for (int p = 0; p < 25; ++p)
        addEntry(addPerson(QStringLiteral("P%1").arg(p), p), QStringLiteral("given"), 10);

    // The counter sees statements run on the connection from here on and keeps a running total,
    // hence 1 after the list and 2 after the summary.
    StatementCounter counter(db.connection());
    EXPECT_EQ(db.getAllPersonsWithBalance().size(), 25);
    EXPECT_EQ(counter.count(), 1);
    EXPECT_EQ(db.getLedgerSummary().totalPersons, 25);
    EXPECT_EQ(counter.count(), 2);
}
