#include "db/trash_rows.h"

#include "db/query_helpers.h"

namespace TrashRows {

namespace {

template <class R> QList<R> deletedRows(AppDatabase &db)
{
    return selectRecords<R>(
        db.connection(),
        QStringLiteral("SELECT * FROM \"%1\" WHERE status = ?").arg(QLatin1String(R::tableName)),
        kStatusDeleted);
}

} // namespace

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

int permanentlyDeleteSale(AppDatabase &db, qint64 id)
{
    return execBound(db.connection(), QStringLiteral("DELETE FROM sales WHERE id = ? AND status = ?"), id,
                     kStatusDeleted);
}

} // namespace TrashRows
