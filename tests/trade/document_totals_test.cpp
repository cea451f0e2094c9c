// A document's sums are compared bit for bit: doubles added in another order can differ in the last
// bit, and the form, the stored document and its invoice must show one and the same total.

#include "invoice/invoice_format.h"
#include "trade/document_entry_form.h"
#include "trade/document_totals.h"
#include "trade_fixture.h"

#include <bit>
#include <cstdint>
#include <iomanip>
#include <sstream>

namespace {

std::string exactly(double value)
{
    std::ostringstream out;
    out << std::setprecision(17) << value << " (" << std::hexfloat << value << ")";
    return out.str();
}

#define EXPECT_SAME_BITS(actual, expected)                                                                   \
    EXPECT_EQ(std::bit_cast<std::uint64_t>(double(actual)), std::bit_cast<std::uint64_t>(double(expected)))  \
        << #actual << " is " << exactly(actual) << ", expected " << exactly(expected)

TEST(DocumentTotals, AddUpInOneOrderToTheLastBit)
{
    struct Line
    {
        double quantity;
        double unitPrice;
    };
    struct Case
    {
        const char *name;
        QList<Line> lines;
        DocumentCharges charges;
        double subtotal;
        double grandTotal;
    };
    const Case cases[] = {
        {"no lines: the charges alone", {}, {.shipping = 5, .other = 2}, 0.0, 7.0},
        // From the last line backwards the sum would be 0.6.
        {"lines in their order", {{1, 0.1}, {1, 0.2}, {1, 0.3}}, {}, 0.6000000000000001, 0.6000000000000001},
        {"a line is its quantity times its price", {{3, 0.1}}, {}, 0.30000000000000004, 0.30000000000000004},
        // Costs added before the lines would make 1e16 + 2.
        {"costs after the lines", {{1, 1e16}}, {.shipping = 1, .other = 1}, 1e16, 1e16},
        // Taken off before the VAT was added, the discount would leave 2.7755575615628914e-17.
        {"the discount last", {{1, 0.1}}, {.vat = 0.2, .discount = 0.3}, 0.1, 5.551115123125783e-17},
        // A free line priced -0 must not show "-0.00": the sum starts from +0.
        {"a free line has no sign", {{2, -0.0}}, {}, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentTotals totals;
        for (const Line &line : c.lines)
            totals.addLine(line.quantity, line.unitPrice);
        EXPECT_SAME_BITS(totals.subtotal(), c.subtotal);
        EXPECT_SAME_BITS(totals.grandTotal(c.charges), c.grandTotal);
    }
}

class DocumentTotalsAgreeTest : public TradeControllerTest
{
};

// Figures whose sum depends on the order of its additions, typed into the sale form: the total the
// form shows is the one the book stores and the one the sale's invoice adds up.
TEST_F(DocumentTotalsAgreeTest, TheFormTheStoredSaleAndItsInvoiceShowOneTotal)
{
    const QList<qint64> products = {addProductRow(QStringLiteral("Salt"), 10),
                                    addProductRow(QStringLiteral("Lentils"), 10),
                                    addProductRow(QStringLiteral("Oil"), 10)};
    shop->loadAllData();
    DocumentEntryForm form(DocumentEntryForm::Kind::Sale, shop);
    form.openNew();
    const QStringList prices = {QStringLiteral("0.1"), QStringLiteral("0.2"), QStringLiteral("0.3")};
    for (int row = 0; row < products.size(); ++row) {
        if (row > 0)
            form.addEmptyItem();
        form.pickProduct(row, *db.getProductById(products[row]));
        form.setPriceText(row, prices[row]);
    }
    form.setText(DocumentEntryForm::Field::Vat, QStringLiteral("7.5"));
    form.setText(DocumentEntryForm::Field::Shipping, QStringLiteral("0.2"));
    form.setText(DocumentEntryForm::Field::Other, QStringLiteral("0.3"));
    form.setText(DocumentEntryForm::Field::Discount, QStringLiteral("0.7"));
    form.setText(DocumentEntryForm::Field::Paid, QStringLiteral("0"));
    const double shown = form.grandTotal();
    // Each of the other orders of these additions ends in another last bit.
    EXPECT_SAME_BITS(shown, 0.44500000000000006);

    ASSERT_EQ(form.save(), DocumentEntryForm::SaveOutcome::Posted) << notices.lastError().toStdString();
    ASSERT_EQ(shop->sales().size(), 1);
    const Sale stored = *db.getSaleById(shop->sales().first().id);
    EXPECT_SAME_BITS(stored.totalAmount, shown);
    ASSERT_EQ(invoices.opened.size(), 1);
    EXPECT_SAME_BITS(InvoiceFormat::grandTotal(invoices.opened.first()), shown);
}

} // namespace
