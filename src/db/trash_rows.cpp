/*
 * Lists the rows in the deleted status of the trash's tables and removes a trashed purchase or
 * sale for good. One template reads the rows for any record type, taking the table name from
 * R::tableName. deletedAmong re-reads chosen rows after a write, one query per id. The two
 * removals delete only rows still in the trash.
 */
#include "db/trash_rows.h"

#include "db/query_helpers.h"

namespace TrashRows {

namespace {

// The table name is spliced into the SQL text and the status stays a bound value. The statement
// has no ORDER BY, so rows come in whatever order SQLite returns them.
template <class R> QList<R> deletedRows(AppDatabase &db)
{
    return selectRecords<R>(
        db.connection(),
        QStringLiteral("SELECT * FROM \"%1\" WHERE status = ?").arg(QLatin1String(R::tableName)),
        kStatusDeleted);
}

} // namespace

// An id that names no row, or a row that is not deleted, adds nothing, so the list can be shorter
// than `ids`. An empty set runs no query and answers an empty list.
template <class R> QList<R> deletedAmong(AppDatabase &db, const QSet<qint64> &ids)
{
    QList<R> rows;
    const QString sql =
        QStringLiteral("SELECT * FROM \"%1\" WHERE id = ? AND status = ?").arg(QLatin1String(R::tableName));
    for (const qint64 id : ids)
        if (std::optional<R> row = selectRecord<R>(db.connection(), sql, id, kStatusDeleted))
            rows.append(std::move(*row));
    return rows;
}

// The template is defined only in this file, so only the eight record types instantiated here
// link; any other type fails at link time.
template QList<Transaction> deletedAmong(AppDatabase &, const QSet<qint64> &);
template QList<Category> deletedAmong(AppDatabase &, const QSet<qint64> &);
template QList<Person> deletedAmong(AppDatabase &, const QSet<qint64> &);
template QList<LedgerTransaction> deletedAmong(AppDatabase &, const QSet<qint64> &);
template QList<Party> deletedAmong(AppDatabase &, const QSet<qint64> &);
template QList<Product> deletedAmong(AppDatabase &, const QSet<qint64> &);
template QList<Purchase> deletedAmong(AppDatabase &, const QSet<qint64> &);
template QList<Sale> deletedAmong(AppDatabase &, const QSet<qint64> &);

QList<Category> deletedCategories(AppDatabase &db)
{
    return deletedRows<Category>(db);
}

QList<Person> deletedPersons(AppDatabase &db)
{
    return deletedRows<Person>(db);
}

QList<LedgerTransaction> deletedLedgerTransactions(AppDatabase &db)
{
    return deletedRows<LedgerTransaction>(db);
}

QList<Party> deletedParties(AppDatabase &db)
{
    return deletedRows<Party>(db);
}

QList<Product> deletedProducts(AppDatabase &db)
{
    return deletedRows<Product>(db);
}

int permanentlyDeletePurchase(AppDatabase &db, qint64 id)
{
    // Only a document in the trash: a live one still carries stock and money effects.
    return execBound(db.connection(), QStringLiteral("DELETE FROM purchases WHERE id = ? AND status = ?"), id,
                     kStatusDeleted);
}

// Same status guard as the purchase: a live sale's id deletes nothing and answers 0.
int permanentlyDeleteSale(AppDatabase &db, qint64 id)
{
    return execBound(db.connection(), QStringLiteral("DELETE FROM sales WHERE id = ? AND status = ?"), id,
                     kStatusDeleted);
}

} // namespace TrashRows
