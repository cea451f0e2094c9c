#include "db/migrations.h"

#include "db/companions.h"
#include "db/timestamp.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <cstdio>
#include <exception>

namespace {

void printToStdout(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

MigrationLogSink &logSink()
{
    static MigrationLogSink sink = printToStdout;
    return sink;
}

void migrationLog(const QString &line)
{
    logSink()(line);
}

} // namespace

MigrationLogSink setMigrationLogSink(MigrationLogSink sink)
{
    MigrationLogSink previous = std::move(logSink());
    logSink() = sink ? std::move(sink) : MigrationLogSink(printToStdout);
    return previous;
}

void SchemaMigrator::create()
{
    // One transaction instead of one per table: a new file costs one sync, not sixteen, and a
    // creation cut short leaves no half-made schema behind.
    SQLite::Transaction transaction(m_db);
    for (const TableDef &table : schemaTables())
        m_db.exec(table.createStatement().toStdString());
    transaction.commit();
}

void SchemaMigrator::upgrade(int from, int to)
{
    const auto stage = [&](int bound) { return from < bound && bound <= to; };
    if (stage(2))
        addColumns("transactions", {"status"});
    if (stage(3)) {
        createTables({"categories"});
        addColumns("transactions", {"category_id"});
    }
    if (stage(4))
        createTables({"persons", "ledger_transactions"});
    if (stage(5)) {
        addColumns("persons", {"status"});
        addColumns("ledger_transactions", {"status"});
    }
    if (stage(6)) {
        createTables(
            {"parties", "products", "purchases", "purchase_items", "sales", "sale_items", "payment_history"});
    }
    // Files older than version 7 never received the wallets table nor the wallet column of the
    // entries; everything from then on reads and writes both.
    if (stage(7)) {
        createTables({"wallets"});
        addColumns("transactions", {"wallet_id"});
    }
    if (stage(8))
        addColumns("categories", {"status"});
    if (stage(9)) {
        createTables({"invoice_settings"});
        if (!hasRows("invoice_settings"))
            insertInvoiceSeedRow();
    }
    if (stage(10)) {
        addColumns("purchases", {"shipping_cost", "other_cost"});
        addColumns("sales", {"shipping_cost", "other_cost"});
    }
    if (stage(11))
        addColumns("ledger_transactions", {"wallet_id"});
    if (stage(12)) {
        addColumns("purchases", {"wallet_id"});
        addColumns("sales", {"wallet_id"});
    }
    if (stage(13)) {
        createTables({"app_settings"});
        if (!hasRows("app_settings"))
            insertSettingsSeedRow();
    }
    if (stage(14))
        createTables({"product_returns", "product_return_items"});
    if (stage(15))
        addColumns("persons", {"party_id"});
    if (stage(16)) {
        addColumns("invoice_settings", {"default_vat_rate"});
        safeCustomStatement();
    }
    if (stage(17)) {
        addColumns("purchases", {"linked_transaction_id", "linked_ledger_transaction_id"});
        addColumns("sales", {"linked_transaction_id", "linked_ledger_transaction_id"});
    }
    if (stage(18)) {
        addColumns("purchases", {"vat_amount"});
        addColumns("sales", {"vat_amount"});
    }
    if (stage(19)) {
        addColumns("invoice_settings",
                   {"purchase_invoice_prefix", "purchase_invoice_next_number", "sale_invoice_prefix",
                    "sale_invoice_next_number", "return_invoice_prefix", "return_invoice_next_number"});
    }
}

void SchemaMigrator::beforeOpen()
{
    m_db.exec("PRAGMA journal_mode=WAL");
    m_db.exec("PRAGMA foreign_keys=ON");
}

void SchemaMigrator::safeCreateTable(const TableDef &table)
{
    try {
        m_db.exec(table.createStatement().toStdString());
    } catch (const std::exception &) {
        migrationLog(QStringLiteral("[Migration] Table \"%1\" already exists, skipping.").arg(table.name));
    }
}

void SchemaMigrator::safeAddColumn(const TableDef &table, const ColumnDef &column)
{
    const QString sql = QLatin1String("ALTER TABLE ") + quotedIdentifier(table.name) +
                        QLatin1String(" ADD COLUMN ") + column.clause() + QLatin1Char(';');
    try {
        m_db.exec(sql.toStdString());
    } catch (const std::exception &) {
        migrationLog(QStringLiteral("[Migration] Column \"%1\" already exists in \"%2\", skipping.")
                         .arg(column.name, table.name));
    }
}

void SchemaMigrator::safeCustomStatement()
{
    try {
        m_db.exec("UPDATE invoice_settings SET default_vat_rate = default_tax_rate");
    } catch (const std::exception &e) {
        migrationLog(QLatin1String("[Migration] Custom statement skipped: ") + QString::fromUtf8(e.what()));
    }
}

void SchemaMigrator::addColumns(const QString &table, const QStringList &columns)
{
    const TableDef &def = schemaTable(table);
    for (const QString &column : columns)
        safeAddColumn(def, def.column(column));
}

void SchemaMigrator::createTables(const QStringList &tables)
{
    for (const QString &table : tables)
        safeCreateTable(schemaTable(table));
}

bool SchemaMigrator::hasRows(const QString &table)
{
    SQLite::Statement query(m_db, ("SELECT * FROM " + quotedIdentifier(table)).toStdString());
    return query.executeStep();
}

void SchemaMigrator::insertInvoiceSeedRow()
{
    const Timestamp now = Timestamp::now();
    insertInto(m_db, InvoiceSettingsCompanion{.companyName = QStringLiteral("My Business"),
                                              .companySubtitle = QStringLiteral("Business Management System"),
                                              .currency = QStringLiteral("Tk"),
                                              .defaultVatRate = 0.0,
                                              .createdAt = now,
                                              .updatedAt = now});
}

void SchemaMigrator::insertSettingsSeedRow()
{
    const Timestamp now = Timestamp::now();
    insertInto(m_db,
               AppSettingsCompanion{
                   .autoOfflineBackup = false, .autoOnlineBackup = true, .createdAt = now, .updatedAt = now});
}
