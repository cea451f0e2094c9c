/*
 * Tests the database layer's product-return queries on top of a trade fixture. Each test builds
 * products, wallets, parties and sales with fixture helpers, records returns through addReturn,
 * and then checks stock, wallet balances, status and the read queries. Soft deletion is the action
 * most tests share: they check what it reverses, that it acts only once, and that a deleted return
 * drops out of lists and sums but can still be read by id. returnedQuantityRowByRow recomputes the
 * returned quantity one return at a time, so the single aggregate query can be checked against it.
 */
#include "db/query_errors.h"
#include "db/statement_counter.h"
#include "db/trade_fixture.h"

#include <QRandomGenerator>

namespace {

class ReturnQueriesTest : public TradeTest
{
protected:
    // Defaults for one return: a sale return against document 1 on day 2, with no party, refund,
    // wallet or lines. Tests override only the fields they care about through designated
    // initializers.
    struct ReturnSpec
    {
        QString type = QStringLiteral("sale_return");
        qint64 documentId = 1;
        std::optional<qint64> partyId{};
        double refund = 0.0;
        std::optional<qint64> walletId{};
        Timestamp date = day(2);
        std::vector<Line> lines{};
    };

    // Writes the return header and then each of its lines inside one db.transaction, and yields
    // the header's id. The header's totalAmount is written as 0 whatever the lines hold, and every
    // return written here carries the same return number. A line's totalPrice is quantity times
    // unitPrice, so 4 units at 2.5 give 10. The return type is passed with every line, and the
    // first test shows stock moving differently for each type.
    qint64 addReturn(const ReturnSpec &r)
    {
        return db.transaction([&] {
            const qint64 id =
                db.addProductReturn(ProductReturnsCompanion{.returnNumber = QStringLiteral("R-01"),
                                                            .returnType = r.type,
                                                            .originalTransactionId = r.documentId,
                                                            .partyId = r.partyId,
                                                            .returnDate = r.date,
                                                            .totalAmount = 0.0,
                                                            .refundAmount = r.refund,
                                                            .walletId = r.walletId,
                                                            .createdAt = r.date});
            for (const Line &line : r.lines)
                db.addProductReturnItem(
                    ProductReturnItemsCompanion{.returnId = id,
                                                .productId = line.productId,
                                                .quantity = line.quantity,
                                                .unitPrice = line.unitPrice,
                                                .totalPrice = line.quantity * line.unitPrice,
                                                .createdAt = r.date},
                    r.type);
            return id;
        });
    }

    // The figure as the returns book describes it: one read of the returns, then one per return.
    double returnedQuantityRowByRow(qint64 productId, const QString &kind, qint64 documentId)
    {
        // Adds up the quantity of the matching product's lines across every return the lookup
        // yields. That costs one query for the list plus one per return, which is the cost the
        // aggregate query avoids.
        double sum = 0.0;
        for (const ProductReturn &r : db.getReturnsByTransaction(kind, documentId))
            for (const ProductReturnItem &item : db.getProductReturnItems(r.id))
                if (item.productId == productId)
                    sum += item.quantity;
        return sum;
    }
};

} // namespace

// For every type, stock starts at 3 and a return carries 4 units. A sale return raises stock to 7,
// a purchase return lowers it to -1, and an exchange leaves it at 3. Deleting the return brings
// stock back to 3 in every case. It also reverses the refund of 150: 1150 for a sale return, 850
// for a purchase return, and no change for an exchange.
TEST_F(ReturnQueriesTest, ReturnsMoveStockAndTheirDeleteReversesStockAndRefund)
{
    struct Case
    {
        const char *type;
        double stockAfterReturn{};
        double stockAfterDelete{};
        double balanceAfterDelete{};
    };
    // Stock starts at 3, the wallet at 1000; each return takes 4 units and refunds 150.
    const Case cases[] = {
        {"sale_return", 7, 3, 1150},
        {"purchase_return", -1, 3, 850},
        {"exchange", 3, 3, 1000},
    };
    // Each case creates its own product and wallet, so no case sees the stock or balance left by
    // another.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const qint64 product = addProduct("A", 3);
        const qint64 wallet = addWallet("W", 1000);
        const qint64 id =
            addReturn({.type = c.type, .refund = 150, .walletId = wallet, .lines = {{product, 4}}});
        EXPECT_EQ(stockOf(product), c.stockAfterReturn);
        EXPECT_EQ(db.getProductReturnItems(id).size(), 1);

        // A result of 1 means exactly one return was marked deleted.
        EXPECT_EQ(db.softDeleteProductReturn(id), 1);
        EXPECT_EQ(stockOf(product), c.stockAfterDelete);
        EXPECT_EQ(balanceOf(wallet), c.balanceAfterDelete);
        EXPECT_EQ(db.getProductReturnById(id)->status, "deleted");
        // The line survives the delete, because deletion only changes the header's status.
        EXPECT_EQ(db.getProductReturnItems(id).size(), 1);
    }
}

// One return refunds nothing and the other names no wallet, so neither delete has a wallet to
// credit. Each sale return adds one unit and each delete takes it back, which leaves stock at 0.
TEST_F(ReturnQueriesTest, AReturnWithoutRefundOrWalletMovesNoWalletWhenDeleted)
{
    const qint64 wallet = addWallet("W", 1000);
    const qint64 product = addProduct("A", 0);
    const qint64 noRefund = addReturn({.refund = 0, .walletId = wallet, .lines = {{product, 1}}});
    const qint64 noWallet = addReturn({.refund = 80, .lines = {{product, 1}}});
    db.softDeleteProductReturn(noRefund);
    db.softDeleteProductReturn(noWallet);
    EXPECT_EQ(balanceOf(wallet), 1000);
    EXPECT_EQ(stockOf(product), 0);
}

// A second delete must not reverse the stock and refund again.
TEST_F(ReturnQueriesTest, AReturnThatIsNotActiveIsLeftAlone)
{
    // The first delete moves the wallet from 1000 to 1150 and stock from 2 back to 0. The repeated
    // delete and the delete of the unknown id 999 both report 0 and change neither figure.
    const qint64 wallet = addWallet("W", 1000);
    const qint64 product = addProduct("A", 0);
    const qint64 id = addReturn({.refund = 150, .walletId = wallet, .lines = {{product, 2}}});
    ASSERT_EQ(db.softDeleteProductReturn(id), 1);
    EXPECT_EQ(db.softDeleteProductReturn(id), 0);
    EXPECT_EQ(db.softDeleteProductReturn(999), 0);
    EXPECT_EQ(balanceOf(wallet), 1150);
    EXPECT_EQ(stockOf(product), 0);
}

// Only active sale returns against this sale count for "sale": 3 + 2 = 5. The purchase return of 7
// counts only under the purchase kinds, and the return of 9 against another document is ignored.
// Deleting the return of 3 leaves 2.
TEST_F(ReturnQueriesTest, ReturnedQuantityCountsActiveReturnsOfTheRightKindAgainstTheDocument)
{
    const qint64 a = addProduct("A", 0);
    const qint64 b = addProduct("B", 0);
    const qint64 sale = insertSale({.lines = {{a, 10}}});
    const qint64 first = addReturn({.documentId = sale, .lines = {{a, 3}}});
    addReturn({.documentId = sale, .lines = {{a, 2}}});
    // Neither of these counts for the sale.
    addReturn({.type = "purchase_return", .documentId = sale, .lines = {{a, 7}}});
    addReturn({.documentId = sale + 1, .lines = {{a, 9}}});

    EXPECT_EQ(db.getTotalReturnedQuantity(a, "sale", sale), 5);
    EXPECT_EQ(db.getTotalReturnedQuantity(b, "sale", sale), 0);
    EXPECT_EQ(db.getTotalReturnedQuantity(a, "purchase", sale), 7);
    // Any kind other than "sale" means purchase returns.
    EXPECT_EQ(db.getTotalReturnedQuantity(a, "other", sale), 7);

    db.softDeleteProductReturn(first);
    EXPECT_EQ(db.getTotalReturnedQuantity(a, "sale", sale), 2);
}

TEST_F(ReturnQueriesTest, ReturnedQuantityIsOneAggregateEqualToTheRowByRowSum)
{
    std::vector<qint64> products;
    for (int i = 0; i < 5; ++i)
        products.push_back(addProduct(QStringLiteral("P%1").arg(i)));
    // The fixed seed makes every run build the same 60 returns.
    QRandomGenerator random(7);
    std::vector<qint64> returns;
    for (int i = 0; i < 60; ++i) {
        // Documents fall in 1..4 and dates in days 1..20. Each quantity is a multiple of 0.25
        // between 0.25 and 9.75. Such sums are exact in a double, so EXPECT_EQ holds whatever
        // order the two methods add in.
        ReturnSpec values{.type = random.bounded(2) ? "sale_return" : "purchase_return",
                          .documentId = random.bounded(1, 5),
                          .date = day(1 + random.bounded(20))};
        for (int line = 0; line < 1 + random.bounded(4); ++line)
            values.lines.push_back({products[random.bounded(5)], 0.25 * random.bounded(1, 40)});
        returns.push_back(addReturn(values));
    }
    // A return picked twice is deleted only once, because the second delete is a no-op.
    for (int i = 0; i < 15; ++i)
        db.softDeleteProductReturn(returns[random.bounded(int(returns.size()))]);

    for (const char *kind : {"sale", "purchase"})
        for (qint64 document = 1; document <= 4; ++document)
            for (qint64 product : products) {
                SCOPED_TRACE(testing::Message() << kind << " " << document << " " << product);
                EXPECT_EQ(db.getTotalReturnedQuantity(product, kind, document),
                          returnedQuantityRowByRow(product, kind, document));
            }

    // The aggregate must be a single statement, unlike the row-by-row sum.
    StatementCounter counter(db.connection());
    db.getTotalReturnedQuantity(products[0], "sale", 1);
    EXPECT_EQ(counter.count(), 1);
}

// Of the two purchase returns against document 7, one is deleted. The sale return against 7 and
// the purchase return against 8 are the wrong type or the wrong document, so only the kept return
// is listed for "purchase".
TEST_F(ReturnQueriesTest, ReturnsAgainstADocumentAreTheActiveOnesOfItsKind)
{
    const qint64 kept = addReturn({.type = "purchase_return", .documentId = 7});
    db.softDeleteProductReturn(addReturn({.type = "purchase_return", .documentId = 7}));
    addReturn({.type = "sale_return", .documentId = 7});
    addReturn({.type = "purchase_return", .documentId = 8});

    const QList<ProductReturn> returns = db.getReturnsByTransaction("purchase", 7);
    ASSERT_EQ(returns.size(), 1);
    EXPECT_EQ(returns[0].id, kept);
    EXPECT_EQ(db.getReturnsByTransaction("sale", 7).size(), 1);
}

// The deleted return is dated latest, so it would head the list if deleted returns were not
// filtered out. The active sale returns come newest first by return date (day 5, then day 2), and
// the purchase return appears only in its own list.
TEST_F(ReturnQueriesTest, ListsHoldActiveReturnsOfOneTypeNewestFirst)
{
    const qint64 older = addReturn({.date = day(2)});
    const qint64 newer = addReturn({.date = day(5)});
    const qint64 deleted = addReturn({.date = day(9)});
    db.softDeleteProductReturn(deleted);
    const qint64 purchaseReturn = addReturn({.type = "purchase_return", .date = day(3)});

    const QList<ProductReturn> sales = db.getSaleReturns();
    ASSERT_EQ(sales.size(), 2);
    EXPECT_EQ(sales[0].id, newer);
    EXPECT_EQ(sales[1].id, older);
    ASSERT_EQ(db.getPurchaseReturns().size(), 1);
    EXPECT_EQ(db.getPurchaseReturns()[0].id, purchaseReturn);
    EXPECT_EQ(db.getAllProductReturns("sale_return").size(), 2);
    // Lookup by id still finds a deleted return, and an unknown id gives nullopt.
    EXPECT_EQ(db.getProductReturnById(deleted)->status, "deleted");
    EXPECT_EQ(db.getProductReturnById(999), std::nullopt);
    // addReturn never sets a refund method, so "Cash" is what a return gets without one.
    EXPECT_EQ(db.getProductReturnById(older)->refundMethod, "Cash");
}

TEST_F(ReturnQueriesTest, DetailsHoldThePartyAndTheLinesWithTheirProducts)
{
    const qint64 a = addProduct("A");
    const qint64 b = addProduct("B");
    const qint64 customer = addParty("Rahim");
    const qint64 withParty = addReturn({.partyId = customer, .lines = {{a, 1}, {b, 2}}});
    // For this two-line return the counter pins the full details load at three statements.
    StatementCounter counter(db.connection());
    const ProductReturnWithDetails details = db.getProductReturnWithDetails(withParty);
    EXPECT_EQ(counter.count(), 3);
    EXPECT_EQ(details.party, db.getPartyById(customer));
    // Items come back in line order, each paired with its product: a first, then b.
    ASSERT_EQ(details.items.size(), 2);
    EXPECT_EQ(details.items[0].item, db.getProductReturnItems(withParty)[0]);
    EXPECT_EQ(details.items[0].product, db.getProductById(a));
    EXPECT_EQ(details.items[1].product, db.getProductById(b));

    // A return with no party and no lines gives a null party and an empty item list. An unknown id
    // throws instead of returning an empty result.
    const ProductReturnWithDetails bare = db.getProductReturnWithDetails(addReturn({}));
    EXPECT_EQ(bare.party, std::nullopt);
    EXPECT_TRUE(bare.items.isEmpty());
    EXPECT_THROW(db.getProductReturnWithDetails(999), RecordNotFoundException);
}
