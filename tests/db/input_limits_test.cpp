/*
 * Checks the limits applied to input and what error texts show of it. The tests cover which
 * numbers InputLimits accepts and how it shortens values and masks contacts. They cover which
 * field validateIntegrity names for an out-of-range real, how refused writes and failed reads
 * describe their values, and balance and stock changes that would leave a non-finite number.
 * failureText runs a call and returns its exception message, or an empty string if nothing threw.
 * collect, installed as the Qt message handler around one call, appends each logged message to the
 * list g_logged points at. The database tests insert rows with raw SQL to hold values the query
 * layer would refuse.
 */
#include "core/input_limits.h"
#include "db/bounded_updates.h"
#include "db/row_json.h"
#include "db/validation.h"
#include "support/database_fixture.h"

#include <QStringList>
#include <QtMessageHandler>
#include <SQLiteCpp/SQLiteCpp.h>
#include <cmath>
#include <limits>

namespace {

const Timestamp kLimitsCreated = Timestamp::fromSecs(1'704'067'200);
const double kInf = std::numeric_limits<double>::infinity();

// Only std::exception is caught; anything else propagates to the test.
QString failureText(const std::function<void()> &write)
{
    try {
        write();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Null outside the capture window, so messages logged then are dropped.
QStringList *g_logged = nullptr;
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (g_logged)
        g_logged->append(message);
}

} // namespace

TEST(InputLimits, NumbersBelowTheLimitPassAndNothingElseDoes)
{
    // The limit lies between 9,999,999,999,999.99 and 1e13 in magnitude, for both signs;
    // infinities and NaN are refused as well.
    for (double accepted : {0.0, 0.01, -250.5, 9'999'999'999'999.99, -9'999'999'999'999.99})
        EXPECT_TRUE(InputLimits::acceptsNumber(accepted)) << accepted;
    for (double refused : {1e13, -1e13, 1e308, kInf, -kInf, std::nan("")})
        EXPECT_FALSE(InputLimits::acceptsNumber(refused)) << refused;
}

TEST(InputLimits, ValuesInErrorTextsAreCutAndContactsMasked)
{
    EXPECT_EQ(InputLimits::shortValue(QStringLiteral("Rent")), QStringLiteral("Rent"));
    // Exactly 40 characters are kept whole; the million-character value is cut to 40 and followed
    // by its full length.
    EXPECT_EQ(InputLimits::shortValue(QString(40, QLatin1Char('a'))), QString(40, QLatin1Char('a')));
    EXPECT_EQ(InputLimits::shortValue(QString(1'000'000, QLatin1Char('a'))),
              QString(40, QLatin1Char('a')) + QStringLiteral("… (1000000 characters)"));
    // A character outside the basic plane is never cut in half.
    const QString emoji = QString(39, QLatin1Char('a')) + QString::fromUtf8("😀😀");
    // 39 'a' plus two emoji is 43 UTF-16 units; unit 40 is the first half of a surrogate pair, so
    // the cut stops at 39, and the count reports 43 units.
    EXPECT_EQ(InputLimits::shortValue(emoji),
              QString(39, QLatin1Char('a')) + QStringLiteral("… (43 characters)"));

    // The digit string keeps its first two characters, the word keeps none, and an empty value
    // stays empty.
    EXPECT_EQ(InputLimits::maskedContact(QStringLiteral("01712345678")), QStringLiteral("01***"));
    EXPECT_EQ(InputLimits::maskedContact(QStringLiteral("Dhaka")), QStringLiteral("***"));
    EXPECT_EQ(InputLimits::maskedContact(QString()), QString());
}

// Every real column is an amount, price, quantity or rate; the query layer refuses what no form
// would let through, whoever writes.
TEST(InputLimits, TheWriteValidationRefusesHugeAndInfiniteNumbers)
{
    // Each case fills one real field out of range and expects a result naming only that field,
    // with the shared message below.
    const struct
    {
        const char *name;
        std::function<VerificationResult()> check;
        const char *field;
    } cases[] = {
        {"entry amount",
         [] {
             return validateIntegrity(
                 TransactionsCompanion{.amount = 1e13, .isIncome = true, .date = kLimitsCreated}, true);
         },
         "amount"},
        {"wallet balance",
         [] {
             return validateIntegrity(
                 WalletsCompanion{.name = "Cash", .balance = -kInf, .createdAt = kLimitsCreated});
         },
         "balance"},
        {"ledger amount", [] { return validateIntegrity(LedgerTransactionsCompanion{.amount = 1e308}); },
         "amount"},
        {"selling price", [] { return validateIntegrity(ProductsCompanion{.sellingPrice = std::nan("")}); },
         "sellingPrice"},
        {"line quantity", [] { return validateIntegrity(SaleItemsCompanion{.quantity = 2e13}); }, "quantity"},
        {"stock of a whole record",
         [] {
             Product product;
             product.currentStock = 1e20;
             return validateIntegrity(product);
         },
         "currentStock"},
    };
    const QString message = QStringLiteral("The value is too large (the limit is 10,000,000,000,000).");
    for (const auto &c : cases) {
        const VerificationResult result = c.check();
        EXPECT_EQ(result, (VerificationResult{{QLatin1String(c.field), message}})) << c.name;
    }
    // A value just under the limit gives an empty result.
    EXPECT_TRUE(validateIntegrity(TransactionsCompanion{.amount = 9'999'999'999'999.0}).empty());
}

TEST(InputLimits, ARefusedWriteNamesItsValuesInShortAndItsContactsMasked)
{
    // A million copies of U+0995 as the name, plus a phone number and an address that must not
    // appear in the error.
    PersonsCompanion person{.name = QString(1'000'000, QChar(0x0995)),
                            .phoneNumber = std::optional<QString>(QStringLiteral("01712345678")),
                            .address = std::optional<QString>(QStringLiteral("House 12, Road 5, Dhanmondi")),
                            .createdAt = kLimitsCreated};
    const QString text = failureText([&] { ensureValid(person, true); });
    // The text stays under 1,000 characters, though the name alone is a million.
    EXPECT_LT(text.size(), 1000) << text.size();
    EXPECT_NE(text.indexOf(QStringLiteral("name: Value(") + QString(40, QChar(0x0995)) +
                           QStringLiteral("… (1000000 characters))")),
              -1)
        << text.left(400).toStdString();
    EXPECT_EQ(text.indexOf(QStringLiteral("12345678")), -1);
    EXPECT_EQ(text.indexOf(QStringLiteral("Dhanmondi")), -1);
    EXPECT_NE(text.indexOf(QStringLiteral("• name: Must at most be 200 characters long.")), -1);
}

// Texts read from files (a backup's dates, a column holding text where a number belongs) reach the
// notices only in short.
TEST(InputLimits, ErrorTextsAboutValuesReadFromFilesCarryOnlyAPrefix)
{
    // An input of 100,005 characters.
    const QString huge = QStringLiteral("2024-") + QString(100'000, QLatin1Char('7'));
    const QString text = failureText([&] { parseIsoTimestamp(huge); });
    // The message quotes only a prefix of the input and stays under 200 characters.
    EXPECT_TRUE(text.startsWith(QStringLiteral("FormatException: Invalid date format: 2024-777")))
        << text.left(80).toStdString();
    EXPECT_LT(text.size(), 200);
}

using InputLimitsWrites = DatabaseTest;

TEST_F(InputLimitsWrites, TheSyncErrorOfAPartyPrintsNoContact)
{
    const qint64 partyId = db.addPartyWithSync(
        PartiesCompanion{.name = "Rahim Traders", .type = "customer", .createdAt = kLimitsCreated});
    QStringList logged;
    g_logged = &logged;
    // The handler is swapped only around the call, and the previous one is restored right after.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const QString error = failureText([&] {
        db.syncPartyToPerson(partyId, QString(300, QLatin1Char('R')), QStringLiteral("01712345678"),
                             QStringLiteral("House 12, Road 5, Dhanmondi"), std::nullopt);
    });
    qInstallMessageHandler(previous);
    g_logged = nullptr;

    // One log line is expected. Neither it nor the thrown text may hold the masked contact parts
    // or any run of 41 R's, so the 300-character name appears cut.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().startsWith(QStringLiteral("Error syncing party to person: ")));
    for (const QString &text : {logged.first(), error}) {
        EXPECT_EQ(text.indexOf(QStringLiteral("12345678")), -1) << text.toStdString();
        EXPECT_EQ(text.indexOf(QStringLiteral("Dhanmondi")), -1) << text.toStdString();
        EXPECT_EQ(text.indexOf(QString(41, QLatin1Char('R'))), -1);
    }
}

// Balances and stock move by single statements; one whose result would not be a finite number is
// refused and leaves the row as it was.
TEST_F(InputLimitsWrites, BalanceAndStockChangesThatWouldNotStayFiniteAreRefused)
{
    SQLite::Database &c = db.connection();
    // An older file, written before amounts had a limit.
    c.exec("INSERT INTO wallets (id, name, balance, is_default, \"order\", created_at, status) "
           "VALUES (1, 'Huge', 1e308, 1, 0, 0, 'active'), (2, 'Gone wild', 1e999, 0, 1, 0, 'active')");
    c.exec("INSERT INTO products (id, name, unit, purchase_price, selling_price, current_stock, "
           "minimum_stock, created_at, status) VALUES (1, 'Rice', 'kg', 1, 1, 1e308, 0, 0, 'active')");
    const auto balance = [&](int id) {
        return c.execAndGet("SELECT balance FROM wallets WHERE id = " + std::to_string(id)).getDouble();
    };

    // 1e308 + 1e308 overflows to infinity, so both methods refuse, and the balance stays 1e308.
    EXPECT_THROW(db.updateWalletBalance(1, true, 1e308), NonFiniteResultException);
    EXPECT_THROW(db.updateWalletBalanceForLedger(1, true, 1e308), NonFiniteResultException);
    EXPECT_EQ(balance(1), 1e308);
    // Taking money out of an infinite wallet must not create it elsewhere.
    EXPECT_THROW(db.transaction([&] {
        db.updateWalletBalance(2, false, 100);
        db.updateWalletBalance(1, true, 100);
    }),
                 NonFiniteResultException);
    EXPECT_EQ(balance(1), 1e308);
    EXPECT_THROW(db.updateWalletBalance(1, true, kInf), NonFiniteResultException);
    EXPECT_THROW(db.updateProductStock(1, true, 1e308), NonFiniteResultException);
    EXPECT_EQ(c.execAndGet("SELECT current_stock FROM products WHERE id = 1").getDouble(), 1e308);

    // What stays finite goes through, and a missing row is still no error.
    db.updateWalletBalance(1, false, 1e308);
    EXPECT_EQ(balance(1), 0.0);
    db.updateProductStock(1, false, 1e308);
    // Unknown ids throw nothing, even with amounts that would be refused on a real row.
    EXPECT_NO_THROW(db.updateWalletBalance(99, true, 1e308));
    EXPECT_NO_THROW(db.updateProductStock(99, true, kInf));

    // A number column holding a long text from an older file is named in short when read.
    c.exec("UPDATE wallets SET balance = '" + std::string(5000, 'z') + "' WHERE id = 1");
    const QString readError = failureText([&] { db.getWalletById(1); });
    EXPECT_NE(readError.indexOf(QStringLiteral("Cannot read column \"balance\"")), -1)
        << readError.left(200).toStdString();
    EXPECT_LT(readError.size(), 300);
}
