/*
 * Tests for the dashboard's two summary queries: purchase and sales totals, dues and VAT taken
 * from the stored grand totals of documents that are not soft-deleted, and total stock over the
 * products that are not soft-deleted. They use TradeTest's helpers to write documents and
 * products. The last test seeds a large random book, builds the expected figures by hand from the
 * full lists, and uses StatementCounter to require exactly one SQL statement per summary.
 */
#include "db/statement_counter.h"
#include "db/trade_fixture.h"

#include <QRandomGenerator>

namespace {

class SummaryQueriesTest : public TradeTest
{
};

} // namespace

TEST_F(SummaryQueriesTest, AnEmptyBookGivesZeros)
{
    // With no documents or products, both summaries compare equal to value-initialised structs.
    EXPECT_EQ(db.getPurchaseSalesSummary(), PurchaseSalesSummary{});
    EXPECT_EQ(db.getStockSummary(), StockSummary{});
}

TEST_F(SummaryQueriesTest, TotalsAreTheStoredGrandTotalsOfActiveDocuments)
{
    // Lines 1,000 + shipping 50 + other cost 20, stored as its grand total.
    insertPurchase({.number = "P-01", .total = 1070, .paid = 1000, .due = 70});
    // The soft-deleted P-03 and S-02 are left out, so purchases total 1070 + 500 = 1570, purchase
    // dues 70 + 500 = 570 and purchase VAT 0 + 25 = 25.
    insertPurchase({.number = "P-02", .total = 500, .due = 500, .vat = 25});
    db.softDeletePurchase(insertPurchase({.number = "P-03", .total = 9999, .due = 9999, .vat = 99}));
    insertSale({.number = "S-01", .total = 800, .paid = 500, .due = 300, .vat = 40});
    db.softDeleteSale(insertSale({.number = "S-02", .total = 7777, .due = 7777, .vat = 77}));

    const PurchaseSalesSummary summary = db.getPurchaseSalesSummary();
    EXPECT_EQ(summary.totalPurchases, 1570);
    EXPECT_EQ(summary.purchaseDue, 570);
    EXPECT_EQ(summary.purchaseVat, 25);
    EXPECT_EQ(summary.totalSales, 800);
    EXPECT_EQ(summary.salesDue, 300);
    EXPECT_EQ(summary.salesVat, 40);
}

TEST_F(SummaryQueriesTest, StockCountsActiveProductsWithTheirSign)
{
    // Negative stock counts with its sign: 5 + (-2) = 3. The deleted product's 100 is not counted.
    addProduct("A", 5);
    addProduct("B", -2);
    db.softDeleteProduct(addProduct("Deleted", 100));
    EXPECT_EQ(db.getStockSummary().totalStock, 3);
}

// Each figure is one statement and equals the sums over the active lists that the dashboard shows.
TEST_F(SummaryQueriesTest, GroupedFiguresEqualTheHandSumsOnASeededBook)
{
    // A fixed seed makes the book the same on every run, so a failure can be reproduced.
    QRandomGenerator random(11);
    // Amounts run from 0 to 1999.5 in steps of 0.5. Halves are exact in binary floating point, so
    // sums taken in any order agree exactly and EXPECT_EQ can compare the doubles.
    const auto amount = [&] { return 0.5 * random.bounded(0, 4000); };
    for (int i = 0; i < 150; ++i) {
        const Document d{.number = QStringLiteral("D-%1").arg(i),
                         .date = day(1 + random.bounded(28)),
                         .total = amount(),
                         .paid = amount(),
                         .due = amount(),
                         .vat = amount()};
        const qint64 sale = insertSale(d);
        const qint64 purchase = insertPurchase(d);
        // About one document in four, and one product in five below, is soft-deleted, so the
        // summaries have rows to leave out.
        if (random.bounded(4) == 0)
            db.softDeleteSale(sale);
        if (random.bounded(4) == 0)
            db.softDeletePurchase(purchase);
        // Stock runs from -100 to 99.75 in steps of 0.25, which is also exact in floating point,
        // and includes negative values.
        const qint64 product = addProduct(QStringLiteral("P%1").arg(i), 0.25 * random.bounded(-400, 400));
        if (random.bounded(5) == 0)
            db.softDeleteProduct(product);
    }

    PurchaseSalesSummary expected;
    for (const Purchase &p : db.getAllPurchases()) {
        expected.totalPurchases += p.totalAmount;
        expected.purchaseDue += p.dueAmount;
        expected.purchaseVat += p.vatAmount;
    }
    for (const Sale &s : db.getAllSales()) {
        expected.totalSales += s.totalAmount;
        expected.salesDue += s.dueAmount;
        expected.salesVat += s.vatAmount;
    }
    StockSummary expectedStock;
    for (const Product &p : db.getAllProducts())
        expectedStock.totalStock += p.currentStock;

    // The counter is created only after seeding, so it records only the statements run by the two
    // summary calls.
    StatementCounter counter(db.connection());
    EXPECT_EQ(db.getPurchaseSalesSummary(), expected);
    EXPECT_EQ(db.getStockSummary(), expectedStock);
    EXPECT_EQ(counter.count(), 2);
}
