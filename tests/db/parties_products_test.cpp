/*
 * Tests the product queries: raw stock moves, the low-stock list, the active product list, and
 * insert defaults with full-row updates. Each test adds products through the TradeTest helpers and
 * reads them back. The last test checks the SQL low-stock filter against the same filter done in
 * C++ over the active list of a seeded random book.
 */
#include "db/trade_fixture.h"

#include <QRandomGenerator>
#include <algorithm>

namespace {

class ProductQueriesTest : public TradeTest
{
protected:
    // Comparing names alone makes order mismatches readable in failure output.
    QList<QString> names(const QList<Product> &products)
    {
        QList<QString> out;
        for (const Product &p : products)
            out << p.name;
        return out;
    }
};

} // namespace

TEST_F(ProductQueriesTest, StockMovesByTheQuantityWithoutBound)
{
    struct Case
    {
        double stock;
        bool add;
        double quantity;
        double expected;
    };
    // Stock moves by exactly the quantity either way, with no floor at zero: 2 minus 5 gives -3,
    // and 0.5 plus 0.25 gives exactly 0.75.
    const Case cases[] = {{2, false, 5, -3}, {2, true, 5, 7}, {0.5, true, 0.25, 0.75}, {-1, false, 1, -2}};
    for (const Case &c : cases) {
        const qint64 product = addProduct("A", c.stock);
        db.updateProductStock(product, c.add, c.quantity);
        EXPECT_EQ(stockOf(product), c.expected);
    }
    // An unknown id changes nothing and adds no row, so the four products from the four cases
    // remain.
    db.updateProductStock(999, true, 5);
    EXPECT_EQ(countRows("products"), 4);
}

TEST_F(ProductQueriesTest, LowStockListsActiveProductsAtOrBelowTheirMinimumLowestFirst)
{
    // Boundaries: 5 at a minimum of 5 is listed and 5.001 is not, and the deleted product is left
    // out even though 0 is under 10. The order is by stock: -3, 1, 5.
    addProduct("At minimum", 5, 5);
    addProduct("Just above", 5.001, 5);
    addProduct("Negative", -3, 0);
    addProduct("Below", 1, 4);
    const qint64 deleted = addProduct("Deleted", 0, 10);
    db.softDeleteProduct(deleted);

    EXPECT_EQ(names(db.getLowStockProducts()), (QList<QString>{"Negative", "Below", "At minimum"}));
}

TEST_F(ProductQueriesTest, AProductLoweredBelowZeroTurnsUpInTheLowStockList)
{
    const qint64 product = addProduct("A", 2, 0);
    EXPECT_TRUE(db.getLowStockProducts().isEmpty());
    db.updateProductStock(product, false, 5);
    ASSERT_EQ(db.getLowStockProducts().size(), 1);
    EXPECT_EQ(db.getLowStockProducts()[0].currentStock, -3);
}

TEST_F(ProductQueriesTest, ProductListHoldsActiveProductsNewestFirst)
{
    // The fourth argument sets the order: newest first gives 5, 3, 1, with the deleted 9 left out.
    addProduct("Old", 0, 0, 1);
    addProduct("New", 0, 0, 5);
    addProduct("Middle", 0, 0, 3);
    const qint64 deleted = addProduct("Deleted", 0, 0, 9);
    EXPECT_EQ(db.softDeleteProduct(deleted), 1);
    EXPECT_EQ(db.softDeleteProduct(999), 0);

    EXPECT_EQ(names(db.getAllProducts()), (QList<QString>{"New", "Middle", "Old"}));
    EXPECT_EQ(db.getProductById(deleted)->status, "deleted");
    EXPECT_EQ(db.getProductById(999), std::nullopt);
}

TEST_F(ProductQueriesTest, AProductInsertTakesTheDefaultsAndAReplaceWritesEveryColumn)
{
    // Only the name, prices and createdAt are given, so unit, stock and status take the column
    // defaults.
    const qint64 id = db.addProduct(ProductsCompanion{
        .name = QStringLiteral("Rice"), .sellingPrice = 60.0, .purchasePrice = 50.0, .createdAt = day(1)});
    const Product stored = db.getProductById(id).value();
    EXPECT_EQ(stored.unit, "pcs");
    EXPECT_EQ(stored.currentStock, 0);
    EXPECT_EQ(stored.status, "active");

    const Product changed =
        stored.copyWith({.sku = QStringLiteral("R-1"), .currentStock = 40.0, .unit = QStringLiteral("kg")});
    // updateProduct returns whether a row with that id existed, and the row read back equals the
    // whole object.
    EXPECT_TRUE(db.updateProduct(changed));
    EXPECT_EQ(db.getProductById(id).value(), changed);
    Product missing = changed;
    missing.id = 999;
    EXPECT_FALSE(db.updateProduct(missing));
    EXPECT_THROW(db.addProduct(ProductsCompanion{.name = QString(201, QLatin1Char('x')),
                                                 .sellingPrice = 1.0,
                                                 .purchasePrice = 1.0,
                                                 .createdAt = day(1)}),
                 std::exception);
}

// The filter runs in SQL; it must keep exactly the rows, in the order, that reading every active
// product and keeping those at or below their minimum gives.
TEST_F(ProductQueriesTest, LowStockEqualsFilteringTheActiveProductsOnASeededBook)
{
    // The fixed seed 5 keeps the book the same on every run. Stock spans -10 to 19.5 and minimums
    // 0 to 14.5 in halves, so equal values occur, and roughly one product in six is deleted.
    QRandomGenerator random(5);
    for (int i = 0; i < 200; ++i) {
        const qint64 id = addProduct(QStringLiteral("P%1").arg(i), 0.5 * random.bounded(-20, 40),
                                     0.5 * random.bounded(0, 30));
        if (random.bounded(6) == 0)
            db.softDeleteProduct(id);
    }
    QList<Product> expected;
    for (const Product &p : db.getAllProducts())
        if (p.currentStock <= p.minimumStock)
            expected << p;
    // Ties in stock fall back to id, and the SQL list must match that order.
    std::sort(expected.begin(), expected.end(), [](const Product &a, const Product &b) {
        return a.currentStock != b.currentStock ? a.currentStock < b.currentStock : a.id < b.id;
    });
    EXPECT_EQ(db.getLowStockProducts(), expected);
}
