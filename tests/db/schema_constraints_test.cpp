/*
 * Checks the tables that the schema declarations create on the fixture's connection by seeding
 * rows and deleting them. Small helpers build literal SQL strings and insert the minimum valid
 * rows, creating parents before children so foreign keys are met. The tests then read back the
 * columns that defaults filled, compare the extended error code of each refused statement, and
 * count what each delete removes, sets to NULL or blocks. The last test turns foreign keys off so
 * it can prove on every table that AUTOINCREMENT never reuses an id.
 */
#include "db/schema.h"
#include "support/database_fixture.h"

#include <QStringList>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace {

class SchemaConstraints : public DatabaseTest
{
protected:
    // Every helper goes through this one connection, so foreign-key enforcement and the last
    // insert rowid are shared by all statements in a test.
    SQLite::Database &c() { return db.connection(); }

    qint64 insert(const std::string &sql)
    {
        c().exec(sql);
        // Only meaningful when sql is one INSERT that succeeded; if exec throws, the exception
        // reaches the test and no id is returned.
        return c().getLastInsertRowid();
    }

    // The table name is quoted, but where is spliced in raw; the default "1" makes the filter true
    // for every row.
    int count(const std::string &table, const std::string &where = "1")
    {
        return c().execAndGet("SELECT COUNT(*) FROM \"" + table + "\" WHERE " + where).getInt();
    }

    // Returns the extended code, e.g. SQLITE_CONSTRAINT_NOTNULL instead of plain
    // SQLITE_CONSTRAINT, so a test can tell which rule refused; SQLITE_OK means the statement ran
    // and its row was written.
    int failureOf(const std::string &sql)
    {
        try {
            c().exec(sql);
        } catch (const SQLite::Exception &e) {
            return e.getExtendedErrorCode();
        }
        return SQLITE_OK;
    }

    // Supplies only the NOT NULL columns without defaults, so stock, unit and status come from
    // their defaults; calling it twice inserts a second 'Rice' row with a new id.
    qint64 addProduct()
    {
        return insert("INSERT INTO products (name, selling_price, purchase_price, created_at) VALUES "
                      "('Rice', 60, 50, 1)");
    }
    // The type goes in as a quoted literal; tests pass "supplier" for the party behind a purchase.
    qint64 addParty(const char *type = "customer")
    {
        return insert(std::string("INSERT INTO parties (name, type, created_at) VALUES ('Karim', '") + type +
                      "', 1)");
    }
    qint64 addSale(qint64 customer)
    {
        // customer_id references parties, so with foreign keys on, the id passed in must be a
        // party that exists.
        return insert(
            "INSERT INTO sales (invoice_number, sale_date, customer_id, total_amount, payment_method, "
            "created_at) VALUES ('S-1', 1, " +
            std::to_string(customer) + ", 100, 'Cash', 1)");
    }
    qint64 addPurchase(qint64 supplier)
    {
        return insert("INSERT INTO purchases (invoice_number, purchase_date, supplier_id, total_amount, "
                      "payment_method, created_at) VALUES ('P-1', 1, " +
                      std::to_string(supplier) + ", 100, 'Cash', 1)");
    }
    // Serves sale_items, purchase_items and product_return_items, which share their column layout;
    // owner names the column pointing at the parent row, and both ids must exist.
    void addItem(const std::string &table, const std::string &owner, qint64 ownerId, qint64 product)
    {
        c().exec("INSERT INTO " + table + " (" + owner +
                 ", product_id, quantity, unit_price, total_price, created_at) VALUES (" +
                 std::to_string(ownerId) + ", " + std::to_string(product) + ", 1, 10, 10, 1)");
    }
    qint64 addReturn(qint64 sale)
    {
        // original_transaction_id carries the sale id only as a value: the declaration gives that
        // column no REFERENCES, so no delete reaches the return through it.
        return insert(
            "INSERT INTO product_returns (return_number, return_type, original_transaction_id, return_date, "
            "total_amount, created_at) VALUES ('R-1', 'sale_return', " +
            std::to_string(sale) + ", 1, 10, 1)");
    }
};

} // namespace

TEST_F(SchemaConstraints, DefaultsFillTheColumnsAnInsertLeavesOut)
{
    // order is quoted because it is an SQL keyword; the concatenation turns the two defaults into
    // one string, 0 and 'active' giving "0|active".
    insert("INSERT INTO wallets (name, balance, \"order\", created_at) VALUES ('Cash', 0, 0, 1)");
    EXPECT_EQ(c().execAndGet("SELECT is_default || '|' || status FROM wallets").getString(), "0|active");

    addProduct();
    SQLite::Statement product(c(), "SELECT current_stock, minimum_stock, unit, status FROM products");
    ASSERT_TRUE(product.executeStep());
    EXPECT_EQ(product.getColumn(0).getDouble(), 0.0);
    EXPECT_EQ(product.getColumn(1).getDouble(), 0.0);
    EXPECT_EQ(product.getColumn(2).getString(), "pcs");
    EXPECT_EQ(product.getColumn(3).getString(), "active");

    insert("INSERT INTO invoice_settings (company_name, created_at, updated_at) VALUES ('Shop', 1, 1)");
    SQLite::Statement invoice(c(),
                              "SELECT currency, default_vat_rate, purchase_invoice_prefix, "
                              "purchase_invoice_next_number, sale_invoice_prefix, sale_invoice_next_number, "
                              "return_invoice_prefix, return_invoice_next_number FROM invoice_settings");
    ASSERT_TRUE(invoice.executeStep());
    EXPECT_EQ(invoice.getColumn(0).getString(), "Tk");
    EXPECT_EQ(invoice.getColumn(1).getDouble(), 0.0);
    EXPECT_EQ(invoice.getColumn(2).getString(), "P-");
    EXPECT_EQ(invoice.getColumn(3).getInt64(), 1);
    EXPECT_EQ(invoice.getColumn(4).getString(), "S-");
    EXPECT_EQ(invoice.getColumn(5).getInt64(), 1);
    EXPECT_EQ(invoice.getColumn(6).getString(), "R-");
    EXPECT_EQ(invoice.getColumn(7).getInt64(), 1);

    insert("INSERT INTO app_settings (created_at, updated_at) VALUES (1, 1)");
    // Both flags are defaulted, offline to 0 and online to 1, so their concatenation reads "01".
    EXPECT_EQ(
        c().execAndGet("SELECT auto_offline_backup || auto_online_backup FROM app_settings").getString(),
        "01");
    // The return stores the sale id, so the sale is created first to give it a real id.
    const qint64 sale = addSale(addParty());
    addReturn(sale);
    // refund_amount is REAL, so its 0.0 default reads as "0.0" text inside the concatenation,
    // giving "0.0Cashactive".
    EXPECT_EQ(
        c().execAndGet("SELECT refund_amount || refund_method || status FROM product_returns").getString(),
        "0.0Cashactive");
}

TEST_F(SchemaConstraints, SqliteRefusesWhatTheDefinitionsForbid)
{
    // is_income is limited to 0 and 1 by CHECK, so 2 is refused.
    EXPECT_EQ(failureOf("INSERT INTO transactions (amount, is_income, date) VALUES (1, 2, 1)"),
              SQLITE_CONSTRAINT_CHECK);
    EXPECT_EQ(failureOf("INSERT INTO wallets (name, balance, is_default, \"order\", created_at) VALUES ('a', "
                        "0, -1, 0, 1)"),
              SQLITE_CONSTRAINT_CHECK);
    // No default for the creation time: leaving it out breaks NOT NULL.
    EXPECT_EQ(failureOf("INSERT INTO categories (name, \"order\") VALUES ('Food', 0)"),
              SQLITE_CONSTRAINT_NOTNULL);
    // updated_at is NOT NULL with no default, so leaving it out fails even though every other
    // column has a default.
    EXPECT_EQ(failureOf("INSERT INTO app_settings (created_at) VALUES (1)"), SQLITE_CONSTRAINT_NOTNULL);
    // Neither sale 1 nor product 99 exists, so the foreign-key check refuses the row.
    EXPECT_EQ(
        failureOf(
            "INSERT INTO sale_items (sale_id, product_id, quantity, unit_price, total_price, created_at) "
            "VALUES (1, 99, 1, 1, 1, 1)"),
        SQLITE_CONSTRAINT_FOREIGNKEY);
    // A refused statement leaves nothing behind.
    EXPECT_EQ(count("sale_items"), 0);
}

TEST_F(SchemaConstraints, DeletingASaleTakesItsItemsAndLeavesPaymentsAndReturns)
{
    const qint64 product = addProduct();
    const qint64 sale = addSale(addParty());
    addItem("sale_items", "sale_id", sale, product);
    addItem("sale_items", "sale_id", sale, product);
    // payment_history.transaction_id has no REFERENCES, so this row names the sale only by value.
    c().exec("INSERT INTO payment_history (transaction_type, transaction_id, amount, payment_method, "
             "payment_date, "
             "created_at) VALUES ('sale', " +
             std::to_string(sale) + ", 50, 'Cash', 1, 1)");
    addReturn(sale);

    // sale_items.sale_id is ON DELETE CASCADE, so both items go; payments and returns have no
    // foreign key to sales and stay.
    c().exec("DELETE FROM sales WHERE id = " + std::to_string(sale));
    EXPECT_EQ(count("sale_items"), 0);
    EXPECT_EQ(count("payment_history"), 1);
    EXPECT_EQ(count("product_returns"), 1);
}

TEST_F(SchemaConstraints, DeletingAProductTakesEveryItemRowNamingIt)
{
    const qint64 product = addProduct();
    const qint64 other = addProduct();
    const qint64 sale = addSale(addParty());
    addItem("sale_items", "sale_id", sale, product);
    addItem("sale_items", "sale_id", sale, other);
    // The purchase needs its own party, added here as a supplier.
    addItem("purchase_items", "purchase_id", addPurchase(addParty("supplier")), product);
    addItem("product_return_items", "return_id", addReturn(sale), product);

    // product_id cascades in all three item tables, so every row naming this product is removed.
    c().exec("DELETE FROM products WHERE id = " + std::to_string(product));
    // The item for the other product survives, and the sale itself stays because the cascade runs
    // only from the product to the item rows.
    EXPECT_EQ(count("sale_items"), 1);
    EXPECT_EQ(count("purchase_items"), 0);
    EXPECT_EQ(count("product_return_items"), 0);
    EXPECT_EQ(count("sales"), 1);
}

TEST_F(SchemaConstraints, DeletingAPartyClearsItsDocumentsAndIsBlockedWhileAPersonMirrorsIt)
{
    const qint64 party = addParty();
    const qint64 sale = addSale(party);
    const qint64 purchase = addPurchase(party);

    const qint64 person = insert("INSERT INTO persons (name, created_at, party_id) VALUES ('Karim', 1, " +
                                 std::to_string(party) + ")");
    // persons.party_id references parties with no ON DELETE action, so the delete is refused while
    // the person still points at the party.
    EXPECT_EQ(failureOf("DELETE FROM parties WHERE id = " + std::to_string(party)),
              SQLITE_CONSTRAINT_FOREIGNKEY);
    EXPECT_EQ(count("parties"), 1);
    // The refused statement changes nothing, so SET NULL has not touched the sale either.
    EXPECT_EQ(count("sales", "customer_id = " + std::to_string(party)), 1);

    // Clearing the person's link removes the only thing blocking the delete.
    c().exec("UPDATE persons SET party_id = NULL WHERE id = " + std::to_string(person));
    c().exec("DELETE FROM parties WHERE id = " + std::to_string(party));
    // customer_id and supplier_id are ON DELETE SET NULL, so the documents stay but lose their
    // party.
    EXPECT_TRUE(c().execAndGet("SELECT customer_id FROM sales WHERE id = " + std::to_string(sale)).isNull());
    EXPECT_TRUE(
        c().execAndGet("SELECT supplier_id FROM purchases WHERE id = " + std::to_string(purchase)).isNull());
}

TEST_F(SchemaConstraints, DeletingAPersonTakesItsLedgerEntries)
{
    const qint64 person = insert("INSERT INTO persons (name, created_at) VALUES ('Rahim', 1)");
    const qint64 other = insert("INSERT INTO persons (name, created_at) VALUES ('Salma', 1)");
    // Two entries belong to the deleted person and one to the other; the cascade on person_id must
    // remove exactly the first two.
    for (qint64 p : {person, person, other})
        c().exec("INSERT INTO ledger_transactions (person_id, amount, type, date, created_at) VALUES (" +
                 std::to_string(p) + ", 5, 'given', 1, 1)");
    c().exec("DELETE FROM persons WHERE id = " + std::to_string(person));
    EXPECT_EQ(count("ledger_transactions"), 1);
    EXPECT_EQ(count("ledger_transactions", "person_id = " + std::to_string(other)), 1);
}

// With foreign keys off for the moment, every table gets rows made only of its required columns.
TEST_F(SchemaConstraints, NoTableHandsOutAnIdAgainAfterItsHighestRowIsDeleted)
{
    // Placeholder values such as 1 in item tables name parents that do not exist, so foreign keys
    // are off for the loop.
    c().exec("PRAGMA foreign_keys=OFF");
    for (const TableDef &table : schemaTables()) {
        SCOPED_TRACE(table.name.toStdString());
        QStringList names;
        QStringList values;
        for (const ColumnDef &column : table.columns) {
            // The id, nullable columns and defaulted columns are left out, so only required
            // columns get a value; for app_settings that leaves created_at and updated_at.
            if (column.isAutoIncrement() || column.nullable || column.hasDefault())
                continue;
            names << quotedIdentifier(column.name);
            // Text columns get 'x' and all others get 1, which also passes the IN (0, 1) checks,
            // e.g. is_income.
            values << (column.type == ColumnType::Text ? QStringLiteral("'x'") : QStringLiteral("1"));
        }
        const std::string insertSql = ("INSERT INTO " + quotedIdentifier(table.name) + " (" +
                                       names.join(", ") + ") VALUES (" + values.join(", ") + ")")
                                          .toStdString();
        const std::string name = table.name.toStdString();
        // On the empty table the three rows get ids 1, 2 and 3.
        for (int i = 0; i < 3; ++i)
            c().exec(insertSql);
        // Without AUTOINCREMENT, deleting the highest row would let its id 3 be given out again;
        // AUTOINCREMENT keeps the highest id ever used in sqlite_sequence, so the next id is 4.
        c().exec("DELETE FROM \"" + name + "\" WHERE id = 3");
        EXPECT_EQ(insert(insertSql), 4);
        // Emptying the table still does not reset the counter, so the next id is 5.
        c().exec("DELETE FROM \"" + name + "\"");
        EXPECT_EQ(insert(insertSql), 5);
    }
    // Foreign keys are turned back on, since later statements on this connection depend on them.
    c().exec("PRAGMA foreign_keys=ON");
}
