#include "db/schema.h"
#include "support/database_fixture.h"

#include <QFileInfo>
#include <SQLiteCpp/SQLiteCpp.h>

namespace {

QString text(SQLite::Statement &query, int column)
{
    return QString::fromStdString(query.getColumn(column).getString());
}

} // namespace

class SchemaFreshFile : public DatabaseTest
{
};

TEST_F(SchemaFreshFile, FirstStatementCreatesTheFileWithSixteenTablesInCreationOrder)
{
    EXPECT_FALSE(QFileInfo::exists(documents.filePath("income_expense.sqlite")));
    SQLite::Database &c = db.connection();
    EXPECT_TRUE(QFileInfo::exists(documents.filePath("income_expense.sqlite")));

    SQLite::Statement tables(
        c, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
           "ORDER BY rowid");
    QStringList names;
    for (const TableDef &expected : schemaTables()) {
        ASSERT_TRUE(tables.executeStep()) << expected.name.toStdString();
        names << text(tables, 0);
        EXPECT_EQ(text(tables, 0), expected.name);
        EXPECT_EQ(text(tables, 1), expected.storedSql());
    }
    EXPECT_FALSE(tables.executeStep());
    EXPECT_EQ(names, (QStringList{"transactions", "categories", "wallets", "parties", "persons",
                                  "ledger_transactions", "products", "purchases", "purchase_items", "sales",
                                  "sale_items", "payment_history", "invoice_settings", "app_settings",
                                  "product_returns", "product_return_items"}));

    // Besides the tables the file holds only indexes for speed: no trigger, no view.
    SQLite::Statement others(c, "SELECT type, name, sql FROM sqlite_master WHERE type <> 'table'");
    while (others.executeStep()) {
        EXPECT_EQ(text(others, 0), "index");
        EXPECT_TRUE(text(others, 1).startsWith("idx_")) << text(others, 1).toStdString();
        EXPECT_TRUE(text(others, 2).startsWith("CREATE INDEX ")) << text(others, 2).toStdString();
    }
}

TEST_F(SchemaFreshFile, VersionJournalAndForeignKeysAreSetAndNoTableHoldsRows)
{
    SQLite::Database &c = db.connection();
    EXPECT_EQ(c.execAndGet("PRAGMA user_version").getInt(), 19);
    EXPECT_EQ(c.execAndGet("PRAGMA journal_mode").getString(), "wal");
    EXPECT_EQ(c.execAndGet("PRAGMA foreign_keys").getInt(), 1);
    for (const TableDef &table : schemaTables()) {
        EXPECT_EQ(
            c.execAndGet(("SELECT COUNT(*) FROM " + quotedIdentifier(table.name)).toStdString()).getInt(), 0)
            << table.name.toStdString();
    }
}

// The texts below are written out by hand, so that a slip in the clause builder cannot hide
// behind itself.
TEST(SchemaText, CreationStatementsReadExactlyAsTheFileFormatFixesThem)
{
    EXPECT_EQ(schemaTable("categories").createStatement(),
              "CREATE TABLE IF NOT EXISTS \"categories\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
              "\"name\" TEXT NOT NULL, \"order\" INTEGER NOT NULL, \"created_at\" INTEGER NOT NULL, "
              "\"status\" TEXT NOT NULL DEFAULT 'active');");
    EXPECT_EQ(schemaTable("wallets").column("is_default").clause(),
              "\"is_default\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_default\" IN (0, 1))");
    EXPECT_EQ(
        schemaTable("transactions").createStatement(),
        "CREATE TABLE IF NOT EXISTS \"transactions\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "\"title\" TEXT NULL, \"amount\" REAL NOT NULL, \"is_income\" INTEGER NOT NULL CHECK "
        "(\"is_income\" IN (0, 1)), \"date\" INTEGER NOT NULL, \"status\" TEXT NOT NULL DEFAULT 'active', "
        "\"category_id\" INTEGER NULL, \"wallet_id\" INTEGER NULL);");
    EXPECT_EQ(
        schemaTable("app_settings").createStatement(),
        "CREATE TABLE IF NOT EXISTS \"app_settings\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "\"auto_offline_backup\" INTEGER NOT NULL DEFAULT 0 CHECK (\"auto_offline_backup\" IN (0, 1)), "
        "\"auto_online_backup\" INTEGER NOT NULL DEFAULT 1 CHECK (\"auto_online_backup\" IN (0, 1)), "
        "\"created_at\" INTEGER NOT NULL, \"updated_at\" INTEGER NOT NULL);");
    EXPECT_EQ(schemaTable("persons").column("party_id").clause(),
              "\"party_id\" INTEGER NULL REFERENCES parties (id)");
    EXPECT_EQ(schemaTable("sales").column("customer_id").clause(),
              "\"customer_id\" INTEGER NULL REFERENCES parties (id) ON DELETE SET NULL");
    EXPECT_EQ(schemaTable("product_return_items").column("return_id").clause(),
              "\"return_id\" INTEGER NOT NULL REFERENCES product_returns (id) ON DELETE CASCADE");
    EXPECT_EQ(schemaTable("products").column("unit").clause(), "\"unit\" TEXT NOT NULL DEFAULT 'pcs'");
    EXPECT_EQ(schemaTable("products").column("current_stock").clause(),
              "\"current_stock\" REAL NOT NULL DEFAULT 0.0");
    EXPECT_EQ(schemaTable("invoice_settings").column("sale_invoice_next_number").clause(),
              "\"sale_invoice_next_number\" INTEGER NOT NULL DEFAULT 1");
    EXPECT_EQ(schemaTable("product_returns").column("refund_method").clause(),
              "\"refund_method\" TEXT NOT NULL DEFAULT 'Cash'");
}

TEST(SchemaText, ColumnCountsAndLimits)
{
    const std::vector<std::pair<QString, size_t>> counts = {
        {"transactions", 8},      {"categories", 5},
        {"wallets", 7},           {"parties", 9},
        {"persons", 8},           {"ledger_transactions", 9},
        {"products", 11},         {"purchases", 18},
        {"purchase_items", 7},    {"sales", 18},
        {"sale_items", 7},        {"payment_history", 8},
        {"invoice_settings", 21}, {"app_settings", 5},
        {"product_returns", 14},  {"product_return_items", 7}};
    ASSERT_EQ(schemaTables().size(), counts.size());
    for (const auto &[table, count] : counts)
        EXPECT_EQ(schemaTable(table).columns.size(), count) << table.toStdString();

    EXPECT_EQ(schemaTable("transactions").column("title").maxLength, 200);
    EXPECT_EQ(schemaTable("wallets").column("name").maxLength, 100);
    EXPECT_EQ(schemaTable("sales").column("invoice_number").maxLength, 50);
    EXPECT_EQ(schemaTable("invoice_settings").column("company_email").maxLength, 100);
    EXPECT_EQ(schemaTable("sales").column("linked_transaction_id").field, "linkedTransactionId");
    EXPECT_THROW(schemaTable("nope"), std::out_of_range);
}
