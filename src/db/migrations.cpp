/*
 * Builds a new book's schema in one transaction, or upgrades an older one version by version,
 * where a failed CREATE, ALTER or data step only logs a line and the upgrade goes on. upgrade
 * walks every version from `from` + 1 through `to`. For each one it creates the tables that
 * version brought, adds the columns whose addedIn equals it, then runs its seed or data step. Log
 * lines go through one process-wide sink that tests can replace.
 */
#include "db/migrations.h"

#include "db/companions.h"
#include "db/timestamp.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <cstdio>
#include <exception>

namespace {

void printToStdout(const QString &line)
{
    // Flushing after each line makes it appear at once, even when standard output is buffered by a
    // pipe.
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

MigrationLogSink &logSink()
{
    // A function-local static is built on first use, so the sink exists before any migration logs,
    // whatever the order of static initialization.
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
    // The replaced sink is moved out first, so the caller can hand it back later to reinstall it.
    MigrationLogSink previous = std::move(logSink());
    // An empty std::function would throw bad_function_call when called, so an empty sink falls
    // back to the printer.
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

namespace {

// The tables each version brought. An older file gets them made whole, with the columns of today.
QStringList tablesCreatedIn(int version)
{
    // Versions not listed here brought no tables: version 5 yields an empty list, and createTables
    // then does nothing.
    switch (version) {
    case 3:
        return {"categories"};
    case 4:
        return {"persons", "ledger_transactions"};
    case 6:
        return {"parties", "products",   "purchases",      "purchase_items",
                "sales",   "sale_items", "payment_history"};
    // Files older than version 7 never received the wallets table nor the wallet column of the
    // entries; everything from then on reads and writes both.
    case 7:
        return {"wallets"};
    case 9:
        return {"invoice_settings"};
    case 13:
        return {"app_settings"};
    case 14:
        return {"product_returns", "product_return_items"};
    default:
        return {};
    }
}

} // namespace

void SchemaMigrator::upgrade(int from, int to)
{
    // For from = 12 and to = 14, this runs 13 (app_settings, the columns added in 13, the seed
    // row) and then 14 (the two return tables and the columns added in 14).
    for (int version = from + 1; version <= to; ++version) {
        createTables(tablesCreatedIn(version));
        addColumnsAddedIn(version);
        // Seeding only an empty table keeps a rerun of an interrupted upgrade from inserting a
        // second settings row.
        if (version == 9 && !hasRows("invoice_settings"))
            insertInvoiceSeedRow();
        if (version == 13 && !hasRows("app_settings"))
            insertSettingsSeedRow();
        if (version == 16)
            safeCustomStatement();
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

// Every column whose declaration says this version added it, table by table in creation order.
void SchemaMigrator::addColumnsAddedIn(int version)
{
    // Walking schemaTables() and then each table's column list adds the columns in their declared
    // order.
    for (const TableDef &table : schemaTables()) {
        for (const ColumnDef &column : table.columns) {
            if (column.addedIn == version)
                safeAddColumn(table, column);
        }
    }
}

void SchemaMigrator::createTables(const QStringList &tables)
{
    for (const QString &table : tables)
        safeCreateTable(schemaTable(table));
}

bool SchemaMigrator::hasRows(const QString &table)
{
    // One step is enough: the first row, if there is one, answers whether the table has rows.
    SQLite::Statement query(m_db, ("SELECT * FROM " + quotedIdentifier(table)).toStdString());
    return query.executeStep();
}

void SchemaMigrator::insertInvoiceSeedRow()
{
    // One reading of the clock gives the created and updated times the same value.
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
