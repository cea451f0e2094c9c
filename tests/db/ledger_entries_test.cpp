/*
 * Tests reading and writing persons and ledger entries: which rows the lists return and in what
 * order, what updates and deletions report, and which inputs are refused with an exception.
 * Entries added through the fixture are all of type "given" and share one creation time, so their
 * list order can only come from their dates.
 */
#include "db/app_database.h"
#include "support/database_fixture.h"

#include <exception>

namespace {

Timestamp atHour(qint64 n)
{
    // Hour n lies n*3600 seconds after a fixed base, e.g. hour 5 is 18000 seconds after hour 0.
    return Timestamp::fromSecs(1'700'000'000 + n * 3600);
}

class LedgerEntryTest : public DatabaseTest
{
protected:
    qint64 addPerson(const QString &name, qint64 hour)
    {
        return db.addPerson(PersonsCompanion{.name = name, .createdAt = atHour(hour)});
    }
    qint64 addEntry(qint64 personId, double amount, qint64 hour)
    {
        // Every entry's createdAt is hour 0, so an ordering by date cannot be mistaken for an
        // ordering by creation.
        return db.addLedgerTransactionAndGetId(LedgerTransactionsCompanion{.personId = personId,
                                                                           .amount = amount,
                                                                           .type = QStringLiteral("given"),
                                                                           .date = atHour(hour),
                                                                           .createdAt = atHour(0)});
    }
    // Collects the id of each row in list order, for any row type with an id member, so that an
    // order can be compared as a plain list.
    template <class R> static QList<qint64> ids(const QList<R> &rows)
    {
        QList<qint64> out;
        for (const R &r : rows)
            out << r.id;
        return out;
    }
};

} // namespace

TEST_F(LedgerEntryTest, PersonsListActiveNewestCreatedFirst)
{
    const qint64 older = addPerson(QStringLiteral("Older"), 1);
    const qint64 newer = addPerson(QStringLiteral("Newer"), 5);
    const qint64 gone = addPerson(QStringLiteral("Gone"), 9);
    db.softDeletePerson(gone);
    // Newer (hour 5) comes before older (hour 1); gone is left out of the list but is still found
    // by id, with status "deleted".
    EXPECT_EQ(ids(db.getAllPersons()), (QList<qint64>{newer, older}));
    EXPECT_EQ(db.getPersonById(gone)->status, QStringLiteral("deleted"));
    EXPECT_FALSE(db.getPersonById(999).has_value());

    const Person stored = db.getPersonById(older).value();
    EXPECT_EQ(stored.partyId, std::nullopt);
    EXPECT_EQ(stored.status, QStringLiteral("active"));
    Person changed =
        stored.copyWith({.name = QStringLiteral("রহিম"), .phoneNumber = std::optional<QString>("017")});
    EXPECT_TRUE(db.updatePerson(changed));
    // The update must store every changed field, including the non-Latin name and the phone
    // number.
    EXPECT_EQ(db.getPersonById(older), changed);
    changed.id = 999;
    // Updating an id that has no row reports false rather than inserting one.
    EXPECT_FALSE(db.updatePerson(changed));

    // A 201-character name is refused with an exception.
    EXPECT_THROW(
        db.addPerson(PersonsCompanion{.name = QString(201, QLatin1Char('n')), .createdAt = atHour(0)}),
        std::exception);
}

TEST_F(LedgerEntryTest, APersonsEntriesListActiveNewestDateFirst)
{
    const qint64 rahim = addPerson(QStringLiteral("Rahim"), 1);
    const qint64 karim = addPerson(QStringLiteral("Karim"), 2);
    const qint64 first = addEntry(rahim, 10, 1);
    const qint64 last = addEntry(rahim, 20, 30);
    const qint64 middle = addEntry(rahim, 30, 10);
    const qint64 trashed = addEntry(rahim, 40, 20);
    addEntry(karim, 50, 15);
    ASSERT_EQ(db.softDeleteLedgerTransaction(trashed), 1);

    // Trashed (hour 20) drops out, which leaves hours 30, 10 and 1 in that order; Karim's entry
    // never appears in Rahim's list.
    EXPECT_EQ(ids(db.getLedgerTransactionsByPerson(rahim)), (QList<qint64>{last, middle, first}));
    EXPECT_TRUE(db.getLedgerTransactionsByPerson(999).isEmpty());
    EXPECT_EQ(db.getLedgerTransactionById(trashed)->status, QStringLiteral("deleted"));
}

TEST_F(LedgerEntryTest, WritesReturnWhatChangedAndMoveNoWallet)
{
    const qint64 wallet = db.addWallet(WalletsCompanion{.name = QStringLiteral("Cash"),
                                                        .balance = 100.0,
                                                        .isDefault = true,
                                                        .order = 0,
                                                        .createdAt = atHour(0)});
    const qint64 person = addPerson(QStringLiteral("Rahim"), 1);
    const qint64 id =
        db.addLedgerTransaction(LedgerTransactionsCompanion{.personId = person,
                                                            .amount = 60.0,
                                                            .type = QStringLiteral("received"),
                                                            .date = atHour(2),
                                                            .createdAt = atHour(2),
                                                            .walletId = std::optional<qint64>(wallet)});
    LedgerTransaction stored = db.getLedgerTransactionById(id).value();
    EXPECT_EQ(stored.status, QStringLiteral("active"));
    EXPECT_EQ(stored.walletId, wallet);

    const LedgerTransaction changed = stored.copyWith(
        {.amount = 75.0, .type = QStringLiteral("given"), .description = std::optional<QString>("loan")});
    EXPECT_TRUE(db.updateLedgerTransaction(changed));
    EXPECT_EQ(db.getLedgerTransactionById(id), changed);
    LedgerTransaction missing = changed;
    missing.id = 999;
    EXPECT_FALSE(db.updateLedgerTransaction(missing));

    EXPECT_EQ(db.softDeleteLedgerTransaction(999), 0);
    EXPECT_EQ(db.softDeleteLedgerTransaction(id), 1);
    // After the add, the update and the soft delete, the wallet still holds 100.
    EXPECT_DOUBLE_EQ(db.getWalletById(wallet)->balance, 100.0);

    // Permanent deletion removes the row: 1 on the first call, 0 on the second, after which the
    // lookup finds nothing.
    EXPECT_EQ(db.permanentlyDeleteLedgerTransaction(id), 1);
    EXPECT_EQ(db.permanentlyDeleteLedgerTransaction(id), 0);
    EXPECT_FALSE(db.getLedgerTransactionById(id).has_value());
}

TEST_F(LedgerEntryTest, AnEntryForAMissingPersonIsRefused)
{
    // No person has id 999, so adding an entry for it must throw rather than store an entry with
    // no owner.
    EXPECT_THROW(addEntry(999, 10, 1), std::exception);
}
