#include "db/app_database.h"
#include "db/bounded_updates.h"
#include "db/companions.h"
#include "db/query_helpers.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace {

const QString kReceived = QStringLiteral("received");

// Each active person with the sums of its active entries: "received" in one, every other type in
// the other. Binds: received, received, active (entries), active (persons).
const QString kPersonTotals = QStringLiteral(
    R"(SELECT "persons".*,)"
    R"( COALESCE("sums"."received", 0.0) AS "total_received", COALESCE("sums"."given", 0.0) AS "total_given")"
    R"( FROM "persons" LEFT JOIN)"
    R"( (SELECT "person_id", TOTAL(CASE WHEN "type" = ? THEN "amount" END) AS "received",)"
    R"( TOTAL(CASE WHEN "type" = ? THEN NULL ELSE "amount" END) AS "given")"
    R"( FROM "ledger_transactions" WHERE "status" = ? GROUP BY "person_id") AS "sums")"
    R"( ON "sums"."person_id" = "persons"."id")"
    R"( WHERE "persons"."status" = ?)");

} // namespace

QList<Person> AppDatabase::getAllPersons()
{
    return selectRecords<Person>(
        connection(),
        QStringLiteral(R"(SELECT * FROM "persons" WHERE "status" = ? ORDER BY "created_at" DESC)"),
        kStatusActive);
}

std::optional<Person> AppDatabase::getPersonById(qint64 id)
{
    return selectRecord<Person>(connection(), QStringLiteral(R"(SELECT * FROM "persons" WHERE "id" = ?)"),
                                id);
}

qint64 AppDatabase::addPerson(const PersonsCompanion &person)
{
    return write([&] { return insertInto(connection(), person); });
}

bool AppDatabase::updatePerson(const Person &person)
{
    return write([&] { return replaceRow(connection(), person); });
}

int AppDatabase::softDeletePerson(qint64 id)
{
    return write([&] {
        return updateWhere(connection(), PersonsCompanion{.status = kStatusDeleted},
                           QStringLiteral(R"("id" = ?)"), id);
    });
}

QList<LedgerTransaction> AppDatabase::getLedgerTransactionsByPerson(qint64 personId)
{
    return selectRecords<LedgerTransaction>(
        connection(),
        QStringLiteral(
            R"(SELECT * FROM "ledger_transactions" WHERE "person_id" = ? AND "status" = ? ORDER BY "date" DESC)"),
        personId, kStatusActive);
}

std::optional<LedgerTransaction> AppDatabase::getLedgerTransactionById(qint64 id)
{
    return selectRecord<LedgerTransaction>(
        connection(), QStringLiteral(R"(SELECT * FROM "ledger_transactions" WHERE "id" = ?)"), id);
}

qint64 AppDatabase::addLedgerTransaction(const LedgerTransactionsCompanion &entry)
{
    return write([&] { return insertInto(connection(), entry); });
}

qint64 AppDatabase::addLedgerTransactionAndGetId(const LedgerTransactionsCompanion &entry)
{
    return addLedgerTransaction(entry);
}

bool AppDatabase::updateLedgerTransaction(const LedgerTransaction &entry)
{
    return write([&] {
        // The ledger patches its persons from the entries a transaction names, finding each entry's
        // person after the change; an entry moved to another person would leave the old person's
        // totals behind, so such a move names no entries and the ledger is read whole.
        const std::optional<LedgerTransaction> stored = getLedgerTransactionById(entry.id);
        if (stored && stored->personId != entry.personId)
            tx().pending.rows.forget(QStringLiteral("ledger_transactions"));
        return replaceRow(connection(), entry);
    });
}

int AppDatabase::softDeleteLedgerTransaction(qint64 id)
{
    return write([&] {
        return updateWhere(connection(), LedgerTransactionsCompanion{.status = kStatusDeleted},
                           QStringLiteral(R"("id" = ?)"), id);
    });
}

int AppDatabase::permanentlyDeleteLedgerTransaction(qint64 id)
{
    return write([&] {
        // The ledger patches the persons whose entries a transaction names, finding each entry's
        // person after the commit; a removed entry has no person left to find, so the removal
        // names its person with it (a person removed for good is named by its own removal).
        const std::optional<LedgerTransaction> stored = getLedgerTransactionById(id);
        const int removed = execBound(
            connection(), QStringLiteral(R"(DELETE FROM "ledger_transactions" WHERE "id" = ?)"), id);
        if (stored && removed > 0) {
            tx().pending.parts |= BookPart::Persons;
            tx().pending.rows.note(QStringLiteral("persons"), stored->personId);
        }
        return removed;
    });
}

QList<PersonWithBalance> AppDatabase::getAllPersonsWithBalance()
{
    RowCursor cursor =
        boundCursor(connection(), kPersonTotals + QStringLiteral(R"( ORDER BY "persons"."created_at" DESC)"),
                    kReceived, kReceived, kStatusActive, kStatusActive);
    RecordReader<Person> persons(cursor.statement());
    const int received = cursor.columnIndex("total_received");
    const int given = cursor.columnIndex("total_given");
    QList<PersonWithBalance> result;
    while (cursor.next())
        result.append(PersonWithBalance{persons.read(), sqlite3_column_double(cursor.statement(), received),
                                        sqlite3_column_double(cursor.statement(), given)});
    return result;
}

std::optional<PersonWithBalance> AppDatabase::getPersonWithBalance(qint64 personId)
{
    std::optional<Person> person = getPersonById(personId);
    if (!person)
        return std::nullopt;
    // The grouped query walks the person's part of the ledger index; this walks the same part, so the
    // same rows are added in the same order.
    SQLite::Statement sums =
        boundStatement(connection(),
                       QStringLiteral(R"(SELECT TOTAL(CASE WHEN "type" = ? THEN "amount" END),)"
                                      R"( TOTAL(CASE WHEN "type" = ? THEN NULL ELSE "amount" END))"
                                      R"( FROM "ledger_transactions")"
                                      R"( WHERE "person_id" = ? AND "status" = ?)"),
                       kReceived, kReceived, personId, kStatusActive);
    sums.executeStep();
    return PersonWithBalance{std::move(*person), sums.getColumn(0).getDouble(),
                             sums.getColumn(1).getDouble()};
}

LedgerSummary AppDatabase::getLedgerSummary()
{
    SQLite::Statement statement = boundStatement(
        connection(),
        QStringLiteral(
            R"(SELECT TOTAL(CASE WHEN "b" > 0 THEN "b" END), TOTAL(CASE WHEN "b" < 0 THEN -"b" END),)"
            R"( COUNT(*) FROM (SELECT "total_given" - "total_received" AS "b" FROM ()") +
            kPersonTotals + QStringLiteral("))"),
        kReceived, kReceived, kStatusActive, kStatusActive);
    statement.executeStep();
    return LedgerSummary{statement.getColumn(0).getDouble(), statement.getColumn(1).getDouble(),
                         statement.getColumn(2).getInt64()};
}

void AppDatabase::updateWalletBalanceForLedger(qint64 walletId, bool add, double amount)
{
    write([&] { addToWalletBalance(connection(), walletId, add ? amount : -amount); });
}
