/*
 * Checks toFormattedString against a table: thousands separators, at most two decimals with
 * trailing zeros dropped, no sign on values that round to zero, and text for non-finite values.
 */
#include "core/format.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct FormatCase
{
    double value;
    const char *text;
};

class FormatTableTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatTableTest, FormatsWithSeparatorsAndAtMostTwoDecimals)
{
    EXPECT_EQ(toFormattedString(GetParam().value), QString::fromUtf8(GetParam().text));
}

// Examples: 1234.567 rounds to "1,234.57"; 1234.999 carries to "1,235"; 100.10 drops its trailing
// zero to "100.1"; -0.004 rounds to zero and shows as "0" without a minus sign.
INSTANTIATE_TEST_SUITE_P(Amounts, FormatTableTest,
                         ::testing::Values(FormatCase{1234.0, "1,234"}, FormatCase{1234.5, "1,234.5"},
                                           FormatCase{1234.567, "1,234.57"}, FormatCase{1234.999, "1,235"},
                                           FormatCase{0.004, "0"}, FormatCase{1000000.1, "1,000,000.1"},
                                           FormatCase{0.0, "0"}, FormatCase{-0.0, "0"},
                                           FormatCase{-0.004, "0"}, FormatCase{-1234.5, "-1,234.5"},
                                           FormatCase{999.995, "1,000"}, FormatCase{12.05, "12.05"},
                                           FormatCase{100.10, "100.1"}));

// NaN formats as "0", and the infinities as the infinity sign with an optional minus.
TEST(FormatTest, NonFiniteValuesDoNotFail)
{
    EXPECT_EQ(toFormattedString(std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(toFormattedString(std::numeric_limits<double>::infinity()), QString::fromUtf8("∞"));
    EXPECT_EQ(toFormattedString(-std::numeric_limits<double>::infinity()), QString::fromUtf8("-∞"));
}

} // namespace
