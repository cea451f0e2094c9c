/*
 * Checks the text helpers behind the ledger forms: reading a typed amount, showing a stored
 * amount, and turning a phone number into a chat number and a chat address. Each test feeds
 * literal inputs and compares them with exact expected outputs, so the tables also spell out what
 * the forms accept.
 */
#include "ledger/ledger_input.h"
#include "ledger/ui/person_detail_screen.h"

#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(LedgerInput, AmountsArePositiveFinitePlainDecimals)
{
    // Each pair is an input text and its expected parse, where nullopt means refused. Surrounding
    // spaces and a bare leading or trailing point are accepted. Zero, any sign, an exponent, hex,
    // digit grouping, inner spaces, an expression and a second point are all refused.
    const std::vector<std::pair<const char *, std::optional<double>>> cases{
        {"500", 500.0},
        {" 12.5 ", 12.5},
        {".5", 0.5},
        {"7.", 7.0},
        {"0.01", 0.01},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"0", std::nullopt},
        {"0.000", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"Infinity", std::nullopt},
        {"1e3", std::nullopt},
        {"1E3", std::nullopt},
        {"0x10", std::nullopt},
        {"1,000", std::nullopt},
        {"12+3", std::nullopt},
        {"5 5", std::nullopt},
        {"১২", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    // The input text is streamed into each failed expectation, so a failing row names itself.
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(LedgerInput::parsePositiveAmount(QString::fromUtf8(text)), expected) << text;
    // A plain decimal too long for a double overflows to infinity and is refused.
    EXPECT_EQ(LedgerInput::parsePositiveAmount(QString(400, QLatin1Char('9'))), std::nullopt);
}

TEST(LedgerInput, StoredAmountsShowAsPlainDecimalsWithAWholeAmountKeepingOneDecimal)
{
    // A whole amount keeps one decimal, so 500 shows as "500.0". A large value such as 1e21 must
    // come out in full digits, not in exponent form.
    EXPECT_EQ(LedgerInput::amountText(500), QStringLiteral("500.0"));
    EXPECT_EQ(LedgerInput::amountText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(LedgerInput::amountText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(LedgerInput::amountText(1234567.89), QStringLiteral("1234567.89"));
    EXPECT_EQ(LedgerInput::amountText(1e21), QStringLiteral("1000000000000000000000.0"));
    for (double v : {0.3, 1.0 / 3.0, 99999.99, 1e-7})
        EXPECT_EQ(LedgerInput::amountText(v).toDouble(), v);
}

TEST(LedgerInput, ChatNumbersCarryTheCountryCode)
{
    // A leading 0 is replaced by +880, so "01712-345678" becomes +8801712345678. A number starting
    // with 880 only gains the plus, and a bare ten digits gains +880. A number that already has a
    // plus keeps its own code. Spaces, dashes and brackets are dropped, and text without digits
    // leaves just "+880".
    const std::vector<std::pair<const char *, const char *>> cases{
        {"01712-345678", "+8801712345678"},
        {"8801712345678", "+8801712345678"},
        {"1712345678", "+8801712345678"},
        {"+880 1712 345678", "+8801712345678"},
        {"+44 (20) 7946-0958", "+442079460958"},
        {"call me", "+880"},
        {"", "+880"},
    };
    for (const auto &[phone, expected] : cases)
        EXPECT_EQ(LedgerInput::chatNumber(QString::fromUtf8(phone)), QString::fromLatin1(expected)) << phone;
}

TEST(LedgerInput, ChatAddressIsTheBaseFollowedByTheNumber)
{
    // The address must be https with the chat number as its whole path.
    const QUrl url = PersonDetailScreen::chatAddress(QStringLiteral("01712-345678"));
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.path(), QStringLiteral("/+8801712345678"));
    EXPECT_TRUE(url.toString().endsWith(QStringLiteral("/+8801712345678")));
}
