/*
 * Tests deleting sales and purchases and reading them with their details. A soft delete marks an
 * active document deleted, moves the stock of its lines back, and reverses its paid amount on its
 * wallet when it has both. Another call on the same document, or on an unknown id, returns 0 and
 * changes nothing. Posting then deleting through the fixture's book helpers returns wallet and
 * stock to where they were. Deleting linked entries, plain or ledger, removes them with different
 * wallet effects. The details reads bring back the document, its party and its lines with their
 * products, in one joined statement that matches per-line reads.
 */
#include "db/query_errors.h"
#include "db/statement_counter.h"
#include "db/trade_fixture.h"

#include <QRandomGenerator>
#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// Empty subclass that gives these tests their own suite name over TradeTest.
class DocumentDeleteTest : public TradeTest
{
};

} // namespace

TEST_F(DocumentDeleteTest, DeletingADocumentReversesItsPaidAmountOnlyWhenItHasAWalletAndAPayment)
{
    struct Case
    {
        bool sale;
        bool withWallet;
        double paid;
        double expectedBalance;
        double expectedStock;
    };
    // Wallet starts at 1000, stock at 10; each document has one line of 2 units.
    const Case cases[] = {
        {true, true, 500, 500, 12},  {true, true, 0, 1000, 12}, {true, false, 500, 1000, 12},
        {false, true, 300, 1300, 8}, {false, true, 0, 1000, 8}, {false, false, 300, 1000, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sale " << c.sale << " wallet " << c.withWallet << " paid " << c.paid);
        // A fresh wallet and product per case keep the cases from sharing balances or stock.
        const qint64 wallet = addWallet("W", 1000);
        const qint64 product = addProduct("A", 10);
        const Document d{.total = 1000,
                         .paid = c.paid,
                         .due = 1000 - c.paid,
                         .walletId = c.withWallet ? std::optional<qint64>(wallet) : std::nullopt,
                         .lines = {{product, 2}}};
        // The lines moved the stock already; undo that so the document's delete shows alone.
        const qint64 id = c.sale ? insertSale(d) : insertPurchase(d);
        // The bool is the direction, true raises: for a sale this adds 2 back, for a purchase it
        // takes 2 off.
        db.updateProductStock(product, c.sale, 2);

        // 1 is the single document row marked deleted.
        EXPECT_EQ(c.sale ? db.softDeleteSale(id) : db.softDeletePurchase(id), 1);
        EXPECT_EQ(balanceOf(wallet), c.expectedBalance);
        EXPECT_EQ(stockOf(product), c.expectedStock);
        EXPECT_EQ(c.sale ? db.getSaleById(id)->status : db.getPurchaseById(id)->status, "deleted");
    }
}

// Deleting twice must not give the paid amount and the stock back twice.
TEST_F(DocumentDeleteTest, ADocumentThatIsNotActiveIsLeftAlone)
{
    const qint64 wallet = addWallet("W", 1000);
    const qint64 product = addProduct("A", 10);
    const qint64 sale = insertSale({.total = 500, .paid = 500, .walletId = wallet, .lines = {{product, 2}}});
    const qint64 purchase = insertPurchase(
        {.number = "P-01", .total = 300, .paid = 300, .walletId = wallet, .lines = {{product, 4}}});
    ASSERT_EQ(db.softDeleteSale(sale), 1);
    ASSERT_EQ(db.softDeletePurchase(purchase), 1);
    const double balance = balanceOf(wallet);
    const double stock = stockOf(product);

    // The documents are already deleted, so these calls return 0 and move neither the wallet nor
    // the stock again.
    EXPECT_EQ(db.softDeleteSale(sale), 0);
    EXPECT_EQ(db.softDeletePurchase(purchase), 0);
    // Id 999 has no row, which also returns 0.
    EXPECT_EQ(db.softDeleteSale(999), 0);
    EXPECT_EQ(db.softDeletePurchase(999), 0);
    EXPECT_EQ(balanceOf(wallet), balance);
    EXPECT_EQ(stockOf(product), stock);
}

// The sale owns the wallet effect of its paid amount; its income entry is a mirror that goes
// without moving the wallet again.
TEST_F(DocumentDeleteTest, PostingAndDeletingASaleLeavesTheWalletAndStockAsBefore)
{
    const qint64 wallet = addWallet("W", 1000);
    const qint64 product = addProduct("A", 10);
    const qint64 customer = addParty("Rahim");
    const qint64 person = db.getPersonByPartyId(customer)->id;
    // Lines here are {product, quantity, unit price}. Posting raises the wallet by the 500 paid,
    // giving 1500, and lowers the stock to 8.
    const qint64 sale = postSale({.partyId = customer,
                                  .total = 800,
                                  .paid = 500,
                                  .due = 300,
                                  .walletId = wallet,
                                  .lines = {{product, 2, 400}}},
                                 person);
    ASSERT_EQ(balanceOf(wallet), 1500);
    // Kept so the linked entry ids can still be looked up after the delete.
    const Sale posted = db.getSaleById(sale).value();

    deleteSaleAsTheBookDoes(sale);
    // Back to 1000, not 500, so the 500 was taken off once, not once for the sale and again for
    // its income entry.
    EXPECT_EQ(balanceOf(wallet), 1000);
    EXPECT_EQ(stockOf(product), 10);
    EXPECT_EQ(db.getTransactionById(*posted.linkedTransactionId), std::nullopt);
    EXPECT_EQ(db.getLedgerTransactionById(*posted.linkedLedgerTransactionId), std::nullopt);
    // The payment history row recorded at posting stays after the delete.
    EXPECT_EQ(countRows("payment_history"), 1);
}

TEST_F(DocumentDeleteTest, PostingAndDeletingAPurchaseLeavesTheWalletAsBefore)
{
    const qint64 wallet = addWallet("W", 1000);
    const qint64 product = addProduct("A", 0);
    // Paying 300 takes the wallet to 700 and the stock to 3. The delete must refund the 300 and
    // take the 3 units back off.
    const qint64 purchase = postPurchase(
        {.number = "P-01", .total = 300, .paid = 300, .walletId = wallet, .lines = {{product, 3, 100}}},
        std::nullopt);
    ASSERT_EQ(balanceOf(wallet), 700);
    deletePurchaseAsTheBookDoes(purchase);
    EXPECT_EQ(balanceOf(wallet), 1000);
    EXPECT_EQ(stockOf(product), 0);
}

TEST_F(DocumentDeleteTest, RemovingALinkedEntryMovesNoWallet)
{
    const qint64 wallet = addWallet("W", 1000);
    for (const bool income : {true, false}) {
        // Adding and removing the entry leave the balance at 1000 for both income and expense.
        const qint64 entry = db.addTransactionAndGetId(
            TransactionsCompanion{.amount = 200.0, .isIncome = income, .date = day(1), .walletId = wallet});
        db.deleteLinkedTransaction(entry);
        EXPECT_EQ(db.getTransactionById(entry), std::nullopt);
        EXPECT_EQ(balanceOf(wallet), 1000);
    }
    StatementCounter counter(db.connection());
    // With no linked id, no statement runs at all.
    db.deleteLinkedTransaction(std::nullopt);
    EXPECT_EQ(counter.count(), 0);
}

TEST_F(DocumentDeleteTest, RemovingALinkedLedgerEntryGivesBackItsWalletEffect)
{
    struct Case
    {
        const char *type;
        bool withWallet;
        double expectedBalance;
    };
    // Removing a "given" entry puts 100 back (1000 → 1100), and removing a "received" one takes
    // 100 off (1000 → 900). Without a wallet, nothing moves.
    const Case cases[] = {{"given", true, 1100}, {"received", true, 900}, {"given", false, 1000}};
    const qint64 person =
        db.addPerson(PersonsCompanion{.name = QStringLiteral("Karim"), .createdAt = day(1)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const qint64 wallet = addWallet("W", 1000);
        LedgerTransactionsCompanion values{.personId = person,
                                           .amount = 100.0,
                                           .type = QString::fromLatin1(c.type),
                                           .date = day(1),
                                           .createdAt = day(1)};
        // walletId stays absent for the no-wallet case, so the entry is stored with no wallet.
        if (c.withWallet)
            values.walletId = std::optional<qint64>(wallet);
        const qint64 entry = db.addLedgerTransactionAndGetId(values);
        db.deleteLinkedLedgerTransaction(entry);
        EXPECT_EQ(db.getLedgerTransactionById(entry), std::nullopt);
        EXPECT_EQ(balanceOf(wallet), c.expectedBalance);
    }
    // A missing id or std::nullopt must not throw.
    db.deleteLinkedLedgerTransaction(std::nullopt);
    db.deleteLinkedLedgerTransaction(999);
}

TEST_F(DocumentDeleteTest, DetailsHoldThePartyAndTheLinesWithTheirProducts)
{
    const qint64 customer = addParty("Rahim");
    // The party and product B are soft-deleted first, yet the details still return them.
    db.softDeleteParty(customer);
    const qint64 a = addProduct("A", 10);
    const qint64 b = addProduct("B", 10);
    db.softDeleteProduct(b);
    const qint64 sale = insertSale({.partyId = customer, .lines = {{a, 1, 5}, {b, 2, 6}}});

    const SaleWithDetails details = db.getSaleWithDetails(sale);
    EXPECT_EQ(details.sale, db.getSaleById(sale).value());
    EXPECT_EQ(details.customer, db.getPartyById(customer));
    ASSERT_EQ(details.items.size(), 2);
    // The detail lines must match getSaleItems one for one, in the same order.
    const QList<SaleItem> items = db.getSaleItems(sale);
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(details.items[i].item, items[i]);
        EXPECT_EQ(details.items[i].product, db.getProductById(items[i].productId));
    }
    EXPECT_EQ(details.items[1].product->status, "deleted");
}

TEST_F(DocumentDeleteTest, DetailsReadTheLinesWithTheirProductsInOneStatement)
{
    const qint64 a = addProduct("A", 10);
    const qint64 b = addProduct("B", 10);
    const qint64 supplier = addParty("Karim", "supplier");
    const qint64 purchase =
        insertPurchase({.number = "P-01", .partyId = supplier, .lines = {{a, 1}, {b, 2}, {a, 3}}});
    // Built after the inserts so only the details read is counted.
    StatementCounter counter(db.connection());
    const PurchaseWithDetails details = db.getPurchaseWithDetails(purchase);
    // The purchase, its supplier, and the lines joined with their products.
    EXPECT_EQ(counter.count(), 3);
    ASSERT_EQ(details.items.size(), 3);
    EXPECT_EQ(details.supplier->name, "Karim");
    // Product A appears on two lines, and the third line still gets its product with its own
    // quantity 3.
    EXPECT_EQ(details.items[2].product->name, "A");
    EXPECT_EQ(details.items[2].item.quantity, 3);
}

TEST_F(DocumentDeleteTest, DetailsWithoutPartyOrProductAreNullAndAMissingDocumentFails)
{
    const qint64 a = addProduct("A", 10);
    const qint64 sale = insertSale({.lines = {{a, 1}}});
    // A line whose product row is gone can only come from a file written without foreign keys.
    exec("PRAGMA foreign_keys = OFF");
    exec("UPDATE sale_items SET product_id = 999");
    exec("PRAGMA foreign_keys = ON");

    const SaleWithDetails details = db.getSaleWithDetails(sale);
    EXPECT_EQ(details.customer, std::nullopt);
    ASSERT_EQ(details.items.size(), 1);
    // The line is still returned, with no product and its productId kept as 999.
    EXPECT_EQ(details.items[0].product, std::nullopt);
    EXPECT_EQ(details.items[0].item.productId, 999);

    // A missing document makes the details read throw RecordNotFoundException, whereas getSaleById
    // returns std::nullopt.
    EXPECT_THROW(db.getSaleWithDetails(999), RecordNotFoundException);
    EXPECT_THROW(db.getPurchaseWithDetails(999), RecordNotFoundException);
}

// The joined read must give what reading each line's product by id gives, line by line.
TEST_F(DocumentDeleteTest, JoinedDetailsEqualPerLineProductReadsOnASeededBook)
{
    // A fixed seed gives the same book on every run.
    QRandomGenerator random(3);
    std::vector<qint64> products;
    for (int i = 0; i < 12; ++i) {
        products.push_back(addProduct(QStringLiteral("P%1").arg(i), 100));
        // Products 0, 4 and 8 are soft-deleted, so the joined read must also find deleted
        // products.
        if (i % 4 == 0)
            db.softDeleteProduct(products.back());
    }
    std::vector<qint64> sales;
    std::vector<qint64> purchases;
    for (int i = 0; i < 30; ++i) {
        // Dates fall on days 1 to 28. Quantities are 1 to 4, and some documents may get no lines.
        Document d{.number = QStringLiteral("D-%1").arg(i), .date = day(1 + random.bounded(28))};
        for (int line = 0; line < random.bounded(6); ++line)
            d.lines.push_back({products[random.bounded(12)], double(random.bounded(1, 5))});
        sales.push_back(insertSale(d));
        // The same document is stored once as a sale and once as a purchase, so both joins are
        // checked on identical lines.
        purchases.push_back(insertPurchase(d));
    }
    for (qint64 id : sales) {
        const SaleWithDetails details = db.getSaleWithDetails(id);
        const QList<SaleItem> items = db.getSaleItems(id);
        ASSERT_EQ(details.items.size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(details.items[i].item, items[i]);
            EXPECT_EQ(details.items[i].product, db.getProductById(items[i].productId));
        }
    }
    for (qint64 id : purchases) {
        const PurchaseWithDetails details = db.getPurchaseWithDetails(id);
        const QList<PurchaseItem> items = db.getPurchaseItems(id);
        ASSERT_EQ(details.items.size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            EXPECT_EQ(details.items[i].item, items[i]);
            EXPECT_EQ(details.items[i].product, db.getProductById(items[i].productId));
        }
    }
}
