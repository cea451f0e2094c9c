/*
 * Table-driven tests of ExpressionEvaluator::calculate, plus direct tests of formatResult and
 * parsePlainDecimal. Each table case pairs an input with either the expected formatted string or
 * nullopt for failure. The cases pin down the rules. Whole results print with no decimals and
 * fractions with two, × and ÷ are accepted alongside * and /, and % divides the number before it
 * by a hundred. Dangling operators and blanks are dropped, and anything outside a 64-bit integer,
 * or any non-ASCII digit, fails.
 */
#include "services/expression_evaluator.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

// An empty result means calculate must return an empty optional for that text.
struct CalculateCase
{
    const char *text;
    std::optional<const char *> result;
};

// PrintTo lets gtest name a failing case by its input text rather than by raw bytes.
void PrintTo(const CalculateCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class ExpressionEvaluatorCalculate : public ::testing::TestWithParam<CalculateCase>
{
};

TEST_P(ExpressionEvaluatorCalculate, GivesTheFormattedValueOrNothing)
{
    const auto &c = GetParam();
    const auto result = ExpressionEvaluator::calculate(QString::fromUtf8(c.text));
    if (c.result) {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->toStdString(), *c.result);
    } else {
        // gtest evaluates the streamed message only when the check fails, which happens only when
        // the result holds a value, so the dereference never reads an empty optional.
        EXPECT_FALSE(result.has_value()) << result->toStdString();
    }
}

// Worked cases: "200+10%" is 200 + 0.1 = 200.1, shown as "200.10"; "12.5%×8" is 0.125 × 8 = 1,
// shown as "1"; "9007199254740993" comes back as "...992" because a double cannot hold that odd
// number above 2^53.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionEvaluatorCalculate,
    ::testing::Values(
        // Division and the two-decimal format of fractions.
        CalculateCase{"7÷2", "3.50"}, CalculateCase{"6÷3", "2"}, CalculateCase{"1÷3", "0.33"},
        CalculateCase{"2÷3", "0.67"}, CalculateCase{"0.1+0.2", "0.30"}, CalculateCase{"7/2", "3.50"},
        // Precedence: multiplication and division first, equal operators left to right.
        CalculateCase{"2×3+1", "7"}, CalculateCase{"1+2×3", "7"}, CalculateCase{"10-4-3", "3"},
        CalculateCase{"8÷4÷2", "1"}, CalculateCase{"2*3-8/4", "4"}, CalculateCase{"(1+2)×3", "9"},
        // Unary minus.
        CalculateCase{"-5+3", "-2"}, CalculateCase{"-5", "-5"}, CalculateCase{"5×-3", "-15"},
        CalculateCase{"5--3", "8"}, CalculateCase{"-0", "0"}, CalculateCase{"-2.5+1", "-1.50"},
        // Percent: a plain hundredth of the number before it.
        CalculateCase{"50%", "0.50"}, CalculateCase{"50%×200", "100"}, CalculateCase{"200+10%", "200.10"},
        CalculateCase{"12.5%×8", "1"}, CalculateCase{"5%", "0.05"}, CalculateCase{"50%5", std::nullopt},
        CalculateCase{"%5", std::nullopt},
        // Trailing operators and blanks are dropped.
        CalculateCase{"12+", "12"}, CalculateCase{"12+× ", "12"}, CalculateCase{"12 + 3 ", "15"},
        CalculateCase{"3×-", "3"},
        // Nothing left to evaluate.
        CalculateCase{"", std::nullopt}, CalculateCase{"-", std::nullopt}, CalculateCase{"+ ", std::nullopt},
        CalculateCase{"×÷", std::nullopt}, CalculateCase{"   ", std::nullopt},
        // Failures: division by zero, syntax, letters, exponents, results beyond a 64-bit integer.
        CalculateCase{"1÷0", std::nullopt}, CalculateCase{"0÷0", std::nullopt},
        CalculateCase{"1÷(2-2)", std::nullopt}, CalculateCase{"1..2", std::nullopt},
        CalculateCase{"1.2.3", std::nullopt}, CalculateCase{"1 2", std::nullopt},
        CalculateCase{"(1+2", std::nullopt}, CalculateCase{"abc", std::nullopt},
        CalculateCase{"1e5", std::nullopt}, CalculateCase{"nan", std::nullopt},
        CalculateCase{"0x10", std::nullopt}, CalculateCase{"১২+১", std::nullopt},
        CalculateCase{"9999999999×9999999999", std::nullopt},
        // Plain numbers, points at either end.
        CalculateCase{"12.", "12"}, CalculateCase{".5", "0.50"}, CalculateCase{"56", "56"},
        CalculateCase{"9007199254740993", "9007199254740992"}));

// -0.001 rounds to "0.00" with no sign, 1e18 still fits an int64 and prints whole, and
// 9223372036854775808.0 is 2^63, one past the int64 maximum, so it fails along with infinity and
// NaN.
TEST(ExpressionEvaluator, FormatsWholeNumbersPlainAndFractionsWithTwoDecimals)
{
    EXPECT_EQ(ExpressionEvaluator::formatResult(12.0), QStringLiteral("12"));
    EXPECT_EQ(ExpressionEvaluator::formatResult(-3.0), QStringLiteral("-3"));
    EXPECT_EQ(ExpressionEvaluator::formatResult(200.1), QStringLiteral("200.10"));
    EXPECT_EQ(ExpressionEvaluator::formatResult(-0.001), QStringLiteral("0.00"));
    EXPECT_EQ(ExpressionEvaluator::formatResult(1e18), QStringLiteral("1000000000000000000"));
    EXPECT_FALSE(ExpressionEvaluator::formatResult(9223372036854775808.0));
    EXPECT_FALSE(ExpressionEvaluator::formatResult(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(ExpressionEvaluator::formatResult(std::numeric_limits<double>::quiet_NaN()));
}

// Accepted forms allow a sign, surrounding blanks and a point at either end. Exponents, hex,
// commas, operators, percent signs, doubled signs and non-ASCII digits are all rejected. 400 nines
// overflow a double to infinity, so the finite-only rule rejects that text too.
TEST(ExpressionEvaluator, PlainDecimalsAcceptOnlyFiniteDecimalNumbers)
{
    EXPECT_EQ(ExpressionEvaluator::parsePlainDecimal(QStringLiteral("12")), 12.0);
    EXPECT_EQ(ExpressionEvaluator::parsePlainDecimal(QStringLiteral(" -3.5 ")), -3.5);
    EXPECT_EQ(ExpressionEvaluator::parsePlainDecimal(QStringLiteral("+.5")), 0.5);
    EXPECT_EQ(ExpressionEvaluator::parsePlainDecimal(QStringLiteral("7.")), 7.0);
    for (const char *bad : {"", "-", ".", "nan", "inf", "-Infinity", "0x1A", "1e3", "1E3", "1,5", "1.2.3",
                            "7×8", "12%", "--1", "১২"}) {
        EXPECT_FALSE(ExpressionEvaluator::parsePlainDecimal(QString::fromUtf8(bad))) << bad;
    }
    EXPECT_FALSE(ExpressionEvaluator::parsePlainDecimal(QString(400, QLatin1Char('9'))));
}

} // namespace
