#include "db/entry_owners.h"

#include "db/app_database.h"
#include "db/query_helpers.h"

namespace {

// What a sale or a purchase writes as its mirrors, and where it keeps what they copy.
struct DocumentTable
{
    OwningDocument::Kind kind;
    const char *table;
    const char *dateColumn;
    const char *entryTitle;
    bool entryIsIncome;
    const char *dueDescription;
    const char *dueType;
};

const DocumentTable kDocumentTables[] = {
    {OwningDocument::Kind::Sale, "sales", "sale_date", "Sale: ", true, "Sale Due: ", "given"},
    {OwningDocument::Kind::Purchase, "purchases", "purchase_date", "Purchase: ", false,
     "Purchase Due: ", "received"},
};

// The id of the document row `d`'s own book entry, or NULL; its title prefix and income flag are bound
// to the parameters `first` and `first` + 1.
QString ownEntry(const DocumentTable &t, int first)
{
    return QStringLiteral("(SELECT e.id FROM transactions e WHERE e.id = d.linked_transaction_id"
                          " AND e.title = ?%1 || d.invoice_number AND e.is_income = ?%2"
                          " AND e.amount = d.paid_amount AND e.date = d.%3 AND e.wallet_id IS d.wallet_id)")
        .arg(first)
        .arg(first + 1)
        .arg(QLatin1String(t.dateColumn));
}

// The id of the document row `d`'s own ledger entry, or NULL; its description prefix and type are
// bound to the parameters `first` and `first` + 1.
QString ownDue(const DocumentTable &t, int first)
{
    return QStringLiteral(
               "(SELECT l.id FROM ledger_transactions l WHERE l.id = d.linked_ledger_transaction_id"
               " AND l.description = ?%1 || d.invoice_number AND l.type = ?%2"
               " AND l.amount = d.due_amount AND l.date = d.%3)")
        .arg(first)
        .arg(first + 1)
        .arg(QLatin1String(t.dateColumn));
}

std::optional<qint64> optionalId(const SQLite::Column &column)
{
    if (column.isNull())
        return std::nullopt;
    return column.getInt64();
}

// The first active document of the table whose link column names the row and whose own mirror that
// row is.
std::optional<OwningDocument> linkingDocument(SQLite::Database &db, const DocumentTable &t, bool ledger,
                                              qint64 rowId)
{
    const QString sql = QStringLiteral("SELECT d.invoice_number FROM %1 d WHERE d.status = ?1 AND d.%2 = ?2"
                                       " AND %3 IS NOT NULL ORDER BY d.id LIMIT 1")
                            .arg(QLatin1String(t.table),
                                 ledger ? QStringLiteral("linked_ledger_transaction_id")
                                        : QStringLiteral("linked_transaction_id"),
                                 ledger ? ownDue(t, 3) : ownEntry(t, 3));
    SQLite::Statement statement =
        ledger ? boundStatement(db, sql, kStatusActive, rowId, t.dueDescription, t.dueType)
               : boundStatement(db, sql, kStatusActive, rowId, t.entryTitle, t.entryIsIncome);
    if (!statement.executeStep())
        return std::nullopt;
    return OwningDocument{t.kind, QString::fromUtf8(statement.getColumn(0).getText())};
}

std::optional<OwningDocument> linkingDocument(SQLite::Database &db, bool ledger, qint64 rowId)
{
    for (const DocumentTable &t : kDocumentTables)
        if (auto document = linkingDocument(db, t, ledger, rowId))
            return document;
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

DocumentMirrors mirrorsOf(AppDatabase &db, OwningDocument::Kind kind, qint64 documentId)
{
    for (const DocumentTable &t : kDocumentTables) {
        if (t.kind != kind)
            continue;
        SQLite::Statement statement =
            boundStatement(db.connection(),
                           QStringLiteral("SELECT %1, %2 FROM %3 d WHERE d.id = ?1")
                               .arg(ownEntry(t, 2), ownDue(t, 4), QLatin1String(t.table)),
                           documentId, t.entryTitle, t.entryIsIncome, t.dueDescription, t.dueType);
        if (!statement.executeStep())
            return {};
        return {optionalId(statement.getColumn(0)), optionalId(statement.getColumn(1))};
    }
    return {};
}

std::optional<OwningDocument> ofEntry(const Transaction &entry)
{
    SQLite::Database &db = AppDatabase::instance().connection();
    if (auto document = linkingDocument(db, false, entry.id))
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
    return linkingDocument(AppDatabase::instance().connection(), true, ledgerEntryId);
}

} // namespace EntryOwners
