/*
 * Tests the text helpers of InvoiceFormat: prices, quantities with units, rounded amounts and
 * file-name parts. It also checks line, sub- and grand totals, which are recomputed from quantity
 * and price. Table-driven cases use gtest value parameters; each row pairs an input with its exact
 * expected text.
 */
#include "invoice/invoice_format.h"

#include <gtest/gtest.h>

namespace {

struct PriceCase
{
    double amount;
    const char *text;
};

class InvoicePrice : public ::testing::TestWithParam<PriceCase>
{
};

// Whole amounts print with no decimals and all others with two. 99.999 is not whole, so it prints
// as "100.00 Tk" even though it rounds to a whole number.
TEST_P(InvoicePrice, WholeAmountsWithoutDecimalsOthersWithTwo)
{
    EXPECT_EQ(InvoiceFormat::price(GetParam().amount, QStringLiteral("Tk")),
              QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, InvoicePrice,
                         ::testing::Values(PriceCase{1200, "1200 Tk"}, PriceCase{12.5, "12.50 Tk"},
                                           PriceCase{0, "0 Tk"}, PriceCase{-3, "-3 Tk"},
                                           // Not whole, so never "100 Tk".
                                           PriceCase{99.999, "100.00 Tk"},
                                           PriceCase{1234567.891, "1234567.89 Tk"},
                                           PriceCase{0.005, "0.01 Tk"}));

TEST(InvoiceFormat, QuantityWithItsUnit)
{
    const auto q = [](QVariant qty, const char *unit) {
        // Builds a line map holding only qty and unit.
        return InvoiceFormat::quantity({{"qty", qty}, {"unit", QString::fromUtf8(unit)}});
    };
    EXPECT_EQ(q(3, "pcs"), "3 pcs");
    EXPECT_EQ(q(2.0, "pcs"), "2 pcs");
    // Quantities follow the same rule as prices: 2.0 prints "2" and 2.5 prints "2.50".
    EXPECT_EQ(q(2.5, "kg"), "2.50 kg");
    EXPECT_EQ(q(0.333, "লিটার"), QString::fromUtf8("0.33 লিটার"));
}

TEST(InvoiceFormat, LineTotalIsQuantityTimesPriceWhateverTheListSays)
{
    const QVariantMap line{{"name", "Rice"}, {"qty", 2.5}, {"unit", "kg"}, {"price", 80.0}, {"total", 999.0}};
    // The total is qty × price, 2.5 × 80 = 200; the stored total of 999 is ignored.
    EXPECT_DOUBLE_EQ(InvoiceFormat::lineTotal(line), 200.0);
    EXPECT_DOUBLE_EQ(InvoiceFormat::subTotal({line, line}), 400.0);
    InvoiceViewData invoice;
    invoice.products = {line, line};
    invoice.shippingCost = 50;
    invoice.otherCost = 10;
    invoice.vatAmount = 60;
    invoice.discountAmount = 20;
    // 400 subtotal + 50 shipping + 10 other + 60 VAT − 20 discount = 500.
    EXPECT_DOUBLE_EQ(InvoiceFormat::grandTotal(invoice), 500.0);
}

TEST(InvoiceFormat, SampleAmountsRoundHalvesUpwards)
{
    // Rounds halves upwards: 363.75 → 364 and 2.5 → 3.
    EXPECT_EQ(InvoiceFormat::roundedAmount(363.75, "Tk"), "364 Tk");
    EXPECT_EQ(InvoiceFormat::roundedAmount(5213.75, "Tk"), "5214 Tk");
    EXPECT_EQ(InvoiceFormat::roundedAmount(4850, "USD"), "4850 USD");
    EXPECT_EQ(InvoiceFormat::roundedAmount(2.5, "Tk"), "3 Tk");
    EXPECT_EQ(InvoiceFormat::roundedAmount(0, "Tk"), "0 Tk");
    // decimal keeps at least one decimal place, so 500 prints "500.0".
    EXPECT_EQ(InvoiceFormat::decimal(500), "500.0");
    EXPECT_EQ(InvoiceFormat::decimal(2.5), "2.5");
}

struct NameCase
{
    const char *number;
    const char *part;
};

class InvoiceFileName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(InvoiceFileName, NumbersBecomeSafeFileNames)
{
    // Slashes, backslashes, colons, * ? < > | ", tabs and newlines become underscores. Dots,
    // hyphens and Bengali text stay as they are, e.g. "../../etc/passwd" → ".._.._etc_passwd".
    EXPECT_EQ(InvoiceFormat::fileNamePart(QString::fromUtf8(GetParam().number)),
              QString::fromUtf8(GetParam().part));
}

INSTANTIATE_TEST_SUITE_P(Table, InvoiceFileName,
                         ::testing::Values(NameCase{"S-07", "S-07"}, NameCase{"a/b", "a_b"},
                                           NameCase{"..\\..\\boot.ini", ".._.._boot.ini"},
                                           NameCase{"../../etc/passwd", ".._.._etc_passwd"},
                                           NameCase{"C:x*y?<z>|\"", "C_x_y__z___"},
                                           NameCase{"tab\there\nnew", "tab_here_new"},
                                           NameCase{"বিক্রয়-১", "বিক্রয়-১"}));

TEST(InvoiceFormat, FileNamesAreBoundedAndLandInTheFolder)
{
    const QString longNumber(500, QLatin1Char('9'));
    // A 500-digit number is cut to exactly maxFileNamePart characters.
    EXPECT_EQ(InvoiceFormat::fileNamePart(longNumber).size(), InvoiceFormat::maxFileNamePart);
    // The name is "invoice_", the cleaned part, "_", the second argument and ".pdf".
    EXPECT_EQ(InvoiceFormat::pdfFileName(QStringLiteral("a/b"), 1736935200123),
              "invoice_a_b_1736935200123.pdf");
    EXPECT_FALSE(InvoiceFormat::pdfFileName(QStringLiteral("../x"), 1).contains(QLatin1Char('/')));
}

} // namespace
