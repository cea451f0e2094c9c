/*
 * Checks the upgrade that runs when a book file written at an older schema version is first opened
 * through db.connection(). It covers the resulting columns and their order, the seed rows of the
 * tables the upgrade creates, the exact lines it prints into consoleLines for columns it finds
 * already present, and the statement trace that openTraced records. Most tests write a file at a
 * version, release the handle so the connection can open the file, and then read it back. Version
 * 19 is the current one: older files are raised to it, a file already at 19 is left as is, and a
 * newer file is refused.
 */
#include "migration_fixture.h"

#include <QDateTime>

namespace {

// Builds the exact text printed when an add-column step finds the column already there. Tests
// compare whole lines, so the wording and quoting must match the migration's message character for
// character.
QString columnLine(const QString &column, const QString &table)
{
    return QStringLiteral("[Migration] Column \"%1\" already exists in \"%2\", skipping.").arg(column, table);
}

// One text per list, so that a failure prints readable lines.
std::string lines(const QStringList &list)
{
    return list.join('\n').toStdString();
}

// Only this prefix is compared for a skipped custom statement, because the rest of that line
// carries statement and error text that the tests check at most by a substring.
const QString kCustomLinePrefix = QStringLiteral("[Migration] Custom statement skipped: ");

// The six skip lines for the invoice prefix and counter columns, in the order they are printed
// after an upgrade that creates invoice_settings with its whole present definition.
QStringList prefixAndCounterLines()
{
    QStringList lines;
    for (const char *column :
         {"purchase_invoice_prefix", "purchase_invoice_next_number", "sale_invoice_prefix",
          "sale_invoice_next_number", "return_invoice_prefix", "return_invoice_next_number"})
        lines << columnLine(column, "invoice_settings");
    return lines;
}

} // namespace

TEST_F(MigrationTest, Version8PrintsExactlyTheLinesOfTheColumnsItsNewTableAlreadyHas)
{
    writeFileAtVersion(8);
    // Taken before the connection opens, so seed rows stamped during the upgrade must carry a
    // created_at at or after it, in the same whole seconds the rows store.
    const Timestamp before = Timestamp::fromSecs(QDateTime::currentSecsSinceEpoch());
    SQLite::Database &c = db.connection();

    // Eight lines: one for default_vat_rate, one skipped custom statement that mentions
    // default_tax_rate, and six for the prefix and counter columns.
    ASSERT_EQ(consoleLines.size(), 8) << consoleLines.join("\n").toStdString();
    EXPECT_EQ(consoleLines[0], columnLine("default_vat_rate", "invoice_settings"));
    EXPECT_TRUE(consoleLines[1].startsWith(kCustomLinePrefix)) << consoleLines[1].toStdString();
    EXPECT_TRUE(consoleLines[1].contains("default_tax_rate")) << consoleLines[1].toStdString();
    // The entries from index 2 on are joined so that a mismatch shows all six lines at once.
    EXPECT_EQ(lines(consoleLines.mid(2)), lines(prefixAndCounterLines()));

    expectCompleteSchema();
    // Added columns come last, in the order of the stages that added them.
    const QStringList addedToPurchases{
        "shipping_cost", "other_cost", "wallet_id", "linked_transaction_id", "linked_ledger_transaction_id",
        "vat_amount"};
    // The expected order is the version-8 column list followed by the six columns the later stages
    // add, so vat_amount comes last.
    EXPECT_EQ(columnsOf("purchases"), migration_history::columnsAt("purchases", 8) + addedToPurchases);
    EXPECT_EQ(columnsOf("persons"), migration_history::columnsAt("persons", 8) + QStringList{"party_id"});
    // Tables created by the upgrade carry their whole present definition.
    for (const char *table : {"invoice_settings", "app_settings", "product_returns", "product_return_items"})
        EXPECT_EQ(columnsOf(table), schemaTable(table).columnNames()) << table;

    // Reads the single seed row of the new invoice_settings table and checks every default,
    // including the 1 that starts each invoice counter and the null logo.
    SQLite::Statement invoice(c,
                              "SELECT company_name, company_subtitle, currency, default_vat_rate, "
                              "purchase_invoice_prefix, purchase_invoice_next_number, sale_invoice_prefix, "
                              "sale_invoice_next_number, return_invoice_prefix, return_invoice_next_number, "
                              "company_logo_url, created_at, updated_at FROM invoice_settings");
    ASSERT_TRUE(invoice.executeStep());
    EXPECT_EQ(invoice.getColumn(0).getString(), "My Business");
    EXPECT_EQ(invoice.getColumn(1).getString(), "Business Management System");
    EXPECT_EQ(invoice.getColumn(2).getString(), "Tk");
    EXPECT_EQ(invoice.getColumn(3).getDouble(), 0.0);
    EXPECT_EQ(invoice.getColumn(4).getString(), "P-");
    EXPECT_EQ(invoice.getColumn(5).getInt64(), 1);
    EXPECT_EQ(invoice.getColumn(6).getString(), "S-");
    EXPECT_EQ(invoice.getColumn(7).getInt64(), 1);
    EXPECT_EQ(invoice.getColumn(8).getString(), "R-");
    EXPECT_EQ(invoice.getColumn(9).getInt64(), 1);
    EXPECT_TRUE(invoice.getColumn(10).isNull());
    EXPECT_GE(invoice.getColumn(11).getInt64(), before.secs());
    // Both stamps must be equal, so the seed row is stamped with one time.
    EXPECT_EQ(invoice.getColumn(11).getInt64(), invoice.getColumn(12).getInt64());
    // A second step that fails proves there is exactly one seed row.
    EXPECT_FALSE(invoice.executeStep());

    SQLite::Statement settings(
        c, "SELECT auto_offline_backup, auto_online_backup, created_at FROM app_settings");
    ASSERT_TRUE(settings.executeStep());
    EXPECT_EQ(settings.getColumn(0).getInt(), 0);
    EXPECT_EQ(settings.getColumn(1).getInt(), 1);
    EXPECT_GE(settings.getColumn(2).getInt64(), before.secs());
    EXPECT_FALSE(settings.executeStep());

    // After the upgrade the file is at version 19, in WAL mode, and has foreign keys on for this
    // connection.
    EXPECT_EQ(c.execAndGet("PRAGMA user_version").getInt(), 19);
    EXPECT_EQ(c.execAndGet("PRAGMA journal_mode").getString(), "wal");
    EXPECT_EQ(c.execAndGet("PRAGMA foreign_keys").getInt(), 1);
}

TEST_F(MigrationTest, AnInvoiceSettingsRowAlreadyThereGetsNoSecondRow)
{
    auto file = writeFileAtVersion(8);
    // Creates invoice_settings with its present definition and a user row before the upgrade, so
    // the seeding step sees a non-empty table and must add nothing.
    file->exec(schemaTable("invoice_settings").createStatement().toStdString());
    file->exec("INSERT INTO invoice_settings (company_name, created_at, updated_at) VALUES ('Mine', 5, 5)");
    // Releasing the handle lets db.connection() open the file for the upgrade.
    file.reset();

    SQLite::Database &c = db.connection();
    EXPECT_EQ(c.execAndGet("SELECT COUNT(*) FROM invoice_settings").getInt(), 1);
    EXPECT_EQ(c.execAndGet("SELECT company_name FROM invoice_settings").getString(), "Mine");
}

TEST_F(MigrationTest, Version12WithoutAppSettingsGetsTheTableAndItsSeedRow)
{
    // The second argument leaves app_settings out of the version-12 file. The upgrade must still
    // create the table with its current columns and insert its one seed row.
    writeFileAtVersion(12, {"app_settings"});
    SQLite::Database &c = db.connection();

    EXPECT_EQ(columnsOf("app_settings"), schemaTable("app_settings").columnNames());
    SQLite::Statement settings(c, "SELECT auto_offline_backup, auto_online_backup FROM app_settings");
    ASSERT_TRUE(settings.executeStep());
    EXPECT_EQ(settings.getColumn(0).getInt(), 0);
    EXPECT_EQ(settings.getColumn(1).getInt(), 1);
    EXPECT_FALSE(settings.executeStep());
    // Stage 9 lies behind this file: no invoice seed row appears.
    EXPECT_EQ(c.execAndGet("SELECT COUNT(*) FROM invoice_settings").getInt(), 0);
    // Only the copy of the old VAT column has nothing to copy from.
    ASSERT_EQ(consoleLines.size(), 1) << consoleLines.join("\n").toStdString();
    EXPECT_TRUE(consoleLines[0].startsWith(kCustomLinePrefix));
    expectCompleteSchema();
}

TEST_F(MigrationTest, AnOldTaxRateColumnIsCopiedIntoTheVatRate)
{
    auto file = writeFileAtVersion(12);
    // Gives the old file the legacy default_tax_rate column, so the custom copy statement has a
    // source and runs instead of being skipped. Nothing is printed, and 7.5 lands in
    // default_vat_rate.
    file->exec("ALTER TABLE invoice_settings ADD COLUMN default_tax_rate REAL NOT NULL DEFAULT 0.0");
    file->exec("INSERT INTO invoice_settings (company_name, created_at, updated_at, default_tax_rate) "
               "VALUES ('Shop', 1, 1, 7.5)");
    file.reset();

    SQLite::Database &c = db.connection();
    EXPECT_TRUE(consoleLines.isEmpty()) << consoleLines.join("\n").toStdString();
    EXPECT_EQ(c.execAndGet("SELECT default_vat_rate FROM invoice_settings").getDouble(), 7.5);
}

TEST_F(MigrationTest, Version18GivesTheExistingInvoiceRowItsPrefixesAndCounters)
{
    auto file = writeFileAtVersion(18);
    file->exec("INSERT INTO invoice_settings (company_name, created_at, updated_at) VALUES ('Shop', 1, 1)");
    file->exec("INSERT INTO app_settings (created_at, updated_at) VALUES (1, 1)");
    file.reset();
    // Opens the file and returns the statements run while opening, which are compared below in
    // order.
    const QStringList openingStatements = openTraced();
    SQLite::Database &c = db.connection();
    EXPECT_TRUE(consoleLines.isEmpty()) << consoleLines.join("\n").toStdString();
    SQLite::Statement row(c, "SELECT company_name, purchase_invoice_prefix, purchase_invoice_next_number, "
                             "sale_invoice_prefix, sale_invoice_next_number, return_invoice_prefix, "
                             "return_invoice_next_number FROM invoice_settings");
    ASSERT_TRUE(row.executeStep());
    EXPECT_EQ(row.getColumn(0).getString(), "Shop");
    EXPECT_EQ(row.getColumn(1).getString(), "P-");
    EXPECT_EQ(row.getColumn(2).getInt64(), 1);
    EXPECT_EQ(row.getColumn(3).getString(), "S-");
    EXPECT_EQ(row.getColumn(4).getInt64(), 1);
    EXPECT_EQ(row.getColumn(5).getString(), "R-");
    EXPECT_EQ(row.getColumn(6).getInt64(), 1);
    EXPECT_FALSE(row.executeStep());
    EXPECT_EQ(c.execAndGet("SELECT COUNT(*) FROM app_settings").getInt(), 1);

    QStringList expected{"PRAGMA user_version;"};
    for (const char *column :
         {"purchase_invoice_prefix", "purchase_invoice_next_number", "sale_invoice_prefix",
          "sale_invoice_next_number", "return_invoice_prefix", "return_invoice_next_number"})
        expected << "ALTER TABLE \"invoice_settings\" ADD COLUMN " +
                        schemaTable("invoice_settings").column(column).clause() + ";";
    expected << "PRAGMA journal_mode=WAL"
             << "PRAGMA foreign_keys=ON"
             << "PRAGMA user_version = 19;";
    EXPECT_EQ(lines(openingStatements), lines(expected));
}

TEST_F(MigrationTest, Version19RunsNoSchemaStatementAndDoesNotRewriteTheVersion)
{
    auto file = writeFileAtVersion(19, {"product_return_items"});
    file.reset();
    const QStringList openingStatements = openTraced();
    SQLite::Database &c = db.connection();
    EXPECT_EQ(lines(openingStatements),
              "PRAGMA user_version;\nPRAGMA journal_mode=WAL\nPRAGMA foreign_keys=ON");
    EXPECT_TRUE(consoleLines.isEmpty());
    // A table missing from a file that claims the current version is not made up for.
    EXPECT_EQ(c.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE name = 'product_return_items'").getInt(),
              0);
}

// A newer program's file stamped down to our version would skip that program's upgrades when it
// opens the file again; it is refused and keeps its version (the book file tests check the rest).
TEST_F(MigrationTest, AFileFromANewerVersionIsRefusedAndKeepsItsVersion)
{
    auto file = writeFileAtVersion(19);
    // Stamps the file above the current 19. Opening must throw BookFileException, print nothing
    // and leave 25 on disk.
    file->exec("PRAGMA user_version = 25");
    file.reset();
    EXPECT_THROW(db.connection(), BookFileException);
    EXPECT_TRUE(consoleLines.isEmpty());
    EXPECT_EQ(userVersionOnDisk(), 25);
}

TEST_F(MigrationTest, AFreshFileRunsTheCreationStatementsThenThePragmas)
{
    const QStringList openingStatements = openTraced();
    QStringList expected{"PRAGMA user_version;", "BEGIN"};
    for (const TableDef &table : schemaTables())
        expected << table.createStatement();
    expected << "COMMIT"
             << "PRAGMA journal_mode=WAL"
             << "PRAGMA foreign_keys=ON"
             << "PRAGMA user_version = 19;";
    EXPECT_EQ(lines(openingStatements), lines(expected));
}

// Files older than version 7 never had wallets; their upgrade creates the table and the entries'
// wallet column, and prints only the lines of the columns that tables made whole already have.
TEST_F(MigrationTest, Version5WithoutWalletsGetsTheWalletsTableAndTheEntriesWalletColumn)
{
    auto file = writeFileAtVersion(5);
    // Confirms the premise that a version-5 file has no wallets table.
    ASSERT_EQ(file->execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE name = 'wallets'").getInt(), 0);
    // An old row written without any wallet column; after the upgrade its new wallet_id must read
    // as null.
    file->exec("INSERT INTO transactions (title, amount, is_income, date, status, category_id) "
               "VALUES ('Old', 10.0, 1, 100, 'active', NULL)");
    file.reset();

    SQLite::Database &c = db.connection();
    expectCompleteSchema();
    EXPECT_EQ(columnsOf("wallets"), schemaTable("wallets").columnNames());
    EXPECT_EQ(columnsOf("transactions"), schemaTable("transactions").columnNames());
    EXPECT_TRUE(c.execAndGet("SELECT wallet_id FROM transactions").isNull());

    // The expected lines follow the order of the upgrade's stages, twenty in all: 4 shipping and
    // other cost, 2 wallet_id, 1 default_vat_rate, 1 custom statement, 4 linked ids, 2 vat_amount
    // and 6 prefix and counter lines.
    QStringList expected;
    for (const char *table : {"purchases", "sales"}) {
        for (const char *column : {"shipping_cost", "other_cost"})
            expected << columnLine(column, table);
    }
    expected << columnLine("wallet_id", "purchases") << columnLine("wallet_id", "sales");
    expected << columnLine("default_vat_rate", "invoice_settings");
    // The custom statement sits at index 7, after the seven column lines before it.
    const int customLine = expected.size();
    // A placeholder, later overwritten with the printed line once its prefix has been checked,
    // because the remainder of that line is not fixed here.
    expected << QString();
    for (const char *table : {"purchases", "sales"}) {
        for (const char *column : {"linked_transaction_id", "linked_ledger_transaction_id"})
            expected << columnLine(column, table);
    }
    expected << columnLine("vat_amount", "purchases") << columnLine("vat_amount", "sales");
    expected << prefixAndCounterLines();
    ASSERT_EQ(consoleLines.size(), expected.size()) << consoleLines.join("\n").toStdString();
    EXPECT_TRUE(consoleLines[customLine].startsWith(kCustomLinePrefix));
    expected[customLine] = consoleLines[customLine];
    EXPECT_EQ(lines(consoleLines), lines(expected));

    // The new wallet table works with its defaults.
    c.exec("INSERT INTO wallets (name, balance, \"order\", created_at) VALUES ('Cash', 0.0, 0, 1)");
    // The || operator joins the defaults 0 and 'active', so one read checks both.
    EXPECT_EQ(c.execAndGet("SELECT is_default || status FROM wallets").getString(), "0active");
}

TEST_F(MigrationTest, EveryOlderVersionEndsWithTheWholeSchema)
{
    for (int version = 1; version <= 18; ++version) {
        SCOPED_TRACE(version);
        // Each pass starts from nothing: the database is reset, and the file is removed with its
        // WAL and shared-memory side files, so the previous pass's upgraded file is not reopened.
        AppDatabase::resetForTesting();
        QFile::remove(filePath());
        QFile::remove(filePath() + "-wal");
        QFile::remove(filePath() + "-shm");
        writeFileAtVersion(version);
        SQLite::Database &c = db.connection();
        expectCompleteSchema();
        EXPECT_EQ(c.execAndGet("PRAGMA user_version").getInt(), 19);
        // Files below version 9 get the invoice seed row and files below 13 get the app_settings
        // one; for example, version 10 expects 0 invoice rows and 1 app_settings row.
        EXPECT_EQ(c.execAndGet("SELECT COUNT(*) FROM invoice_settings").getInt(), version < 9 ? 1 : 0);
        EXPECT_EQ(c.execAndGet("SELECT COUNT(*) FROM app_settings").getInt(), version < 13 ? 1 : 0);
    }
}
