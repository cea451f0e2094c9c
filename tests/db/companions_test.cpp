/*
 * Tests the companion value types and the generic write helpers built on them. A companion holds
 * each column as a Value that is either absent or present, and a present value of a nullable
 * column may be null. The first four tests work purely in memory on toString, equality and
 * hashing, toColumns and copyWith. The CompanionsWrite fixture then runs insertInto, updateWhere
 * and replaceRow on a real connection, checking the traced SQL text, schema defaults, bind order
 * and timestamp storage. The last test checks that statements reused inside a WriteStatementScope
 * are all released when the scope ends.
 */
#include "db/companions.h"
#include "support/database_fixture.h"

#include <QHash>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A shared creation time lets rows read back be compared exactly with what was written. It is a
// whole number of seconds, so storage that drops sub-second parts leaves it unchanged.
const Timestamp kCreated = Timestamp::fromSecs(1'704'067'200);

TEST(CompanionsText, ShowsAbsentAndPresentFields)
{
    // Only name and order are set, yet toString lists every field in declaration order and prints
    // Value.absent() for the rest. The expected string therefore fixes both the field order and
    // the absent format.
    const CategoriesCompanion food{.name = QStringLiteral("Food"), .order = 2};
    EXPECT_EQ(food.toString(),
              QStringLiteral("CategoriesCompanion(id: Value.absent(), name: Value(Food), "
                             "order: Value(2), createdAt: Value.absent(), status: Value.absent())"));

    // Assigning std::nullopt makes walletId present with a null value, printed as Value(null)
    // rather than Value.absent(). The double closing parenthesis in the second check shows
    // walletId is the last field printed. The amount prints as 12.0, keeping the decimal.
    const TransactionsCompanion cleared{.amount = 12.0, .walletId = std::nullopt};
    EXPECT_TRUE(cleared.toString().contains(QStringLiteral("amount: Value(12.0)")));
    EXPECT_TRUE(cleared.toString().contains(QStringLiteral("walletId: Value(null))")));
}

TEST(CompanionsEquality, PresentNullIsAField)
{
    // Equality compares presence as well as values. The two equal companions must also hash equal
    // so they behave correctly as QHash keys.
    const TransactionsCompanion a{.amount = 5.0, .isIncome = true};
    const TransactionsCompanion b{.amount = 5.0, .isIncome = true};
    const TransactionsCompanion withNull{.amount = 5.0, .isIncome = true, .walletId = std::nullopt};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // withNull differs from a only in that walletId is present and null instead of absent, and
    // that alone makes them unequal.
    EXPECT_NE(a, withNull);
    EXPECT_NE(a, (TransactionsCompanion{.amount = 6.0, .isIncome = true}));
}

TEST(CompanionsColumns, HoldExactlyThePresentFieldsInColumnOrder)
{
    // toColumns yields only the present fields, in table column order, with their SQL column
    // names. The values sit in a variant, and integer ids are held as qint64.
    const PurchasesCompanion links{.linkedTransactionId = 7, .linkedLedgerTransactionId = 8};
    const ColumnMap columns = links.toColumns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_STREQ(columns[0].name, "linked_transaction_id");
    EXPECT_EQ(std::get<qint64>(columns[0].value), 7);
    EXPECT_STREQ(columns[1].name, "linked_ledger_transaction_id");
    EXPECT_EQ(std::get<qint64>(columns[1].value), 8);
}

TEST(CompanionsCopyWith, StampsTimesAndKeepsTheRest)
{
    const Timestamp now = Timestamp::fromSecs(1'710'000'000);
    const InvoiceSettingsCompanion settings{.companyName = QStringLiteral("Tolven Store"),
                                            .companySubtitle = std::nullopt,
                                            .saleInvoicePrefix = QStringLiteral("INV-"),
                                            .saleInvoiceNextNumber = 42};
    // The two copyWith arguments are the new createdAt and updatedAt, and std::nullopt keeps that
    // field as it was. Here createdAt stays absent and only updatedAt is stamped.
    const InvoiceSettingsCompanion stamped = settings.copyWith(std::nullopt, now);
    EXPECT_FALSE(stamped.id.present());
    EXPECT_FALSE(stamped.createdAt.present());
    EXPECT_EQ(stamped.updatedAt, Value<Timestamp>(now));
    EXPECT_EQ(stamped.companyName, settings.companyName);
    // A present null (companySubtitle) is carried over as a present null, not turned into absent.
    EXPECT_EQ(stamped.companySubtitle, settings.companySubtitle);
    EXPECT_EQ(stamped.saleInvoicePrefix, settings.saleInvoicePrefix);
    EXPECT_EQ(stamped.saleInvoiceNextNumber, settings.saleInvoiceNextNumber);

    const AppSettingsCompanion app{.autoOnlineBackup = false, .createdAt = kCreated};
    // A present createdAt (kCreated) is overwritten when a new time is given.
    const AppSettingsCompanion both = app.copyWith(now, now);
    EXPECT_EQ(both.createdAt, Value<Timestamp>(now));
    EXPECT_EQ(both.autoOnlineBackup, Value<bool>(false));
    // With both arguments nullopt, the copy equals the original.
    EXPECT_EQ(app.copyWith(std::nullopt, std::nullopt), app);
}

// Fixture on top of DatabaseTest, whose db provides the open connection these tests write through.
class CompanionsWrite : public DatabaseTest
{
protected:
    SQLite::Database &connection() { return db.connection(); }

    // Sets only the columns the wallet requires, so status and isDefault come from the schema
    // defaults. Returns the new row's id.
    qint64 addWallet(const QString &name)
    {
        return insertInto(connection(),
                          WalletsCompanion{.name = name, .balance = 10.0, .order = 0, .createdAt = kCreated});
    }

    // Runs a query that returns one value and gives it back as text. SQLite's || turns REAL values
    // into text such as "10.0", which is why the expected strings below show reals with a decimal
    // point.
    std::string storedText(const std::string &sql) { return connection().execAndGet(sql).getString(); }
};

TEST_F(CompanionsWrite, InsertWritesOnlyPresentColumnsAndDefaultsFillTheRest)
{
    const qint64 id = addWallet(QStringLiteral("Cash"));
    SQLite::Statement row(connection(), "SELECT * FROM \"wallets\" WHERE \"id\" = ?");
    row.bind(1, int64_t(id));
    ASSERT_TRUE(row.executeStep());
    // SELECT * returns every column, so fromRow can build the full Wallet. Its status and
    // isDefault can only have come from the column defaults, since the insert did not name them.
    const Wallet wallet = Wallet::fromRow(row);
    EXPECT_EQ(wallet.status, QStringLiteral("active"));
    EXPECT_FALSE(wallet.isDefault);
    EXPECT_EQ(wallet.createdAt, kCreated);

    const qint64 product = insertInto(connection(), ProductsCompanion{.name = QStringLiteral("Rice"),
                                                                      .sellingPrice = 60.0,
                                                                      .purchasePrice = 55.0,
                                                                      .createdAt = kCreated});
    // unit, current_stock and minimum_stock were not in the companion, so the concatenation shows
    // their schema defaults: "pcs", 0.0 and 0.0.
    EXPECT_EQ(storedText(
                  "SELECT \"unit\" || '/' || \"current_stock\" || '/' || \"minimum_stock\" FROM \"products\" "
                  "WHERE \"id\" = " +
                  std::to_string(product)),
              "pcs/0.0/0.0");
}

TEST_F(CompanionsWrite, InsertRecordsTheStatementWithThePresentColumnsOnly)
{
    QStringList statements;
    // With SQLITE_TRACE_STMT, SQLite calls the callback as each statement starts. The last
    // argument is the statement's SQL text with ? placeholders, and the context pointer is the
    // list to append to.
    sqlite3_trace_v2(
        connection().getHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void *sink, void *, void *sql) {
            static_cast<QStringList *>(sink)->append(QString::fromUtf8(static_cast<const char *>(sql)));
            return 0;
        },
        &statements);
    insertInto(connection(),
               CategoriesCompanion{.name = QStringLiteral("Food"), .order = 1, .createdAt = kCreated});
    // Unregistering before `statements` goes out of scope keeps later statements from calling into
    // a destroyed list.
    sqlite3_trace_v2(connection().getHandle(), 0, nullptr, nullptr);
    ASSERT_EQ(statements.size(), 1);
    // The column list names only the three present fields, in column order, with every identifier
    // quoted ("order" is an SQL keyword). The values go in as placeholders, never inlined.
    EXPECT_EQ(
        statements.first(),
        QStringLiteral("INSERT INTO \"categories\" (\"name\", \"order\", \"created_at\") VALUES (?, ?, ?)"));
}

TEST_F(CompanionsWrite, ExplicitIdIsKeptAndADuplicateFails)
{
    const WalletsCompanion wallet{
        .id = 500, .name = QStringLiteral("Bank"), .balance = 0.0, .order = 1, .createdAt = kCreated};
    // A present id is inserted as given and returned.
    EXPECT_EQ(insertInto(connection(), wallet), 500);
    // Inserting the same id again breaks the primary key, and the error surfaces as
    // SQLite::Exception.
    EXPECT_THROW(insertInto(connection(), wallet), SQLite::Exception);
    EXPECT_EQ(connection().execAndGet("SELECT COUNT(*) FROM \"wallets\"").getInt(), 1);
    // The failed insert added nothing, and the next generated id follows the largest existing id:
    // 500 + 1 = 501.
    EXPECT_EQ(addWallet(QStringLiteral("Next")), 501);
}

TEST_F(CompanionsWrite, PartialUpdateChangesOnlyPresentColumns)
{
    const qint64 entry = insertInto(connection(), TransactionsCompanion{.title = QStringLiteral("Lunch"),
                                                                        .amount = 120.0,
                                                                        .isIncome = false,
                                                                        .date = kCreated,
                                                                        .walletId = 3});
    // updateWhere takes the companion, a WHERE clause and its bind values, and returns the number
    // of rows changed. Here only status is set, so title, amount and wallet_id keep their values.
    EXPECT_EQ(updateWhere(connection(), TransactionsCompanion{.status = QStringLiteral("deleted")},
                          "\"id\" = ?", entry),
              1);
    EXPECT_EQ(storedText("SELECT \"title\" || '/' || \"amount\" || '/' || \"status\" || '/' || \"wallet_id\" "
                         "FROM \"transactions\""),
              "Lunch/120.0/deleted/3");

    // Absent leaves the wallet; a present null clears it.
    updateWhere(connection(), TransactionsCompanion{.amount = 130.0}, "\"id\" = ?", entry);
    EXPECT_EQ(storedText("SELECT \"wallet_id\" FROM \"transactions\""), "3");
    // A present std::nullopt writes NULL into the column, whereas the absent walletId in the
    // previous update left it alone.
    updateWhere(connection(), TransactionsCompanion{.walletId = std::nullopt}, "\"id\" = ?", entry);
    EXPECT_TRUE(connection().execAndGet("SELECT \"wallet_id\" FROM \"transactions\"").isNull());
}

TEST_F(CompanionsWrite, UpdateWithNothingPresentRunsNothingAndAnswersZero)
{
    addWallet(QStringLiteral("Cash"));
    int statements = 0;
    sqlite3_trace_v2(
        connection().getHandle(), SQLITE_TRACE_STMT,
        [](unsigned, void *count, void *, void *) {
            // Counts every statement SQLite starts while the trace is active.
            ++*static_cast<int *>(count);
            return 0;
        },
        &statements);
    // With nothing present, updateWhere returns 0 without running any statement at all.
    EXPECT_EQ(updateWhere(connection(), WalletsCompanion{}, "1 = 1"), 0);
    sqlite3_trace_v2(connection().getHandle(), 0, nullptr, nullptr);
    EXPECT_EQ(statements, 0);
}

TEST_F(CompanionsWrite, UpdateBindsTheConditionAfterTheValues)
{
    addWallet(QStringLiteral("Cash"));
    addWallet(QStringLiteral("Bank"));
    // The SET placeholders come first, so the condition's values are bound after them: ?1 = 99.5,
    // ?2 = "Bank", ?3 = "active". A QString and a plain C string can be mixed as bind values.
    const int changed = updateWhere(connection(), WalletsCompanion{.balance = 99.5},
                                    "\"name\" = ? AND \"status\" = ?", QStringLiteral("Bank"), "active");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(storedText("SELECT group_concat(\"name\" || '=' || \"balance\", ',') FROM \"wallets\""),
              "Cash=10.0,Bank=99.5");
}

TEST_F(CompanionsWrite, ReplaceRowRewritesEveryColumnByIdAndMissesQuietly)
{
    const qint64 id = addWallet(QStringLiteral("Cash"));
    const Wallet replaced{.id = id,
                          .name = QStringLiteral("নগদ"),
                          .balance = -5.25,
                          .isDefault = true,
                          .order = 4,
                          .createdAt = Timestamp::fromSecs(1'720'000'000),
                          .status = QStringLiteral("deleted")};
    // replaceRow writes every column of a full row struct to the row with the same id, and returns
    // true when a row changed.
    EXPECT_TRUE(replaceRow(connection(), replaced));
    SQLite::Statement row(connection(), "SELECT * FROM \"wallets\"");
    ASSERT_TRUE(row.executeStep());
    // Reading the row back gives exactly the struct written, including the non-ASCII name, the
    // negative balance, the new timestamp and status.
    EXPECT_EQ(Wallet::fromRow(row), replaced);

    Wallet missing = replaced;
    missing.id = id + 100;
    missing.name = QStringLiteral("Ghost");
    // For an id with no row, replaceRow returns false and inserts nothing, so the count stays 1.
    EXPECT_FALSE(replaceRow(connection(), missing));
    EXPECT_EQ(connection().execAndGet("SELECT COUNT(*) FROM \"wallets\"").getInt(), 1);
}

TEST_F(CompanionsWrite, ReplaceRowWritesNullsOfNullableFields)
{
    const qint64 id = insertInto(connection(), TransactionsCompanion{.title = QStringLiteral("Rent"),
                                                                     .amount = 1.0,
                                                                     .isIncome = false,
                                                                     .date = kCreated,
                                                                     .categoryId = 2});
    // t leaves title and categoryId at their struct defaults. replaceRow writes those too, so the
    // stored "Rent" and category 2 are overwritten and the read-back row equals t.
    Transaction t{.id = id, .amount = 2.0, .date = kCreated, .status = QStringLiteral("active")};
    EXPECT_TRUE(replaceRow(connection(), t));
    SQLite::Statement row(connection(), "SELECT * FROM \"transactions\"");
    ASSERT_TRUE(row.executeStep());
    EXPECT_EQ(Transaction::fromRow(row), t);
}

TEST_F(CompanionsWrite, TimestampsAreStoredAsTruncatedSecondsAndReadBackLocal)
{
    // 1'700'000'000'750'000 microseconds is 1,700,000,000 s plus 0.75 s. The second argument makes
    // this a UTC timestamp, as isUtc later distinguishes.
    const Timestamp written = Timestamp::fromMicros(1'700'000'000'750'000, true);
    const qint64 id = insertInto(
        connection(), CategoriesCompanion{.name = QStringLiteral("Food"), .order = 0, .createdAt = written});
    // Stored as integer seconds with the 0.75 s dropped, not rounded up to 1,700,000,001.
    EXPECT_EQ(connection().execAndGet("SELECT \"created_at\" FROM \"categories\"").getInt64(), 1'700'000'000);
    SQLite::Statement row(connection(), "SELECT * FROM \"categories\" WHERE \"id\" = ?");
    row.bind(1, int64_t(id));
    ASSERT_TRUE(row.executeStep());
    const Category read = Category::fromRow(row);
    EXPECT_EQ(read.createdAt, Timestamp::fromSecs(1'700'000'000));
    // The value read back is a local timestamp, not UTC, even though it was written from a UTC
    // one.
    EXPECT_FALSE(read.createdAt.isUtc());
}

TEST_F(CompanionsWrite, ScopedStatementsAreReusedAndReleased)
{
    {
        // While the scope lives, repeated inserts into the same table reuse its prepared
        // statement.
        WriteStatementScope scope(connection());
        for (int i = 0; i < 3; ++i)
            addWallet(QStringLiteral("W%1").arg(i));
        // A failing write inside the scope leaves the cached statement usable.
        EXPECT_THROW(insertInto(connection(), WalletsCompanion{.id = 1,
                                                               .name = QStringLiteral("Dup"),
                                                               .balance = 0.0,
                                                               .order = 0,
                                                               .createdAt = kCreated}),
                     SQLite::Exception);
        // This insert reuses the statement that just failed, so it must have been reset after the
        // error.
        addWallet(QStringLiteral("W3"));
    }
    // W0 to W3 were stored. "Dup" failed because id 1 already belongs to W0, the first row in the
    // fresh database.
    EXPECT_EQ(connection().execAndGet("SELECT COUNT(*) FROM \"wallets\"").getInt(), 4);
    // No statement outlives the scope: the connection closes cleanly.
    EXPECT_EQ(sqlite3_next_stmt(connection().getHandle(), nullptr), nullptr);
}

} // namespace
