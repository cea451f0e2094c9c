#include "core/ports.h"
#include "db/app_database.h"
#include "db/query_helpers.h"

#include <optional>

namespace {

// The two columns of one kind of document number in the invoice-settings row, and the prefix used
// while there is no such row. Sale returns and purchase returns share the return pair.
struct NumberColumns
{
    const char *prefix;
    const char *counter;
    // The prefix of the preview while there is no settings row.
    const char *fallbackPrefix;
};

constexpr NumberColumns kSaleNumber{"sale_invoice_prefix", "sale_invoice_next_number", "S-"};
constexpr NumberColumns kPurchaseNumber{"purchase_invoice_prefix", "purchase_invoice_next_number", "P-"};
constexpr NumberColumns kReturnNumber{"return_invoice_prefix", "return_invoice_next_number", "R-"};

QString formatNumber(const QString &prefix, qint64 counter)
{
    return prefix + QString::number(counter).rightJustified(2, QLatin1Char('0'));
}

QString previewNumber(SQLite::Database &db, const NumberColumns &columns)
{
    // The settings row is the first row a plain select returns.
    SQLite::Statement statement =
        boundStatement(db, QStringLiteral("SELECT %1, %2 FROM invoice_settings LIMIT 1")
                               .arg(QLatin1String(columns.prefix), QLatin1String(columns.counter)));
    if (!statement.executeStep())
        return formatNumber(QLatin1String(columns.fallbackPrefix), 1);
    return formatNumber(QString::fromUtf8(statement.getColumn(0).getText()),
                        statement.getColumn(1).getInt64());
}

// The number the settings row hands out, advancing its counter; nullopt when there is no row.
std::optional<QString> takeNumber(SQLite::Database &db, const NumberColumns &columns)
{
    const QDateTime now = Ports::clock().now();
    // Reading the counter and advancing it is one statement, so two takes can never hand out the
    // same number.
    SQLite::Statement statement = boundStatement(
        db,
        QStringLiteral("UPDATE invoice_settings SET %2 = %2 + 1, updated_at = ?"
                       " WHERE id = (SELECT id FROM invoice_settings LIMIT 1) RETURNING %1, %2 - 1")
            .arg(QLatin1String(columns.prefix), QLatin1String(columns.counter)),
        Timestamp::fromDateTime(now));
    if (!statement.executeStep())
        return std::nullopt;
    const QString number =
        formatNumber(QString::fromUtf8(statement.getColumn(0).getText()), statement.getColumn(1).getInt64());
    // Runs the statement to its end so that the change is complete before the number is handed out.
    while (statement.executeStep()) {
    }
    return number;
}

// `take` is the single-statement take as the query layer writes it. Without a settings row the
// default row is made first, as the invoice view and the invoice settings would make it: the entry
// screens showed the preview ("S-01" while there is no row), and the document must get that number.
template <class Take> QString takeWithSettings(AppDatabase &db, const NumberColumns &columns, Take take)
{
    if (std::optional<QString> number = take())
        return *number;
    return db.transaction([&] {
        db.createDefaultInvoiceSettingsIfNeeded();
        return takeNumber(db.connection(), columns).value();
    });
}

} // namespace

QString AppDatabase::getNextSaleInvoiceNumber()
{
    return previewNumber(connection(), kSaleNumber);
}

QString AppDatabase::getNextPurchaseInvoiceNumber()
{
    return previewNumber(connection(), kPurchaseNumber);
}

QString AppDatabase::getNextReturnInvoiceNumber()
{
    return previewNumber(connection(), kReturnNumber);
}

QString AppDatabase::generateAndIncrementSaleInvoiceNumber()
{
    return takeWithSettings(*this, kSaleNumber,
                            [&] { return write([&] { return takeNumber(connection(), kSaleNumber); }); });
}

QString AppDatabase::generateAndIncrementPurchaseInvoiceNumber()
{
    return takeWithSettings(*this, kPurchaseNumber,
                            [&] { return write([&] { return takeNumber(connection(), kPurchaseNumber); }); });
}

QString AppDatabase::generateAndIncrementReturnInvoiceNumber()
{
    return takeWithSettings(*this, kReturnNumber,
                            [&] { return write([&] { return takeNumber(connection(), kReturnNumber); }); });
}
