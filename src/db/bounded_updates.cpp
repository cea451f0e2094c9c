/*
 * Adds a delta to one numeric column of one row and refuses any sum that would not be a finite
 * double. The bound is checked inside the UPDATE itself, so the test and the write are one
 * statement. When that statement reports no changed row, a second query tells a missing row, which
 * is left alone silently, from a refused sum.
 */
#include "db/bounded_updates.h"

#include "db/query_helpers.h"

namespace {

// The largest finite double: a sum beyond it has overflowed to infinity (NaN fails every comparison).
const double kLargestFinite = std::numeric_limits<double>::max();

void addBounded(SQLite::Database &db, const char *table, const char *column, qint64 id, double delta,
                const QString &refusal)
{
    const QString sql =
        QStringLiteral(R"(UPDATE "%1" SET "%2" = "%2" + ? WHERE "id" = ? AND abs("%2" + ?) <= ?)")
            .arg(QLatin1String(table), QLatin1String(column));
    // Example: a balance of 1.7e308 plus a delta of 1e308 gives infinity, so abs fails the bound
    // and no row changes. The row still exists, so the refusal is thrown.
    if (std::isfinite(delta) && execBound(db, sql, delta, id, delta, kLargestFinite) == 1)
        return;
    const QString exists = QStringLiteral(R"(SELECT 1 FROM "%1" WHERE "id" = ?)").arg(QLatin1String(table));
    if (boundStatement(db, exists, id).executeStep())
        throw NonFiniteResultException(refusal);
}

} // namespace

void addToWalletBalance(SQLite::Database &db, qint64 walletId, double delta)
{
    addBounded(
        db, "wallets", "balance", walletId, delta,
        QStringLiteral("This would make the wallet's balance too large to keep; nothing was changed."));
}

void addToProductStock(SQLite::Database &db, qint64 productId, double delta)
{
    addBounded(db, "products", "current_stock", productId, delta,
               QStringLiteral("This would make the product's stock too large to keep; nothing was changed."));
}
