/*
 * Tests sale and purchase lines, stock moves, payments, linked ids, listings and whole-row
 * updates. Sale lines lower product stock and purchase lines raise it, deleting them reverses the
 * move, and stock may go below zero. A payment for a matching document raises its paid amount and
 * lowers its due, never below zero. The last test uses temporary triggers that abort a later
 * statement, checking that each multi-row write is undone whole and leaves no transaction open.
 */
#include "db/statement_counter.h"
#include "db/trade_fixture.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <functional>

namespace {

class DocumentItemsTest : public TradeTest
{
};

} // namespace

TEST_F(DocumentItemsTest, SaleLinesLowerTheStockAndDeletingThemPutsItBack)
{
    const qint64 a = addProduct("A", 10);
    const qint64 b = addProduct("B", 10);
    // Lines are {product, quantity}: 10 − 3 = 7 for A and 10 − 2 = 8 for B.
    const qint64 sale = insertSale({.lines = {{a, 3}, {b, 2}}});
    EXPECT_EQ(stockOf(a), 7);
    EXPECT_EQ(stockOf(b), 8);

    // Deleting the lines puts each quantity back on its product before the lines are gone.
    db.deleteSaleItems(sale);
    EXPECT_EQ(stockOf(a), 10);
    EXPECT_EQ(stockOf(b), 10);
    EXPECT_TRUE(db.getSaleItems(sale).isEmpty());
}

TEST_F(DocumentItemsTest, PurchaseLinesRaiseTheStockAndDeletingThemMayGoBelowZero)
{
    const qint64 a = addProduct("A", 0);
    const qint64 purchase = insertPurchase({.number = "P-01", .lines = {{a, 5}}});
    EXPECT_EQ(stockOf(a), 5);
    insertSale({.lines = {{a, 4}}});
    EXPECT_EQ(stockOf(a), 1);

    db.deletePurchaseItems(purchase);
    // Stock has no floor: 1 − 5 = −4.
    EXPECT_EQ(stockOf(a), -4);
    EXPECT_TRUE(db.getPurchaseItems(purchase).isEmpty());
}

TEST_F(DocumentItemsTest, StockMovesInOneStatementWithoutReadingTheProduct)
{
    const qint64 a = addProduct("A", 2);
    StatementCounter counter(db.connection());
    // false lowers the stock, 2 − 5 = −3, in one UPDATE with no read of the product first.
    db.updateProductStock(a, false, 5);
    ASSERT_EQ(counter.count(), 1);
    EXPECT_EQ(counter.countStartingWith("UPDATE"), 1);
    EXPECT_EQ(stockOf(a), -3);
}

TEST_F(DocumentItemsTest, ALineForAMissingProductIsRefusedAndMovesNoStock)
{
    const qint64 a = addProduct("A", 10);
    const qint64 sale = insertSale({.lines = {{a, 1}}});
    // Product 999 does not exist, so the line is refused with an exception.
    EXPECT_THROW(db.addSaleItem(SaleItemsCompanion{.saleId = sale,
                                                   .productId = 999,
                                                   .quantity = 1.0,
                                                   .unitPrice = 1.0,
                                                   .totalPrice = 1.0,
                                                   .createdAt = day(1)}),
                 std::exception);
    EXPECT_EQ(db.getSaleItems(sale).size(), 1);
    // Still 9, from the sale's single line, so the refused line moved no stock.
    EXPECT_EQ(stockOf(a), 9);
}

TEST_F(DocumentItemsTest, AFailingLineUndoesTheWholeCallersPosting)
{
    const qint64 a = addProduct("A", 10);
    // The line for product 999 throws inside db.transaction. The sale row and the first line's
    // stock change are rolled back with it, and the exception still reaches the caller.
    EXPECT_THROW(db.transaction([&] { insertSale({.lines = {{a, 3}, {999, 1}}}); }), std::exception);
    EXPECT_EQ(stockOf(a), 10);
    EXPECT_EQ(countRows("sales"), 0);
    EXPECT_EQ(countRows("sale_items"), 0);
}

TEST_F(DocumentItemsTest, PaymentsRaiseThePaidAmountAndLowerTheDueNotBelowZero)
{
    struct Case
    {
        const char *type;
        double paid, due, payment;
        double expectedPaid, expectedDue;
    };
    // Paid rises by the full payment and due falls but stops at 0. In the first case 600 + 400 =
    // 1000 paid, and due 300 − 400 becomes 0, not −100. A due already at 0 stays 0.
    const Case cases[] = {
        {"sale", 600, 300, 400, 1000, 0},
        {"sale", 600, 300, 100, 700, 200},
        {"purchase", 0, 500, 200, 200, 300},
        {"purchase", 100, 0, 50, 150, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3 %4").arg(c.type).arg(c.paid).arg(c.due).arg(c.payment).toStdString());
        const bool sale = QLatin1String(c.type) == QLatin1String("sale");
        const Document d{.total = c.paid + c.due, .paid = c.paid, .due = c.due};
        const qint64 id = sale ? insertSale(d) : insertPurchase(d);
        db.addPaymentHistory(PaymentHistoryCompanion{.transactionType = QString::fromLatin1(c.type),
                                                     .transactionId = id,
                                                     .amount = c.payment,
                                                     .paymentMethod = QStringLiteral("Cash"),
                                                     .paymentDate = day(2),
                                                     .createdAt = day(2)});
        const double paid = sale ? db.getSaleById(id)->paidAmount : db.getPurchaseById(id)->paidAmount;
        const double due = sale ? db.getSaleById(id)->dueAmount : db.getPurchaseById(id)->dueAmount;
        EXPECT_EQ(paid, c.expectedPaid);
        EXPECT_EQ(due, c.expectedDue);
    }
}

TEST_F(DocumentItemsTest, APaymentForAnotherTypeOrAMissingDocumentOnlyStoresThePayment)
{
    const qint64 sale = insertSale({.total = 900, .paid = 600, .due = 300});
    const auto payment = [&](const char *type, qint64 documentId) {
        return PaymentHistoryCompanion{.transactionType = QString::fromLatin1(type),
                                       .transactionId = documentId,
                                       .amount = 100.0,
                                       .paymentMethod = QStringLiteral("Cash"),
                                       .paymentDate = day(2),
                                       .createdAt = day(2)};
    };
    // "refund" matches neither a sale nor a purchase, so only the payment row is stored.
    db.addPaymentHistory(payment("refund", sale));
    // No sale has id 999, so nothing but the payment is stored.
    db.addPaymentHistory(payment("sale", 999));
    // The WithoutUpdate variant stores the payment even for a matching sale and leaves the sale as
    // it was.
    db.addPaymentHistoryWithoutUpdate(payment("sale", sale));
    EXPECT_EQ(countRows("payment_history"), 3);
    EXPECT_EQ(db.getSaleById(sale)->paidAmount, 600);
    EXPECT_EQ(db.getSaleById(sale)->dueAmount, 300);
}

TEST_F(DocumentItemsTest, LinkUpdatesWriteBothColumnsAndNothingElse)
{
    const qint64 sale = insertSale({.total = 100, .paid = 100});
    db.updateSaleLinkedIds(sale, 11, 12);
    // Both link columns are written on every call, so std::nullopt stores NULL over the earlier
    // 12.
    db.updateSaleLinkedIds(sale, 21, std::nullopt);
    const Sale stored = db.getSaleById(sale).value();
    EXPECT_EQ(stored.linkedTransactionId, 21);
    EXPECT_EQ(stored.linkedLedgerTransactionId, std::nullopt);
    // paidAmount is untouched by the link update.
    EXPECT_EQ(stored.paidAmount, 100);

    const qint64 purchase = insertPurchase({.number = "P-01"});
    db.updatePurchaseLinkedIds(purchase, std::nullopt, 5);
    EXPECT_EQ(db.getPurchaseById(purchase)->linkedTransactionId, std::nullopt);
    EXPECT_EQ(db.getPurchaseById(purchase)->linkedLedgerTransactionId, 5);
}

TEST_F(DocumentItemsTest, ListsHoldActiveDocumentsNewestFirstWhileReadsByIdFindAny)
{
    const qint64 older = insertSale({.number = "S-01", .date = day(1)});
    const qint64 newer = insertSale({.number = "S-02", .date = day(3)});
    const qint64 gone = insertSale({.number = "S-03", .date = day(2)});
    db.softDeleteSale(gone);

    QList<qint64> ids;
    for (const Sale &s : db.getAllSales())
        ids << s.id;
    // The list holds only active sales, newest date first: day 3 before day 1, with the deleted
    // day-2 sale left out.
    EXPECT_EQ(ids, (QList<qint64>{newer, older}));
    // A read by id still finds the deleted sale, and returns std::nullopt only for an id with no
    // row.
    EXPECT_EQ(db.getSaleById(gone)->status, "deleted");
    EXPECT_EQ(db.getSaleById(999), std::nullopt);

    const qint64 p1 = insertPurchase({.number = "P-01", .date = day(5)});
    const qint64 p2 = insertPurchase({.number = "P-02", .date = day(4)});
    ids.clear();
    for (const Purchase &p : db.getAllPurchases())
        ids << p.id;
    // Ordered by date, not by insertion: p1 on day 5 comes before p2 on day 4.
    EXPECT_EQ(ids, (QList<qint64>{p1, p2}));
}

TEST_F(DocumentItemsTest, PurchaseLinesOfAProductAreListedNewestFirstWhateverTheirPurchase)
{
    const qint64 a = addProduct("A");
    const qint64 b = addProduct("B");
    const qint64 first = insertPurchase({.number = "P-01", .date = day(1), .lines = {{a, 1}, {b, 1}}});
    const qint64 second = insertPurchase({.number = "P-02", .date = day(2), .lines = {{a, 2}}});
    db.softDeletePurchase(second);

    // Only product A's lines are listed, including the one from the soft-deleted purchase, while
    // B's line is left out.
    const QList<PurchaseItem> items = db.getPurchaseItemsByProductId(a);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].purchaseId, second);
    EXPECT_EQ(items[1].purchaseId, first);
}

TEST_F(DocumentItemsTest, ReplacingADocumentWritesEveryColumnAndMissesAMissingId)
{
    const qint64 sale = insertSale({.total = 100});
    // copyWith changes only the named fields, and updateSale writes the whole row by its id.
    Sale changed = db.getSaleById(sale)->copyWith({.totalAmount = 250.0, .notes = QStringLiteral("late")});
    EXPECT_TRUE(db.updateSale(changed));
    EXPECT_EQ(db.getSaleById(sale).value(), changed);

    changed.id = 999;
    // For an id with no row, updateSale returns false and adds no row.
    EXPECT_FALSE(db.updateSale(changed));
    EXPECT_EQ(countRows("sales"), 1);

    const qint64 purchase = insertPurchase({.number = "P-01"});
    // A std::nullopt supplierId clears the supplier in the copy.
    Purchase p = db.getPurchaseById(purchase)->copyWith({.supplierId = std::nullopt, .paidAmount = 5.0});
    EXPECT_TRUE(db.updatePurchase(p));
    EXPECT_EQ(db.getPurchaseById(purchase)->paidAmount, 5.0);
}

// Each of these writes more than one row; when a later statement fails, the earlier ones must not
// stay behind (an item without its stock change, a payment without its document update, a wallet
// moved for a document that is still active).
TEST_F(DocumentItemsTest, MultiStatementWritesAreAllOrNothing)
{
    const qint64 wallet = addWallet("W", 1000);
    // After these inserts the stock is 10 − 2 + 1 = 9. The wallet stays at 1000 because inserting
    // a document does not move it.
    const qint64 product = addProduct("A", 10);
    const qint64 sale = insertSale({.total = 500, .paid = 500, .walletId = wallet, .lines = {{product, 2}}});
    const qint64 purchase = insertPurchase(
        {.number = "P-01", .total = 100, .paid = 100, .walletId = wallet, .lines = {{product, 1}}});

    struct Case
    {
        const char *name;
        const char *trigger;
        std::function<void()> write;
    };
    // Each trigger clause aborts a statement the write runs after another one. For example,
    // addSaleItem's stock update comes after its line insert, and softDeleteSale's status change
    // comes alongside its wallet and stock reversal.
    const Case cases[] = {
        {"addSaleItem", "BEFORE UPDATE ON products",
         [&] {
             db.addSaleItem(SaleItemsCompanion{.saleId = sale,
                                               .productId = product,
                                               .quantity = 1.0,
                                               .unitPrice = 1.0,
                                               .totalPrice = 1.0,
                                               .createdAt = day(1)});
         }},
        {"addPurchaseItem", "BEFORE UPDATE ON products",
         [&] {
             db.addPurchaseItem(PurchaseItemsCompanion{.purchaseId = purchase,
                                                       .productId = product,
                                                       .quantity = 1.0,
                                                       .unitPrice = 1.0,
                                                       .totalPrice = 1.0,
                                                       .createdAt = day(1)});
         }},
        {"deleteSaleItems", "BEFORE DELETE ON sale_items", [&] { db.deleteSaleItems(sale); }},
        {"addPaymentHistory", "BEFORE UPDATE ON sales",
         [&] {
             db.addPaymentHistory(PaymentHistoryCompanion{.transactionType = QStringLiteral("sale"),
                                                          .transactionId = sale,
                                                          .amount = 50.0,
                                                          .paymentMethod = QStringLiteral("Cash"),
                                                          .paymentDate = day(1),
                                                          .createdAt = day(1)});
         }},
        {"softDeleteSale", "BEFORE UPDATE OF status ON sales", [&] { db.softDeleteSale(sale); }},
        {"softDeletePurchase", "BEFORE UPDATE OF status ON purchases",
         [&] { db.softDeletePurchase(purchase); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Line and payment rows are counted before each attempt, so the rows can be compared after
        // it.
        const qint64 rows =
            countRows("sale_items") + countRows("purchase_items") + countRows("payment_history");
        // A temporary trigger lives only on this connection. It has the same name in every case,
        // which is why it is dropped before the next case.
        exec(QStringLiteral("CREATE TEMP TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(QLatin1String(c.trigger))
                 .toUtf8()
                 .constData());
        EXPECT_THROW(c.write(), std::exception);
        exec("DROP TRIGGER refuse");
        EXPECT_EQ(countRows("sale_items") + countRows("purchase_items") + countRows("payment_history"), rows);
        // Stock, balance, status and paid are all as they were before the failed write.
        EXPECT_EQ(stockOf(product), 9);
        EXPECT_EQ(balanceOf(wallet), 1000);
        EXPECT_EQ(db.getSaleById(sale)->status, "active");
        EXPECT_EQ(db.getSaleById(sale)->paidAmount, 500);
        // The failed write did not leave its transaction open.
        EXPECT_FALSE(db.inTransaction());
    }
}
