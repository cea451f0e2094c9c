#pragma once

#include "db/app_database.h"
#include "db/migrations.h"
#include "db/schema.h"
#include "support/database_fixture.h"

#include <QStringList>
#include <SQLiteCpp/SQLiteCpp.h>
#include <exception>
#include <map>
#include <sqlite3.h>
#include <string>
#include <utility>

// What each upgrade stage brought into the file, written out here independently of the migration
// code, so that an older file can be rebuilt as it stood at any version.
namespace migration_history {

// table -> the stage that creates it; tables without an entry were there from the start.
inline const std::map<QString, int> &tableCreatedAt()
{
    static const std::map<QString, int> stages = {{"categories", 3},
                                                  {"persons", 4},
                                                  {"ledger_transactions", 4},
                                                  {"parties", 6},
                                                  {"products", 6},
                                                  {"purchases", 6},
                                                  {"purchase_items", 6},
                                                  {"sales", 6},
                                                  {"sale_items", 6},
                                                  {"payment_history", 6},
                                                  {"wallets", 7},
                                                  {"invoice_settings", 9},
                                                  {"app_settings", 13},
                                                  {"product_returns", 14},
                                                  {"product_return_items", 14}};
    return stages;
}

// (table, column) -> the stage that adds the column.
inline const std::map<std::pair<QString, QString>, int> &columnAddedAt()
{
    static const std::map<std::pair<QString, QString>, int> stages = {
        {{"transactions", "status"}, 2},
        {{"transactions", "category_id"}, 3},
        {{"persons", "status"}, 5},
        {{"ledger_transactions", "status"}, 5},
        {{"transactions", "wallet_id"}, 7},
        {{"categories", "status"}, 8},
        {{"purchases", "shipping_cost"}, 10},
        {{"purchases", "other_cost"}, 10},
        {{"sales", "shipping_cost"}, 10},
        {{"sales", "other_cost"}, 10},
        {{"ledger_transactions", "wallet_id"}, 11},
        {{"purchases", "wallet_id"}, 12},
        {{"sales", "wallet_id"}, 12},
        {{"persons", "party_id"}, 15},
        {{"invoice_settings", "default_vat_rate"}, 16},
        {{"purchases", "linked_transaction_id"}, 17},
        {{"purchases", "linked_ledger_transaction_id"}, 17},
        {{"sales", "linked_transaction_id"}, 17},
        {{"sales", "linked_ledger_transaction_id"}, 17},
        {{"purchases", "vat_amount"}, 18},
        {{"sales", "vat_amount"}, 18},
        {{"invoice_settings", "purchase_invoice_prefix"}, 19},
        {{"invoice_settings", "purchase_invoice_next_number"}, 19},
        {{"invoice_settings", "sale_invoice_prefix"}, 19},
        {{"invoice_settings", "sale_invoice_next_number"}, 19},
        {{"invoice_settings", "return_invoice_prefix"}, 19},
        {{"invoice_settings", "return_invoice_next_number"}, 19}};
    return stages;
}

inline bool tableExistsAt(const QString &table, int version)
{
    const auto it = tableCreatedAt().find(table);
    return it == tableCreatedAt().end() || it->second <= version;
}

inline bool columnExistsAt(const QString &table, const QString &column, int version)
{
    const auto it = columnAddedAt().find({table, column});
    return it == columnAddedAt().end() || it->second <= version;
}

// The columns a table had at the given version, in the order they stood in the file.
inline QStringList columnsAt(const QString &table, int version)
{
    QStringList columns;
    for (const ColumnDef &c : schemaTable(table).columns) {
        if (columnExistsAt(table, c.name, version))
            columns << c.name;
    }
    return columns;
}

} // namespace migration_history

// What the first statement on `db` fails with; empty when the file opens.
inline std::string errorOf(AppDatabase &db)
{
    try {
        db.connection();
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

// A test that writes an older file into the temporary documents folder before the first statement,
// and collects the console lines that the opening prints.
class MigrationTest : public DatabaseTest
{
protected:
    MigrationTest()
        : m_previousSink(setMigrationLogSink([this](const QString &line) { consoleLines << line; }))
    {
    }
    ~MigrationTest() override
    {
        // Close before the trace target and the sink's captured members go away.
        AppDatabase::resetForTesting();
        setMigrationLogSink(m_previousSink);
    }

    QString filePath() const { return documents.filePath("income_expense.sqlite"); }

    // Writes the file as it stood at `version`: every table of that version, each with only the
    // columns it had then. Returns the open raw connection for seeding rows; close it before the
    // first statement of the database object.
    std::unique_ptr<SQLite::Database> writeFileAtVersion(int version, const QStringList &leaveOut = {})
    {
        auto file = std::make_unique<SQLite::Database>(filePath().toStdString(),
                                                       SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        SQLite::Transaction transaction(*file);
        for (const TableDef &table : schemaTables()) {
            if (!migration_history::tableExistsAt(table.name, version) || leaveOut.contains(table.name))
                continue;
            QStringList clauses;
            for (const ColumnDef &c : table.columns) {
                if (migration_history::columnExistsAt(table.name, c.name, version))
                    clauses << c.clause();
            }
            file->exec(("CREATE TABLE " + quotedIdentifier(table.name) + " (" + clauses.join(", ") + ")")
                           .toStdString());
        }
        file->exec("PRAGMA user_version = " + std::to_string(version));
        transaction.commit();
        return file;
    }

    // Opens the database and answers every statement that the opening ran, in order.
    QStringList openTraced()
    {
        QStringList statements;
        AppDatabase::setOpenObserverForTesting([&statements](SQLite::Database &c) {
            sqlite3_trace_v2(
                c.getHandle(), SQLITE_TRACE_STMT,
                [](unsigned, void *context, void *, void *sql) {
                    static_cast<QStringList *>(context)->append(
                        QString::fromUtf8(static_cast<const char *>(sql)));
                    return 0;
                },
                &statements);
        });
        SQLite::Database &c = db.connection();
        sqlite3_trace_v2(c.getHandle(), 0, nullptr, nullptr);
        AppDatabase::setOpenObserverForTesting(nullptr);
        return withoutIndexStep(statements);
    }

    QStringList columnsOf(const QString &table)
    {
        SQLite::Statement info(db.connection(),
                               ("PRAGMA table_info(" + quotedIdentifier(table) + ")").toStdString());
        QStringList names;
        while (info.executeStep())
            names << QString::fromStdString(info.getColumn("name").getString());
        return names;
    }

    // The opening ends with one transaction of index creations and the page-cache settings (speed
    // only, no table changes); the statements before them are those of the file format's opening.
    static QStringList withoutIndexStep(QStringList statements)
    {
        while (!statements.isEmpty() && (statements.last().startsWith("PRAGMA cache_size") ||
                                         statements.last().startsWith("PRAGMA mmap_size")))
            statements.removeLast();
        const qsizetype begin = statements.lastIndexOf("BEGIN");
        if (begin < 0 || statements.last() != "COMMIT")
            return statements;
        for (qsizetype i = begin + 1; i < statements.size() - 1; ++i) {
            if (!statements[i].startsWith("CREATE INDEX IF NOT EXISTS "))
                return statements;
        }
        return statements.mid(0, begin);
    }

    // Every table and column of the current schema is in the file, whatever order the upgrade left
    // the columns in.
    void expectCompleteSchema()
    {
        for (const TableDef &table : schemaTables()) {
            QStringList actual = columnsOf(table.name);
            QStringList expected = table.columnNames();
            actual.sort();
            expected.sort();
            EXPECT_EQ(actual.join(", ").toStdString(), expected.join(", ").toStdString())
                << table.name.toStdString();
        }
    }

    int userVersionOnDisk()
    {
        SQLite::Database file(filePath().toStdString(), SQLite::OPEN_READONLY);
        return file.execAndGet("PRAGMA user_version").getInt();
    }

    QStringList consoleLines;

private:
    MigrationLogSink m_previousSink;
};
