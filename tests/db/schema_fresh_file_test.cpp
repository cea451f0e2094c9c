#include "db/schema.h"
#include "support/database_fixture.h"

#include <QFileInfo>
#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// SQLite returns std::string; converting here lets results be compared directly with the QString
// names and texts of the declarations.
QString text(SQLite::Statement &query, int column)
{
    return QString::fromStdString(query.getColumn(column).getString());
}

} // namespace

// An empty subclass, so these tests run under their own suite name with the plain fixture setup.
class SchemaFreshFile : public DatabaseTest
{
};

TEST_F(SchemaFreshFile, FirstStatementCreatesTheFileWithSixteenTablesInCreationOrder)
{
    // The file does not exist until the connection is first asked for, so opening it is lazy.
    EXPECT_FALSE(QFileInfo::exists(documents.filePath("income_expense.sqlite")));
    SQLite::Database &c = db.connection();
    EXPECT_TRUE(QFileInfo::exists(documents.filePath("income_expense.sqlite")));

    // Tables whose names start with sqlite_, such as sqlite_sequence made for AUTOINCREMENT, are
    // left out; rowid order is used to read the tables in creation order.
    SQLite::Statement tables(
        c, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
           "ORDER BY rowid");
    QStringList names;
    // Steps one row per declared table; the ASSERT stops the test if the file holds fewer tables
    // than are declared.
    for (const TableDef &expected : schemaTables()) {
        ASSERT_TRUE(tables.executeStep()) << expected.name.toStdString();
        names << text(tables, 0);
        EXPECT_EQ(text(tables, 0), expected.name);
        // The stored text is compared with storedSql, the form of the declaration expected in
        // sqlite_master, rather than with createStatement.
        EXPECT_EQ(text(tables, 1), expected.storedSql());
    }
    // No table beyond the declared ones may exist.
    EXPECT_FALSE(tables.executeStep());
    // The names are pinned here by hand as well, so reordering schemaTables fails even though the
    // loop above only follows that list.
    EXPECT_EQ(names, (QStringList{"transactions", "categories", "wallets", "parties", "persons",
                                  "ledger_transactions", "products", "purchases", "purchase_items", "sales",
                                  "sale_items", "payment_history", "invoice_settings", "app_settings",
                                  "product_returns", "product_return_items"}));

    // Besides the tables the file holds only indexes for speed: no trigger, no view.
    SQLite::Statement others(c, "SELECT type, name, sql FROM sqlite_master WHERE type <> 'table'");
    // Every non-table row must be an idx_ index created by a CREATE INDEX statement; a file with
    // no indexes passes this loop.
    while (others.executeStep()) {
        EXPECT_EQ(text(others, 0), "index");
        EXPECT_TRUE(text(others, 1).startsWith("idx_")) << text(others, 1).toStdString();
        EXPECT_TRUE(text(others, 2).startsWith("CREATE INDEX ")) << text(others, 2).toStdString();
    }
}

TEST_F(SchemaFreshFile, VersionJournalAndForeignKeysAreSetAndNoTableHoldsRows)
{
    SQLite::Database &c = db.connection();
    // The version is 19, the last version that appears in the history test below.
    EXPECT_EQ(c.execAndGet("PRAGMA user_version").getInt(), 19);
    // WAL journal mode is recorded in the database file, so it holds for later connections too.
    EXPECT_EQ(c.execAndGet("PRAGMA journal_mode").getString(), "wal");
    // SQLite leaves foreign keys off on each new connection, so the connection must have turned
    // them on; the constraint tests rely on this for cascades and refusals.
    EXPECT_EQ(c.execAndGet("PRAGMA foreign_keys").getInt(), 1);
    // A fresh file seeds nothing, not even a row in the settings tables.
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
    // Shows the clause order for each column: quoted name, type, NULL or NOT NULL, PRIMARY KEY
    // AUTOINCREMENT on the id, then DEFAULT.
    EXPECT_EQ(schemaTable("categories").createStatement(),
              "CREATE TABLE IF NOT EXISTS \"categories\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
              "\"name\" TEXT NOT NULL, \"order\" INTEGER NOT NULL, \"created_at\" INTEGER NOT NULL, "
              "\"status\" TEXT NOT NULL DEFAULT 'active');");
    // When a column has both a default and a check, DEFAULT comes before CHECK, and the check
    // names the column quoted.
    EXPECT_EQ(schemaTable("wallets").column("is_default").clause(),
              "\"is_default\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_default\" IN (0, 1))");
    // Nullable columns are written with an explicit NULL, and a CHECK can stand without a DEFAULT,
    // as on is_income.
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
    // A reference with no delete action writes no ON DELETE clause, which is why deleting a party
    // is refused while a person still points at it.
    EXPECT_EQ(schemaTable("persons").column("party_id").clause(),
              "\"party_id\" INTEGER NULL REFERENCES parties (id)");
    // SET NULL and CASCADE are written after the referenced table and column, which appear
    // unquoted.
    EXPECT_EQ(schemaTable("sales").column("customer_id").clause(),
              "\"customer_id\" INTEGER NULL REFERENCES parties (id) ON DELETE SET NULL");
    EXPECT_EQ(schemaTable("product_return_items").column("return_id").clause(),
              "\"return_id\" INTEGER NOT NULL REFERENCES product_returns (id) ON DELETE CASCADE");
    // Text defaults are quoted, real defaults are written as 0.0 and integer defaults are bare.
    EXPECT_EQ(schemaTable("products").column("unit").clause(), "\"unit\" TEXT NOT NULL DEFAULT 'pcs'");
    EXPECT_EQ(schemaTable("products").column("current_stock").clause(),
              "\"current_stock\" REAL NOT NULL DEFAULT 0.0");
    EXPECT_EQ(schemaTable("invoice_settings").column("sale_invoice_next_number").clause(),
              "\"sale_invoice_next_number\" INTEGER NOT NULL DEFAULT 1");
    EXPECT_EQ(schemaTable("product_returns").column("refund_method").clause(),
              "\"refund_method\" TEXT NOT NULL DEFAULT 'Cash'");
}

// Every table is made from the one declaration of its columns; the text it yields is the file format,
// which a file written by any earlier build holds in sqlite_master, so it may not move by a byte.
TEST(SchemaText, EveryTableDeclarationYieldsExactlyTheStoredCreationText)
{
    // Listed in the same order as schemaTables, so each entry pins both a table's position and its
    // text.
    const std::vector<std::pair<QString, QString>> statements = {
        {"transactions",
         R"(CREATE TABLE IF NOT EXISTS "transactions" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "title" TEXT NULL, "amount" REAL NOT NULL, "is_income" INTEGER NOT NULL CHECK ("is_income" IN (0, 1)), "date" INTEGER NOT NULL, "status" TEXT NOT NULL DEFAULT 'active', "category_id" INTEGER NULL, "wallet_id" INTEGER NULL);)"},
        {"categories",
         R"(CREATE TABLE IF NOT EXISTS "categories" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "order" INTEGER NOT NULL, "created_at" INTEGER NOT NULL, "status" TEXT NOT NULL DEFAULT 'active');)"},
        {"wallets",
         R"(CREATE TABLE IF NOT EXISTS "wallets" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "balance" REAL NOT NULL, "is_default" INTEGER NOT NULL DEFAULT 0 CHECK ("is_default" IN (0, 1)), "order" INTEGER NOT NULL, "created_at" INTEGER NOT NULL, "status" TEXT NOT NULL DEFAULT 'active');)"},
        {"parties",
         R"(CREATE TABLE IF NOT EXISTS "parties" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "type" TEXT NOT NULL, "phone_number" TEXT NULL, "email" TEXT NULL, "address" TEXT NULL, "image_url" TEXT NULL, "created_at" INTEGER NOT NULL, "status" TEXT NOT NULL DEFAULT 'active');)"},
        {"persons",
         R"(CREATE TABLE IF NOT EXISTS "persons" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "phone_number" TEXT NULL, "address" TEXT NULL, "image_url" TEXT NULL, "created_at" INTEGER NOT NULL, "status" TEXT NOT NULL DEFAULT 'active', "party_id" INTEGER NULL REFERENCES parties (id));)"},
        {"ledger_transactions",
         R"(CREATE TABLE IF NOT EXISTS "ledger_transactions" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "person_id" INTEGER NOT NULL REFERENCES persons (id) ON DELETE CASCADE, "amount" REAL NOT NULL, "type" TEXT NOT NULL, "description" TEXT NULL, "date" INTEGER NOT NULL, "created_at" INTEGER NOT NULL, "status" TEXT NOT NULL DEFAULT 'active', "wallet_id" INTEGER NULL);)"},
        {"products", R"(CREATE TABLE IF NOT EXISTS "products" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "sku" TEXT NULL, "image_url" TEXT NULL, "selling_price" REAL NOT NULL, "purchase_price" REAL NOT NULL, "current_stock" REAL NOT NULL DEFAULT 0.0, "minimum_stock" REAL NOT NULL DEFAULT 0.0, "unit" TEXT NOT NULL DEFAULT 'pcs', "created_at" INTEGER NOT NULL, "status" TEXT NOT NULL DEFAULT 'active');)"},
        {"purchases",
         R"(CREATE TABLE IF NOT EXISTS "purchases" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "invoice_number" TEXT NOT NULL, "purchase_date" INTEGER NOT NULL, "supplier_id" INTEGER NULL REFERENCES parties (id) ON DELETE SET NULL, "total_amount" REAL NOT NULL, "discount_amount" REAL NOT NULL DEFAULT 0.0, "paid_amount" REAL NOT NULL DEFAULT 0.0, "due_amount" REAL NOT NULL DEFAULT 0.0, "shipping_cost" REAL NOT NULL DEFAULT 0.0, "other_cost" REAL NOT NULL DEFAULT 0.0, "vat_amount" REAL NOT NULL DEFAULT 0.0, "payment_method" TEXT NOT NULL, "wallet_id" INTEGER NULL, "notes" TEXT NULL, "created_at" INTEGER NOT NULL, "status" TEXT NOT NULL DEFAULT 'active', "linked_transaction_id" INTEGER NULL, "linked_ledger_transaction_id" INTEGER NULL);)"},
        {"purchase_items",
         R"(CREATE TABLE IF NOT EXISTS "purchase_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "purchase_id" INTEGER NOT NULL REFERENCES purchases (id) ON DELETE CASCADE, "product_id" INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE, "quantity" REAL NOT NULL, "unit_price" REAL NOT NULL, "total_price" REAL NOT NULL, "created_at" INTEGER NOT NULL);)"},
        {"sales",
         R"(CREATE TABLE IF NOT EXISTS "sales" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "invoice_number" TEXT NOT NULL, "sale_date" INTEGER NOT NULL, "customer_id" INTEGER NULL REFERENCES parties (id) ON DELETE SET NULL, "total_amount" REAL NOT NULL, "discount_amount" REAL NOT NULL DEFAULT 0.0, "paid_amount" REAL NOT NULL DEFAULT 0.0, "due_amount" REAL NOT NULL DEFAULT 0.0, "shipping_cost" REAL NOT NULL DEFAULT 0.0, "other_cost" REAL NOT NULL DEFAULT 0.0, "vat_amount" REAL NOT NULL DEFAULT 0.0, "payment_method" TEXT NOT NULL, "wallet_id" INTEGER NULL, "notes" TEXT NULL, "created_at" INTEGER NOT NULL, "status" TEXT NOT NULL DEFAULT 'active', "linked_transaction_id" INTEGER NULL, "linked_ledger_transaction_id" INTEGER NULL);)"},
        {"sale_items",
         R"(CREATE TABLE IF NOT EXISTS "sale_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "sale_id" INTEGER NOT NULL REFERENCES sales (id) ON DELETE CASCADE, "product_id" INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE, "quantity" REAL NOT NULL, "unit_price" REAL NOT NULL, "total_price" REAL NOT NULL, "created_at" INTEGER NOT NULL);)"},
        {"payment_history",
         R"(CREATE TABLE IF NOT EXISTS "payment_history" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "transaction_type" TEXT NOT NULL, "transaction_id" INTEGER NOT NULL, "amount" REAL NOT NULL, "payment_method" TEXT NOT NULL, "payment_date" INTEGER NOT NULL, "notes" TEXT NULL, "created_at" INTEGER NOT NULL);)"},
        {"invoice_settings",
         R"(CREATE TABLE IF NOT EXISTS "invoice_settings" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "company_name" TEXT NOT NULL, "company_subtitle" TEXT NULL, "company_logo_url" TEXT NULL, "company_phone" TEXT NULL, "company_email" TEXT NULL, "company_address" TEXT NULL, "signature_url" TEXT NULL, "authorized_person_name" TEXT NULL, "authorized_person_designation" TEXT NULL, "terms_and_conditions" TEXT NULL, "currency" TEXT NOT NULL DEFAULT 'Tk', "default_vat_rate" REAL NOT NULL DEFAULT 0.0, "purchase_invoice_prefix" TEXT NOT NULL DEFAULT 'P-', "purchase_invoice_next_number" INTEGER NOT NULL DEFAULT 1, "sale_invoice_prefix" TEXT NOT NULL DEFAULT 'S-', "sale_invoice_next_number" INTEGER NOT NULL DEFAULT 1, "return_invoice_prefix" TEXT NOT NULL DEFAULT 'R-', "return_invoice_next_number" INTEGER NOT NULL DEFAULT 1, "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL);)"},
        {"app_settings",
         R"(CREATE TABLE IF NOT EXISTS "app_settings" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "auto_offline_backup" INTEGER NOT NULL DEFAULT 0 CHECK ("auto_offline_backup" IN (0, 1)), "auto_online_backup" INTEGER NOT NULL DEFAULT 1 CHECK ("auto_online_backup" IN (0, 1)), "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL);)"},
        {"product_returns",
         R"(CREATE TABLE IF NOT EXISTS "product_returns" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "return_number" TEXT NOT NULL, "return_type" TEXT NOT NULL, "original_transaction_id" INTEGER NOT NULL, "party_id" INTEGER NULL, "return_date" INTEGER NOT NULL, "total_amount" REAL NOT NULL, "refund_amount" REAL NOT NULL DEFAULT 0.0, "refund_method" TEXT NOT NULL DEFAULT 'Cash', "wallet_id" INTEGER NULL, "reason" TEXT NULL, "notes" TEXT NULL, "created_at" INTEGER NOT NULL, "status" TEXT NOT NULL DEFAULT 'active');)"},
        {"product_return_items",
         R"(CREATE TABLE IF NOT EXISTS "product_return_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "return_id" INTEGER NOT NULL REFERENCES product_returns (id) ON DELETE CASCADE, "product_id" INTEGER NOT NULL REFERENCES products (id) ON DELETE CASCADE, "quantity" REAL NOT NULL, "unit_price" REAL NOT NULL, "total_price" REAL NOT NULL, "created_at" INTEGER NOT NULL);)"},
    };
    // Equal sizes mean no table is missing or extra on either side.
    ASSERT_EQ(schemaTables().size(), statements.size());
    for (size_t i = 0; i < statements.size(); ++i) {
        const auto &[name, text] = statements[i];
        // Checking the name at index i fixes the creation order; the lookup by name then fixes the
        // text.
        EXPECT_EQ(schemaTables()[i].name, name);
        EXPECT_EQ(schemaTable(name).createStatement(), text) << name.toStdString();
    }
}

// The upgrade of an older file adds the columns each version brought, in this order; the declaration
// of each column says which version that was.
TEST(SchemaText, TheColumnsEachUpgradeAddsFollowTheFileHistory)
{
    // Each entry is "version table.column"; no version-1 entries appear, so the declared list must
    // have none either.
    const QStringList history = {
        "2 transactions.status",
        "3 transactions.category_id",
        "5 persons.status",
        "5 ledger_transactions.status",
        "7 transactions.wallet_id",
        "8 categories.status",
        "10 purchases.shipping_cost",
        "10 purchases.other_cost",
        "10 sales.shipping_cost",
        "10 sales.other_cost",
        "11 ledger_transactions.wallet_id",
        "12 purchases.wallet_id",
        "12 sales.wallet_id",
        "15 persons.party_id",
        "16 invoice_settings.default_vat_rate",
        "17 purchases.linked_transaction_id",
        "17 purchases.linked_ledger_transaction_id",
        "17 sales.linked_transaction_id",
        "17 sales.linked_ledger_transaction_id",
        "18 purchases.vat_amount",
        "18 sales.vat_amount",
        "19 invoice_settings.purchase_invoice_prefix",
        "19 invoice_settings.purchase_invoice_next_number",
        "19 invoice_settings.sale_invoice_prefix",
        "19 invoice_settings.sale_invoice_next_number",
        "19 invoice_settings.return_invoice_prefix",
        "19 invoice_settings.return_invoice_next_number",
    };
    QStringList declared;
    // Versions form the outer loop and then tables and columns follow declaration order, so within
    // version 10 the purchases columns come before the sales columns. A column whose addedIn falls
    // outside 1 to kSchemaVersion is never listed.
    for (int version = 1; version <= kSchemaVersion; ++version) {
        for (const TableDef &table : schemaTables()) {
            for (const ColumnDef &column : table.columns) {
                if (column.addedIn == version)
                    declared << QStringLiteral("%1 %2.%3").arg(version).arg(table.name, column.name);
            }
        }
    }
    // Both lists are joined into one string so that a mismatch prints every line side by side.
    EXPECT_EQ(declared.join('\n').toStdString(), history.join('\n').toStdString());
}

TEST(SchemaText, ColumnCountsAndLimits)
{
    // The counts include the id column, e.g. 8 for transactions, matching its creation text above.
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

    // These lengths do not appear in the TEXT columns of the creation text, so they are checked
    // only here.
    EXPECT_EQ(schemaTable("transactions").column("title").maxLength, 200);
    EXPECT_EQ(schemaTable("wallets").column("name").maxLength, 100);
    EXPECT_EQ(schemaTable("sales").column("invoice_number").maxLength, 50);
    EXPECT_EQ(schemaTable("invoice_settings").column("company_email").maxLength, 100);
    // field holds a separate camelCase name for a column alongside its SQL name.
    EXPECT_EQ(schemaTable("sales").column("linked_transaction_id").field, "linkedTransactionId");
    // Looking up a table name that is not declared throws std::out_of_range rather than returning
    // an empty declaration.
    EXPECT_THROW(schemaTable("nope"), std::out_of_range);
}
