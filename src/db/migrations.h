#pragma once

// Creation of a new file and the step-by-step upgrade of an older one to the current schema
// version. The upgrade is additive and tolerant: a statement that fails prints one console line
// and the upgrade goes on, so an interrupted upgrade can simply run again.

#include "db/schema.h"

#include <QString>
#include <functional>

namespace SQLite {
class Database;
}

// Receives every console line of the migration. The default prints the line to standard output;
// tests install their own sink to see exactly which lines an upgrade printed.
using MigrationLogSink = std::function<void(const QString &line)>;
// Installs a sink; an empty function restores the default. Returns the sink it replaced.
MigrationLogSink setMigrationLogSink(MigrationLogSink sink);

class SchemaMigrator
{
public:
    explicit SchemaMigrator(SQLite::Database &db) : m_db(db) {}

    // Creates the sixteen tables of a new file; not tolerant, a failure ends the opening.
    void create();
    // Runs the stage of every version above the stored one, in ascending order: the tables that
    // version brought, then the columns it added, then its own steps.
    void upgrade(int from, int to);
    // Runs on every open, after the creation or upgrade.
    void beforeOpen();

private:
    void safeCreateTable(const TableDef &table);
    void safeAddColumn(const TableDef &table, const ColumnDef &column);
    void safeCustomStatement();
    void addColumnsAddedIn(int version);
    void createTables(const QStringList &tables);
    bool hasRows(const QString &table);
    void insertInvoiceSeedRow();
    void insertSettingsSeedRow();

    SQLite::Database &m_db;
};
