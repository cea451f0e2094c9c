/*
 * Stores the income and expense entries, categories and wallets, and sums entry amounts. Listings
 * return active rows only, and most removals are soft deletes that set the status to deleted;
 * permanentlyDeleteTransaction removes the row. Wallets and categories share a helper that stores
 * display order and a check for duplicate active names. Wallet writes clear the default flag on
 * other active wallets when one is made default. Balances change through addToWalletBalance.
 */
#include "db/app_database.h"
#include "db/bounded_updates.h"
#include "db/companions.h"
#include "db/query_helpers.h"
#include "db/wallet_effects.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Sets each row's "order" to its index in the list, starting at 0. Rows not in the list keep their
// old value. The companion is chosen at compile time: WalletsCompanion for Wallet and
// CategoriesCompanion for any other R.
template <class R> void writeOrder(SQLite::Database &db, const QList<R> &rows)
{
    using Companion = std::conditional_t<std::is_same_v<R, Wallet>, WalletsCompanion, CategoriesCompanion>;
    for (qsizetype i = 0; i < rows.size(); ++i)
        updateWhere(db, Companion{.order = qint64(i)}, QStringLiteral(R"("id" = ?)"), rows[i].id);
}

// Only active rows count, so the name of a deleted row can be used again. excludeId is bound
// twice: when it is empty, "? IS NULL" holds and every row is checked. When it is set, that row is
// skipped, so editing a row does not clash with its own name.
bool nameExists(SQLite::Database &db, const char *table, const QString &name, std::optional<qint64> excludeId)
{
    SQLite::Statement statement =
        boundStatement(db,
                       QStringLiteral(R"(SELECT EXISTS (SELECT 1 FROM "%1" WHERE "name" = ? AND "status" = ?)"
                                      R"( AND (? IS NULL OR "id" <> ?)))")
                           .arg(QLatin1String(table)),
                       name, kStatusActive, excludeId, excludeId);
    statement.executeStep();
    return statement.getColumn(0).getInt() != 0;
}

const QString kAllEntries =
    QStringLiteral(R"(SELECT * FROM "transactions" WHERE "status" = ? ORDER BY "date" DESC)");

} // namespace

// ---- entries ------------------------------------------------------------------------------------

QList<Transaction> AppDatabase::getAllTransactions()
{
    return selectRecords<Transaction>(connection(), kAllEntries, kStatusActive);
}

void AppDatabase::readAllTransactions(const std::function<void(Transaction &&)> &take)
{
    readRecords<Transaction>(connection(), take, kAllEntries, kStatusActive);
}

// Includes deleted entries, unlike getAllTransactions.
QList<Transaction> AppDatabase::getAllTransactionsWithoutFilter()
{
    return selectRecords<Transaction>(connection(),
                                      QStringLiteral(R"(SELECT * FROM "transactions" ORDER BY "date" DESC)"));
}

// Position counts from 0 over active entries, newest first. Position 0 gives the newest date, and
// a position past the end gives nullopt. Dates are read as whole seconds.
std::optional<Timestamp> AppDatabase::getActiveTransactionDateAt(qint64 position)
{
    SQLite::Statement statement = boundStatement(
        connection(),
        QStringLiteral(
            R"(SELECT "date" FROM "transactions" WHERE "status" = ? ORDER BY "date" DESC LIMIT 1 OFFSET ?)"),
        kStatusActive, position);
    if (!statement.executeStep())
        return std::nullopt;
    return Timestamp::fromSecs(statement.getColumn(0).getInt64());
}

QList<Transaction> AppDatabase::getActiveTransactionsSince(Timestamp from)
{
    return selectRecords<Transaction>(
        connection(),
        QStringLiteral(
            R"(SELECT * FROM "transactions" WHERE "status" = ? AND "date" >= ? ORDER BY "date" DESC)"),
        kStatusActive, from);
}

// EXISTS yields 0 or 1, so the single step always produces a row.
bool AppDatabase::hasActiveTransactionsBefore(Timestamp before)
{
    SQLite::Statement statement = boundStatement(
        connection(),
        QStringLiteral(R"(SELECT EXISTS (SELECT 1 FROM "transactions" WHERE "status" = ? AND "date" < ?))"),
        kStatusActive, before);
    statement.executeStep();
    return statement.getColumn(0).getInt() != 0;
}

std::optional<Transaction> AppDatabase::getTransactionById(qint64 id)
{
    return selectRecord<Transaction>(connection(),
                                     QStringLiteral(R"(SELECT * FROM "transactions" WHERE "id" = ?)"), id);
}

qint64 AppDatabase::addTransaction(const TransactionsCompanion &entry)
{
    return write([&] { return insertInto(connection(), entry); });
}

qint64 AppDatabase::addTransactionAndGetId(const TransactionsCompanion &entry)
{
    // Same result as addTransaction.
    return addTransaction(entry);
}

bool AppDatabase::updateTransaction(const Transaction &entry)
{
    return write([&] { return replaceRow(connection(), entry); });
}

int AppDatabase::softDeleteTransaction(qint64 id)
{
    return write([&] {
        // Changes only the status; no wallet balance is touched.
        return updateWhere(connection(), TransactionsCompanion{.status = kStatusDeleted},
                           QStringLiteral(R"("id" = ?)"), id);
    });
}

int AppDatabase::permanentlyDeleteTransaction(qint64 id)
{
    return write([&] {
        return execBound(connection(), QStringLiteral(R"(DELETE FROM "transactions" WHERE "id" = ?)"), id);
    });
}

double AppDatabase::getTotalIncome()
{
    // TOTAL gives 0.0 when no rows match. The CASE without ELSE yields NULL for expense rows, and
    // TOTAL skips those.
    return selectDouble(connection(),
                        QStringLiteral(R"(SELECT TOTAL(CASE WHEN "is_income" <> 0 THEN "amount" END))"
                                       R"( FROM "transactions" WHERE "status" = ?)"),
                        kStatusActive);
}

double AppDatabase::getTotalExpense()
{
    return selectDouble(connection(),
                        QStringLiteral(R"(SELECT TOTAL(CASE WHEN "is_income" = 0 THEN "amount" END))"
                                       R"( FROM "transactions" WHERE "status" = ?)"),
                        kStatusActive);
}

double AppDatabase::getTotalBalance()
{
    // Income counts as positive and expense as negative. For example, income 100 and expense 40
    // give 60.
    return selectDouble(
        connection(),
        QStringLiteral(R"(SELECT TOTAL(CASE WHEN "is_income" <> 0 THEN "amount" ELSE -"amount" END))"
                       R"( FROM "transactions" WHERE "status" = ?)"),
        kStatusActive);
}

// ---- categories ---------------------------------------------------------------------------------

QList<Category> AppDatabase::getAllCategories()
{
    return selectRecords<Category>(
        connection(), QStringLiteral(R"(SELECT * FROM "categories" WHERE "status" = ? ORDER BY "order" ASC)"),
        kStatusActive);
}

std::optional<Category> AppDatabase::getCategoryById(qint64 id)
{
    return selectRecord<Category>(connection(),
                                  QStringLiteral(R"(SELECT * FROM "categories" WHERE "id" = ?)"), id);
}

qint64 AppDatabase::addCategory(const CategoriesCompanion &category)
{
    return write([&] { return insertInto(connection(), category); });
}

bool AppDatabase::updateCategory(const Category &category)
{
    return write([&] { return replaceRow(connection(), category); });
}

bool AppDatabase::categoryNameExists(const QString &name, std::optional<qint64> excludeId)
{
    return nameExists(connection(), "categories", name, excludeId);
}

void AppDatabase::updateCategoriesOrder(const QList<Category> &categories)
{
    transaction([&] { writeOrder(connection(), categories); });
}

int AppDatabase::softDeleteCategory(qint64 id)
{
    return write([&] {
        return updateWhere(connection(), CategoriesCompanion{.status = kStatusDeleted},
                           QStringLiteral(R"("id" = ?)"), id);
    });
}

// ---- wallets ------------------------------------------------------------------------------------

QList<Wallet> AppDatabase::getAllWallets()
{
    return selectRecords<Wallet>(
        connection(), QStringLiteral(R"(SELECT * FROM "wallets" WHERE "status" = ? ORDER BY "order" ASC)"),
        kStatusActive);
}

std::optional<Wallet> AppDatabase::getWalletById(qint64 id)
{
    return selectRecord<Wallet>(connection(), QStringLiteral(R"(SELECT * FROM "wallets" WHERE "id" = ?)"),
                                id);
}

std::optional<Wallet> AppDatabase::getDefaultWallet()
{
    // Our writes keep one default among the active wallets, but a file written elsewhere may hold
    // several; the choice must not depend on the order SQLite happens to return them in.
    return selectRecord<Wallet>(
        connection(),
        QStringLiteral(
            R"(SELECT * FROM "wallets" WHERE "is_default" = 1 AND "status" = ? ORDER BY "id" ASC LIMIT 1)"),
        kStatusActive);
}

qint64 AppDatabase::addWallet(const WalletsCompanion &wallet)
{
    return transaction([&] {
        SQLite::Database &db = connection();
        // Every active wallet loses its default flag before the insert, so the new wallet is left
        // as the only active default.
        if (wallet.isDefault.present() && wallet.isDefault.value())
            updateWhere(db, WalletsCompanion{.isDefault = false}, QStringLiteral(R"("status" = ?)"),
                        kStatusActive);
        WalletsCompanion row = wallet;
        // A caller-supplied id is kept; otherwise one is taken from WalletEffects::nextWalletId.
        if (!row.id.present())
            row.id = WalletEffects::nextWalletId();
        return insertInto(db, row);
    });
}

bool AppDatabase::updateWallet(const Wallet &wallet)
{
    return transaction([&] {
        SQLite::Database &db = connection();
        // Clears the flag on every other active wallet. The edited row itself is excluded, since
        // replaceRow writes it next.
        if (wallet.isDefault)
            updateWhere(db, WalletsCompanion{.isDefault = false},
                        QStringLiteral(R"("id" <> ? AND "status" = ?)"), wallet.id, kStatusActive);
        return replaceRow(db, wallet);
    });
}

bool AppDatabase::walletNameExists(const QString &name, std::optional<qint64> excludeId)
{
    return nameExists(connection(), "wallets", name, excludeId);
}

void AppDatabase::updateWalletsOrder(const QList<Wallet> &wallets)
{
    transaction([&] { writeOrder(connection(), wallets); });
}

int AppDatabase::softDeleteWallet(qint64 id)
{
    return write([&] {
        return updateWhere(connection(), WalletsCompanion{.status = kStatusDeleted},
                           QStringLiteral(R"("id" = ?)"), id);
    });
}

void AppDatabase::updateWalletBalance(qint64 walletId, bool isIncome, double amount)
{
    // A negative delta is passed for outgoing amounts: amount 25 with isIncome false adds -25.
    write([&] { addToWalletBalance(connection(), walletId, isIncome ? amount : -amount); });
}
