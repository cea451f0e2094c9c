#include "db/entry_owners.h"

#include "db/app_database.h"
#include "db/query_helpers.h"

namespace {

std::optional<QString> firstNumber(SQLite::Database &db, const QString &sql, qint64 entryId)
{
    SQLite::Statement statement = boundStatement(db, sql, kStatusActive, entryId);
    if (!statement.executeStep())
        return std::nullopt;
    return QString::fromUtf8(statement.getColumn(0).getText());
}

std::optional<OwningDocument> linkingDocument(SQLite::Database &db, const char *linkColumn, qint64 entryId)
{
    const QString sql = QStringLiteral("SELECT invoice_number FROM %1 WHERE status = ? AND %2 = ? "
                                       "ORDER BY id LIMIT 1");
    if (auto number = firstNumber(db, sql.arg(QStringLiteral("sales"), QLatin1String(linkColumn)), entryId))
        return OwningDocument{OwningDocument::Kind::Sale, *number};
    if (auto number =
            firstNumber(db, sql.arg(QStringLiteral("purchases"), QLatin1String(linkColumn)), entryId))
        return OwningDocument{OwningDocument::Kind::Purchase, *number};
    return std::nullopt;
}

} // namespace

QString OwningDocument::kindName() const
{
    switch (kind) {
    case Kind::Sale:
        return QStringLiteral("sale");
    case Kind::Purchase:
        return QStringLiteral("purchase");
    case Kind::Return:
        return QStringLiteral("return");
    }
    return QString();
}

namespace EntryOwners {

std::optional<OwningDocument> ofEntry(const Transaction &entry)
{
    SQLite::Database &db = AppDatabase::instance().connection();
    if (auto document = linkingDocument(db, "linked_transaction_id", entry.id))
        return document;
    if (!entry.title)
        return std::nullopt;
    // A return does not store its entry's id; its entry is known by title, refund and date.
    SQLite::Statement statement = boundStatement(
        db,
        QStringLiteral("SELECT return_number FROM product_returns WHERE status = ? AND refund_amount = ? "
                       "AND return_date = ? AND "
                       "((return_type = 'sale_return' AND 'Sale Return: ' || return_number = ?) OR "
                       "(return_type = 'purchase_return' AND 'Purchase Return: ' || return_number = ?)) "
                       "ORDER BY id LIMIT 1"),
        kStatusActive, entry.amount, entry.date, *entry.title, *entry.title);
    if (!statement.executeStep())
        return std::nullopt;
    return OwningDocument{OwningDocument::Kind::Return, QString::fromUtf8(statement.getColumn(0).getText())};
}

std::optional<OwningDocument> ofLedgerEntry(qint64 ledgerEntryId)
{
    return linkingDocument(AppDatabase::instance().connection(), "linked_ledger_transaction_id",
                           ledgerEntryId);
}

} // namespace EntryOwners
