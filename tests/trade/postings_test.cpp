// Sale and purchase postings: what one posting writes into every book (document, lines, stock,
// wallet, payment history, book entry, ledger entry and links), and what edits and deletes undo.

#include "db/wallet_effects.h"
#include "trade_fixture.h"

#include <functional>

namespace {

// One row of the table that drives the three parameterised posting tests below: the document a
// form would hand over, and what the file must hold once it is posted. The total is the line sum
// less the discount plus shipping, other cost and VAT. For example, SaleDueWithPerson gives 3 × 40
// + 2 × 5 = 130, then 130 − 10 + 20 + 5 + 15 = 160, with 100 paid and 60 due.
struct PostingCase
{
    // Serves as the test's name in the instantiation and as its printed form, so it must stay a
    // valid gtest name: letters, digits and underscores only.
    const char *name;
    // Chooses the direction of every effect: a sale takes stock out and puts the paid amount into
    // the wallet, and a purchase does the opposite.
    DocumentKind kind;
    // Quantity and unit price of the lines of product A and product B (0 quantity: no line).
    double quantityA, priceA, quantityB, priceB;
    // Paid may exceed the total. In SalePaidAboveTotal the wallet takes the full 130 while the due
    // stays 0, so paid is not capped at the total.
    double discount, shipping, other, vat, paid;
    // When false, no wallet is named. The balance then stays at 1,000 even though something was
    // paid, as SaleWithoutWallet expects.
    bool withWallet;
    // When false, the document still links to its party, but no ledger entry is written, however
    // much is due.
    bool withPerson;
    // What must be on file afterwards; wallet and stocks start at 1,000, 100 and 50.
    double total;
    // Never below zero in the table: a total of −20 with nothing paid still leaves a due of 0.
    double due;
    // Sales add the paid amount to 1,000 and purchases subtract it, so SalePaidInFull ends at
    // 1,250 and PurchasePaidInFull at 750.
    double wallet;
    // Fractional quantities move stock as they are: 100 − 2.5 = 97.5 in SaleFractionalQuantities.
    double stockA;
    double stockB;
    // True in exactly the rows where something was paid, whether or not a wallet was named.
    bool bookEntry;
    // True only where a person is named and something is due; a due of 0 writes no ledger entry
    // even with a person.
    bool ledgerEntry;
};

// Lets gtest print a failing parameter by its name instead of the struct's raw bytes.
std::ostream &operator<<(std::ostream &os, const PostingCase &c)
{
    return os << c.name;
}

// clang-format off
const PostingCase kCases[] = {
    // name, kind, qA, pA, qB, pB, discount, shipping, other, vat, paid, wallet, person,
    //   total, due, wallet, stockA, stockB, book entry, ledger entry
    {"SalePaidInFull", DocumentKind::Sale,
       2, 100,   1, 50,  0,  0, 0,  0, 250,  true,  true,   250,    0, 1250,   98,   49,  true, false},
    {"SalePaidZero", DocumentKind::Sale,
       2, 100,   0,  0,  0,  0, 0,  0,   0,  true,  true,   200,  200, 1000,   98,   50, false,  true},
    {"SalePaidAboveTotal", DocumentKind::Sale,
       1, 100,   0,  0,  0,  0, 0,  0, 130,  true,  true,   100,    0, 1130,   99,   50,  true, false},
    {"SaleDueWithPerson", DocumentKind::Sale,
       3,  40,   2,  5, 10, 20, 5, 15, 100,  true,  true,   160,   60, 1100,   97,   48,  true,  true},
    {"SaleDueWithoutPerson", DocumentKind::Sale,
       3,  40,   2,  5, 10, 20, 5, 15, 100,  true, false,   160,   60, 1100,   97,   48,  true, false},
    {"SaleWithoutWallet", DocumentKind::Sale,
       1,  80,   0,  0,  0,  0, 0,  0,  80, false, false,    80,    0, 1000,   99,   50,  true, false},
    {"SaleDiscountAboveTheRest", DocumentKind::Sale,
       1,  50,   0,  0, 80, 10, 0,  0,   0,  true,  true,   -20,    0, 1000,   99,   50, false, false},
    {"SaleFractionalQuantities", DocumentKind::Sale,
     2.5,  10, 0.5,  3,  0,  0, 0,  0,  10,  true,  true,  26.5, 16.5, 1010, 97.5, 49.5,  true,  true},
    {"PurchasePaidInFull", DocumentKind::Purchase,
       2, 100,   1, 50,  0,  0, 0,  0, 250,  true,  true,   250,    0,  750,  102,   51,  true, false},
    {"PurchasePaidZero", DocumentKind::Purchase,
       2, 100,   0,  0,  0,  0, 0,  0,   0,  true,  true,   200,  200, 1000,  102,   50, false,  true},
    {"PurchasePaidAboveTotal", DocumentKind::Purchase,
       1, 100,   0,  0,  0,  0, 0,  0, 130,  true,  true,   100,    0,  870,  101,   50,  true, false},
    {"PurchaseDueWithPerson", DocumentKind::Purchase,
       3,  40,   2,  5, 10, 20, 5, 15, 100,  true,  true,   160,   60,  900,  103,   52,  true,  true},
    {"PurchaseDueWithoutPerson", DocumentKind::Purchase,
       3,  40,   2,  5, 10, 20, 5, 15, 100,  true, false,   160,   60,  900,  103,   52,  true, false},
    {"PurchaseWithoutWallet", DocumentKind::Purchase,
       1,  80,   0,  0,  0,  0, 0,  0,  80, false, false,    80,    0, 1000,  101,   50,  true, false},
    {"PurchaseDiscountAboveTheRest", DocumentKind::Purchase,
       1,  50,   0,  0, 80, 10, 0,  0,   0,  true,  true,   -20,    0, 1000,  101,   50, false, false},
};
// clang-format on

} // namespace

// Each case posts into a fresh file holding two products, one wallet and one party.
class PostingCaseTest : public TradeControllerTest, public ::testing::WithParamInterface<PostingCase>
{
protected:
    // The base SetUp must run first, because the rows below are written through the file and
    // controller it prepares.
    void SetUp() override
    {
        TradeControllerTest::SetUp();
        // The stocks 100 and 50 and the wallet's 1,000 are the starting figures that the case
        // table's expected values count from.
        productA = addProductRow(QStringLiteral("Rice"), 100, 60);
        productB = addProductRow(QStringLiteral("Salt"), 50, 4);
        wallet = addWalletRow(QStringLiteral("Cash"), 1000);
        // The party's kind follows the document, a customer for sales and a supplier for
        // purchases. The same call also returns the ledger person used when withPerson is set.
        std::tie(party, person) = addPartyRow(
            GetParam().kind == DocumentKind::Sale ? QStringLiteral("Karim") : QStringLiteral("Rahim"),
            GetParam().kind == DocumentKind::Sale ? QStringLiteral("customer") : QStringLiteral("supplier"));
    }

    // Builds the case's lines in a fixed order, A then B. WritesEveryBookOnce compares the stored
    // lines against this list in order.
    QList<TradeLineData> lines() const
    {
        const PostingCase &c = GetParam();
        QList<TradeLineData> items;
        // A quantity of 0 in the table means no line at all, not a line of quantity 0, which the
        // posting's checks would refuse.
        if (c.quantityA > 0)
            items.append({productA, c.quantityA, c.priceA});
        if (c.quantityB > 0)
            items.append({productB, c.quantityB, c.priceB});
        return items;
    }

    // The case's document as the entry form hands it over, for the posting and for its update.
    DocumentInput input() const
    {
        // The same input serves both the first posting and the unchanged edit, so the edit test
        // compares like with like.
        const PostingCase &c = GetParam();
        const bool sale = c.kind == DocumentKind::Sale;
        // Only purchases carry notes, so the sale branch of WritesEveryBookOnce expects none and
        // the purchase branch expects this text.
        return {.partyId = party,
                .invoiceNumber = sale ? QStringLiteral("S-07") : QStringLiteral("P-03"),
                .items = lines(),
                .ledgerPersonId = c.withPerson ? std::optional<qint64>(person) : std::nullopt,
                .notes = sale ? std::nullopt : std::optional<QString>(QStringLiteral("weekly order")),
                .discountAmount = c.discount,
                .otherCost = c.other,
                .paidAmount = c.paid,
                .shippingCost = c.shipping,
                .vatAmount = c.vat,
                .paymentMethod = QStringLiteral("Cash"),
                .date = kPostingDate,
                .walletId = c.withWallet ? std::optional<qint64>(wallet) : std::nullopt};
    }

    // Posts through the controller, as the form does, so notices, the invoice and the controller's
    // lists are all exercised.
    std::optional<qint64> post()
    {
        return GetParam().kind == DocumentKind::Sale ? shop->createSale(input())
                                                     : shop->createPurchase(input());
    }

    // Ids filled in by SetUp for each case.
    qint64 productA = 0, productB = 0, wallet = 0, party = 0, person = 0;
};

TEST_P(PostingCaseTest, WritesEveryBookOnce)
{
    const PostingCase &c = GetParam();
    const bool sale = c.kind == DocumentKind::Sale;
    // The controller answers nullopt when the posting is refused.
    const std::optional<qint64> id = post();
    // Streams the last error notice, so a refused posting shows its reason in the test output.
    ASSERT_TRUE(id) << notices.lastError().toStdString();
    const QString number = sale ? QStringLiteral("S-07") : QStringLiteral("P-03");

    // The document row and its links.
    double total = 0, due = 0, paid = 0, discount = 0;
    // Gathered from either row type, so the checks below hold for sales and purchases alike.
    std::optional<qint64> walletId, partyId, linkedEntry, linkedLedger;
    QString status;
    if (sale) {
        // value() throws if the row is missing, which fails the test here instead of reading an
        // empty optional.
        const Sale row = db.getSaleById(*id).value();
        std::tie(total, due, paid, discount) =
            std::tuple(row.totalAmount, row.dueAmount, row.paidAmount, row.discountAmount);
        std::tie(walletId, partyId, linkedEntry, linkedLedger, status) = std::tuple(
            row.walletId, row.customerId, row.linkedTransactionId, row.linkedLedgerTransactionId, row.status);
        EXPECT_EQ(row.saleDate, stamp(kPostingDate));
        EXPECT_EQ(row.invoiceNumber, number);
        EXPECT_DOUBLE_EQ(row.shippingCost, c.shipping);
        EXPECT_DOUBLE_EQ(row.vatAmount, c.vat);
        EXPECT_EQ(row.notes, std::nullopt);
    } else {
        const Purchase row = db.getPurchaseById(*id).value();
        std::tie(total, due, paid, discount) =
            std::tuple(row.totalAmount, row.dueAmount, row.paidAmount, row.discountAmount);
        std::tie(walletId, partyId, linkedEntry, linkedLedger, status) = std::tuple(
            row.walletId, row.supplierId, row.linkedTransactionId, row.linkedLedgerTransactionId, row.status);
        EXPECT_EQ(row.purchaseDate, stamp(kPostingDate));
        EXPECT_EQ(row.notes, QStringLiteral("weekly order"));
    }
    // Compared against the table's expected totals, dues and paid amounts.
    EXPECT_DOUBLE_EQ(total, c.total);
    EXPECT_DOUBLE_EQ(due, c.due);
    EXPECT_DOUBLE_EQ(paid, c.paid);
    EXPECT_DOUBLE_EQ(discount, c.discount);
    // A wallet is linked only when the case named one.
    EXPECT_EQ(walletId, c.withWallet ? std::optional<qint64>(wallet) : std::nullopt);
    // The party is linked even in the cases without a ledger person.
    EXPECT_EQ(partyId, party);
    EXPECT_EQ(status, QStringLiteral("active"));

    // Lines, in order, with their totals; stock moved by each.
    QList<std::tuple<qint64, double, double, double>> stored;
    // Reads the lines back from their own table, in stored order, with the stored line total.
    if (sale)
        for (const SaleItem &i : db.getSaleItems(*id))
            stored.append({i.productId, i.quantity, i.unitPrice, i.totalPrice});
    else
        for (const PurchaseItem &i : db.getPurchaseItems(*id))
            stored.append({i.productId, i.quantity, i.unitPrice, i.totalPrice});
    QList<std::tuple<qint64, double, double, double>> expectedLines;
    for (const TradeLineData &l : lines())
        expectedLines.append({l.productId, l.quantity, l.unitPrice, l.quantity * l.unitPrice});
    // Tuple equality here is exact on doubles and on order, so any reordering or rounding of the
    // lines fails.
    EXPECT_EQ(stored, expectedLines);
    EXPECT_DOUBLE_EQ(stockOf(productA), c.stockA);
    EXPECT_DOUBLE_EQ(stockOf(productB), c.stockB);

    // The wallet must have moved exactly once. A second move by the book entry would double the
    // change.
    EXPECT_DOUBLE_EQ(balanceOf(wallet), c.wallet);

    // Payment history: one row of the paid amount, only when something was paid.
    const QList<PaymentHistoryData> history = payments();
    // Only a positive paid amount leaves a history row. It holds the amount as entered, for
    // example 130 over a total of 100.
    if (c.paid > 0) {
        ASSERT_EQ(history.size(), 1);
        EXPECT_EQ(history[0].transactionType, sale ? QStringLiteral("sale") : QStringLiteral("purchase"));
        EXPECT_EQ(history[0].transactionId, *id);
        EXPECT_DOUBLE_EQ(history[0].amount, c.paid);
        EXPECT_EQ(history[0].paymentDate, stamp(kPostingDate));
    } else {
        EXPECT_TRUE(history.isEmpty());
    }

    // The book entry mirrors the paid amount and moves no wallet of its own (checked above).
    const QList<Transaction> entries = db.getAllTransactionsWithoutFilter();
    if (c.bookEntry) {
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].title,
                  (sale ? QStringLiteral("Sale: ") : QStringLiteral("Purchase: ")) + number);
        // Mirrors the paid amount, not the total or the due.
        EXPECT_DOUBLE_EQ(entries[0].amount, c.paid);
        // A sale is income and a purchase is spending.
        EXPECT_EQ(entries[0].isIncome, sale);
        EXPECT_EQ(entries[0].date, stamp(kPostingDate));
        // Carries the document's wallet, or none when no wallet was chosen, as in the
        // WithoutWallet rows.
        EXPECT_EQ(entries[0].walletId, walletId);
        EXPECT_EQ(entries[0].categoryId, std::nullopt);
        // The document keeps the id of its book entry, so later edits and deletes can find it.
        EXPECT_EQ(linkedEntry, entries[0].id);
    } else {
        EXPECT_TRUE(entries.isEmpty());
        EXPECT_EQ(linkedEntry, std::nullopt);
    }

    // The ledger entry holds the due for the chosen person, without a wallet.
    const QList<LedgerTransaction> ledger = ledgerEntries();
    if (c.ledgerEntry) {
        ASSERT_EQ(ledger.size(), 1);
        EXPECT_EQ(ledger[0].personId, person);
        // Holds the due, for example 60 in the DueWithPerson rows.
        EXPECT_DOUBLE_EQ(ledger[0].amount, c.due);
        // "given" for a sale's due and "received" for a purchase's.
        EXPECT_EQ(ledger[0].type, sale ? QStringLiteral("given") : QStringLiteral("received"));
        EXPECT_EQ(ledger[0].description,
                  (sale ? QStringLiteral("Sale Due: ") : QStringLiteral("Purchase Due: ")) + number);
        // A ledger entry names no wallet, so a due moves no money.
        EXPECT_EQ(ledger[0].walletId, std::nullopt);
        EXPECT_EQ(linkedLedger, ledger[0].id);
    } else {
        EXPECT_TRUE(ledger.isEmpty());
        EXPECT_EQ(linkedLedger, std::nullopt);
    }

    // Reported and shown.
    EXPECT_EQ(notices.lastSuccess(), sale ? QStringLiteral("Sale created successfully")
                                          : QStringLiteral("Purchase created successfully"));
    EXPECT_TRUE(notices.errors().isEmpty());
    // Only sales open an invoice after posting.
    EXPECT_EQ(invoices.opened.size(), sale ? 1 : 0);
    if (sale) {
        // The controller's own list follows the posting without a separate load in between.
        ASSERT_EQ(shop->sales().size(), 1);
        EXPECT_EQ(shop->sales()[0].id, *id);
    } else {
        ASSERT_EQ(shop->purchases().size(), 1);
    }
}

TEST_P(PostingCaseTest, CreateThenDeleteLeavesWalletAndStockAsBefore)
{
    const bool sale = GetParam().kind == DocumentKind::Sale;
    const std::optional<qint64> id = post();
    ASSERT_TRUE(id);
    // Deletes through the controller, whichever kind the case posted.
    sale ? shop->deleteSale(*id) : shop->deletePurchase(*id);
    EXPECT_EQ(notices.lastSuccess(), sale ? QStringLiteral("Sale deleted successfully")
                                          : QStringLiteral("Purchase deleted successfully"));
    // Every balance is back at its starting figure: the wallet at 1,000 and the stocks at 100 and
    // 50.
    EXPECT_DOUBLE_EQ(balanceOf(wallet), 1000);
    EXPECT_DOUBLE_EQ(stockOf(productA), 100);
    EXPECT_DOUBLE_EQ(stockOf(productB), 50);
    // The mirrors are gone for good; the payment history stays.
    EXPECT_TRUE(db.getAllTransactionsWithoutFilter().isEmpty());
    EXPECT_TRUE(ledgerEntries().isEmpty());
    // The payment history row stays even though its document is deleted.
    EXPECT_EQ(payments().size(), GetParam().paid > 0 ? 1 : 0);
    EXPECT_TRUE(shop->sales().isEmpty());
    EXPECT_TRUE(shop->purchases().isEmpty());

    // A second delete finds it in the trash and reverses nothing again.
    notices.notices.clear();
    // A document already in the trash is found again, but nothing is undone twice.
    sale ? shop->deleteSale(*id) : shop->deletePurchase(*id);
    EXPECT_DOUBLE_EQ(balanceOf(wallet), 1000);
    EXPECT_DOUBLE_EQ(stockOf(productA), 100);
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_P(PostingCaseTest, AnUnchangedEditKeepsEveryBalance)
{
    const PostingCase &c = GetParam();
    const bool sale = c.kind == DocumentKind::Sale;
    const std::optional<qint64> id = post();
    ASSERT_TRUE(id);
    // Snapshots taken before the edit, compared index by index below.
    const QList<Transaction> entriesBefore = db.getAllTransactionsWithoutFilter();
    const QList<LedgerTransaction> ledgerBefore = ledgerEntries();

    // The edit hands over the very input of the first posting.
    const bool updated = sale ? shop->updateSale(*id, input()) : shop->updatePurchase(*id, input());
    ASSERT_TRUE(updated) << notices.lastError().toStdString();
    EXPECT_EQ(notices.lastSuccess(), sale ? QStringLiteral("Sale updated successfully")
                                          : QStringLiteral("Purchase updated successfully"));
    // The balances equal those after one posting, so the edit's reversal and re-application cancel
    // out.
    EXPECT_DOUBLE_EQ(balanceOf(wallet), c.wallet);
    EXPECT_DOUBLE_EQ(stockOf(productA), c.stockA);
    EXPECT_DOUBLE_EQ(stockOf(productB), c.stockB);
    // The mirrors are written anew: same values, new ids; no second payment-history row.
    const QList<Transaction> entriesAfter = db.getAllTransactionsWithoutFilter();
    const QList<LedgerTransaction> ledgerAfter = ledgerEntries();
    ASSERT_EQ(entriesAfter.size(), entriesBefore.size());
    ASSERT_EQ(ledgerAfter.size(), ledgerBefore.size());
    // Each entry is rewritten with a new id, while its amount and wallet stay the same.
    for (qsizetype i = 0; i < entriesAfter.size(); ++i) {
        EXPECT_NE(entriesAfter[i].id, entriesBefore[i].id);
        EXPECT_DOUBLE_EQ(entriesAfter[i].amount, entriesBefore[i].amount);
        EXPECT_EQ(entriesAfter[i].walletId, entriesBefore[i].walletId);
    }
    for (qsizetype i = 0; i < ledgerAfter.size(); ++i) {
        EXPECT_NE(ledgerAfter[i].id, ledgerBefore[i].id);
        EXPECT_DOUBLE_EQ(ledgerAfter[i].amount, ledgerBefore[i].amount);
    }
    // Still at most one history row: an edit adds no payment.
    EXPECT_EQ(payments().size(), c.paid > 0 ? 1 : 0);
    const std::optional<qint64> link =
        sale ? db.getSaleById(*id)->linkedTransactionId : db.getPurchaseById(*id)->linkedTransactionId;
    // The document's link follows the rewritten entry, or is empty when none was written.
    EXPECT_EQ(link, entriesAfter.isEmpty() ? std::nullopt : std::optional<qint64>(entriesAfter[0].id));
}

// Each case runs under its own name, taken from the table.
INSTANTIATE_TEST_SUITE_P(Trade, PostingCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Fixture for the single-case tests: one product, two wallets with different balances, and a
// customer with its ledger person.
class PostingTest : public TradeControllerTest
{
protected:
    void SetUp() override
    {
        TradeControllerTest::SetUp();
        // Rice has a stock of 100 and unit "kg"; the invoice test reads that unit back.
        rice = addProductRow(QStringLiteral("Rice"), 100, 60, 0, QStringLiteral("kg"));
        walletA = addWalletRow(QStringLiteral("Cash"), 1000);
        walletB = addWalletRow(QStringLiteral("bKash"), 500);
        // The party and its ledger person come from one call.
        std::tie(customer, person) = addPartyRow(QStringLiteral("Karim"));
    }
    // A one-line rice sale that always names the ledger person. Only quantity, price, paid amount
    // and wallet vary between calls.
    DocumentInput saleOf(double quantity, double price, double paid, std::optional<qint64> wallet)
    {
        return {.partyId = customer,
                .invoiceNumber = QStringLiteral("S-01"),
                .items = {{rice, quantity, price}},
                .ledgerPersonId = person,
                .paidAmount = paid,
                .paymentMethod = QStringLiteral("Cash"),
                .date = kPostingDate,
                .walletId = wallet};
    }

    qint64 rice = 0, walletA = 0, walletB = 0, customer = 0, person = 0;
};

TEST_F(PostingTest, AnEditFromWalletAToBMovesTheOldAmountOutOfAAndTheNewIntoB)
{
    // 2 × 100 with 150 paid into wallet A: A goes to 1,150, stock to 98, and 50 is due.
    const auto id = shop->createSale(saleOf(2, 100, 150, walletA));
    ASSERT_TRUE(id);
    ASSERT_DOUBLE_EQ(balanceOf(walletA), 1150);
    // Moving the sale to wallet B as 3 × 100 with 120 paid gives A back its 150 and adds 120 to
    // B's 500. The due becomes 300 − 120 = 180.
    ASSERT_TRUE(shop->updateSale(*id, saleOf(3, 100, 120, walletB)));
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 1000);
    EXPECT_DOUBLE_EQ(balanceOf(walletB), 620);
    // The edit replaces the lines, so stock goes from 100 to 97, not from 98.
    EXPECT_DOUBLE_EQ(stockOf(rice), 97);
    const Sale stored = *db.getSaleById(*id);
    EXPECT_DOUBLE_EQ(stored.dueAmount, 180);
    const QList<LedgerTransaction> ledger = ledgerEntries();
    ASSERT_EQ(ledger.size(), 1);
    EXPECT_DOUBLE_EQ(ledger[0].amount, 180);
    // The single ledger entry is rewritten with the new due and relinked.
    EXPECT_EQ(stored.linkedLedgerTransactionId, ledger[0].id);
    const QList<Transaction> entries = db.getAllTransactionsWithoutFilter();
    ASSERT_EQ(entries.size(), 1);
    // The book entry moves to the new wallet with the new paid amount.
    EXPECT_EQ(entries[0].walletId, walletB);
    EXPECT_DOUBLE_EQ(entries[0].amount, 120);

    // The purchase twin moves the other way.
    const auto purchase = shop->createPurchase({.invoiceNumber = QStringLiteral("P-01"),
                                                .items = {{rice, 10, 50}},
                                                .paidAmount = 300,
                                                .paymentMethod = QStringLiteral("Cash"),
                                                .date = kPostingDate,
                                                .walletId = walletA});
    // A purchase of 10 × 50 paying 300 from wallet A leaves A at 700 and rice at 97 + 10 = 107.
    ASSERT_TRUE(purchase);
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 700);
    // Editing it to 4 × 50, paid 200 from B, gives A back its 300 and takes 200 from B's 620. Rice
    // ends at 97 + 4 = 101.
    ASSERT_TRUE(shop->updatePurchase(*purchase, {.invoiceNumber = QStringLiteral("P-01"),
                                                 .items = {{rice, 4, 50}},
                                                 .paidAmount = 200,
                                                 .paymentMethod = QStringLiteral("Cash"),
                                                 .date = kPostingDate,
                                                 .walletId = walletB}));
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 1000);
    EXPECT_DOUBLE_EQ(balanceOf(walletB), 420);
    EXPECT_DOUBLE_EQ(stockOf(rice), 101);
}

TEST_F(PostingTest, TheInvoiceOfANewSaleCarriesItsFifteenValues)
{
    // A second product, deleted further down, to show how the invoice treats a line whose product
    // row is gone.
    const qint64 gone = addProductRow(QStringLiteral("Old stock"), 5);
    const auto id = shop->createSale({.partyId = customer,
                                      .invoiceNumber = QStringLiteral("S-09"),
                                      .items = {{rice, 2, 75.5}, {gone, 1, 10}},
                                      .ledgerPersonId = person,
                                      .discountAmount = 5,
                                      .otherCost = 3,
                                      .paidAmount = 100,
                                      .shippingCost = 7,
                                      .vatAmount = 9,
                                      .paymentMethod = QStringLiteral("Cash"),
                                      .date = kPostingDate,
                                      .walletId = walletB});
    ASSERT_TRUE(id);
    ASSERT_EQ(invoices.opened.size(), 1);
    const InvoiceViewData &invoice = invoices.opened[0];
    EXPECT_EQ(invoice.invoiceNumber, QStringLiteral("S-09"));
    EXPECT_EQ(invoice.date, QStringLiteral("09 March 2025"));
    // The customer's details come from the party row the fixture added, not from the input.
    EXPECT_EQ(invoice.customerName, QStringLiteral("Karim"));
    EXPECT_EQ(invoice.customerPhone, QStringLiteral("01700000000"));
    EXPECT_EQ(invoice.customerEmail, QStringLiteral("buyer@example.com"));
    EXPECT_EQ(invoice.customerAddress, QStringLiteral("Dhaka"));
    // The wallet's name, not the stored payment method.
    EXPECT_EQ(invoice.paymentMethod, QStringLiteral("bKash"));
    EXPECT_DOUBLE_EQ(invoice.vatAmount, 9);
    ASSERT_EQ(invoice.products.size(), 2);
    // Each invoice line is a map read by the keys name, qty, unit and price.
    EXPECT_EQ(invoice.products[0].value(QStringLiteral("name")).toString(), QStringLiteral("Rice"));
    EXPECT_DOUBLE_EQ(invoice.products[0].value(QStringLiteral("qty")).toDouble(), 2);
    EXPECT_EQ(invoice.products[0].value(QStringLiteral("unit")).toString(), QStringLiteral("kg"));
    EXPECT_DOUBLE_EQ(invoice.products[0].value(QStringLiteral("price")).toDouble(), 75.5);
    EXPECT_EQ(invoice.invoiceType, InvoiceType::Sale);
    EXPECT_DOUBLE_EQ(invoice.paidAmount, 100);
    EXPECT_DOUBLE_EQ(invoice.dueAmount, 75);
    EXPECT_DOUBLE_EQ(invoice.shippingCost, 7);
    EXPECT_DOUBLE_EQ(invoice.otherCost, 3);
    EXPECT_DOUBLE_EQ(invoice.discountAmount, 5);

    // A product row that is gone is left out of the lines; no party and no wallet read as walk-in
    // and cash.
    db.connection().exec("PRAGMA foreign_keys = OFF");
    db.connection().exec("DELETE FROM products WHERE id = " + std::to_string(gone));
    db.connection().exec("PRAGMA foreign_keys = ON");
    // A sale with neither a party nor a wallet.
    const auto walkIn = shop->createSale({.invoiceNumber = QStringLiteral("S-10"),
                                          .items = {{rice, 1, 10}},
                                          .paidAmount = 10,
                                          .paymentMethod = QStringLiteral("Cash"),
                                          .date = kPostingDate});
    ASSERT_TRUE(walkIn);
    ASSERT_EQ(invoices.opened.size(), 2);
    EXPECT_EQ(invoices.opened[1].customerName, QStringLiteral("Walk-in Customer"));
    EXPECT_EQ(invoices.opened[1].customerPhone, QString());
    EXPECT_EQ(invoices.opened[1].customerEmail, QString());
    EXPECT_EQ(invoices.opened[1].paymentMethod, QStringLiteral("Cash"));
    // Regenerating the first sale's invoice now leaves out the line whose product row was deleted,
    // so two lines become one.
    shop->generateSaleInvoice(*id);
    ASSERT_EQ(invoices.opened.size(), 3);
    EXPECT_EQ(invoices.opened[2].products.size(), 1);

    // An unknown id gives an error notice and opens no invoice.
    shop->generateSaleInvoice(9999);
    EXPECT_EQ(notices.lastError(), QStringLiteral("Sale not found"));
    EXPECT_EQ(invoices.opened.size(), 3);
}

TEST_F(PostingTest, MissingDocumentsAreReportedByEditAndIgnoredByDelete)
{
    // No document has id 4242. An edit reports that, with a message naming the document kind.
    EXPECT_FALSE(shop->updateSale(4242, saleOf(1, 10, 0, walletA)));
    EXPECT_EQ(notices.errors(), QStringList{QStringLiteral("Sale not found")});
    EXPECT_FALSE(shop->updatePurchase(
        4242, {.invoiceNumber = QStringLiteral("P-01"), .items = {{rice, 1, 1}}, .date = kPostingDate}));
    EXPECT_EQ(notices.lastError(), QStringLiteral("Purchase not found"));
    notices.notices.clear();
    // Deletes of the same unknown id stay silent.
    shop->deleteSale(4242);
    shop->deletePurchase(4242);
    EXPECT_TRUE(notices.notices.isEmpty());

    // A sale in the trash is not edited: its wallet and stock were given back already.
    const auto id = shop->createSale(saleOf(2, 100, 200, walletA));
    // The dump is taken after the delete, so the refused edit must leave the trashed sale exactly
    // as the delete left it.
    shop->deleteSale(*id);
    const QStringList before = dumpFile();
    // A trashed sale reads as not found for an edit.
    EXPECT_FALSE(shop->updateSale(*id, saleOf(5, 100, 500, walletA)));
    EXPECT_EQ(notices.lastError(), QStringLiteral("Sale not found"));
    EXPECT_SAME_LINES(dumpFile(), before);
}

TEST_F(PostingTest, NumbersThatNoPostingMayHoldAreRefusedBeforeAnythingIsWritten)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Refusal
    {
        const char *name;
        DocumentInput sale;
    };
    // A valid sale, 1 × 10 with 5 paid into wallet A. Each refusal below changes exactly one field
    // of it.
    auto base = [&] { return saleOf(1, 10, 5, walletA); };
    std::vector<Refusal> refusals;
    // Copies the base, applies one change and keeps it under its name.
    auto with = [&](const char *name, auto change) {
        DocumentInput s = base();
        change(s);
        refusals.push_back({name, s});
    };
    with("nan paid", [&](DocumentInput &s) { s.paidAmount = nan; });
    with("infinite paid", [&](DocumentInput &s) { s.paidAmount = inf; });
    with("negative paid", [&](DocumentInput &s) { s.paidAmount = -1; });
    // 2e13 is refused although it is finite and not negative.
    with("paid beyond the bound", [&](DocumentInput &s) { s.paidAmount = 2e13; });
    with("nan discount", [&](DocumentInput &s) { s.discountAmount = nan; });
    with("infinite VAT", [&](DocumentInput &s) { s.vatAmount = inf; });
    with("negative shipping", [&](DocumentInput &s) { s.shippingCost = -3; });
    with("nan other cost", [&](DocumentInput &s) { s.otherCost = nan; });
    with("nan quantity", [&](DocumentInput &s) { s.items[0].quantity = nan; });
    // Zero is refused as well as negative quantities.
    with("zero quantity", [&](DocumentInput &s) { s.items[0].quantity = 0; });
    with("negative quantity", [&](DocumentInput &s) { s.items[0].quantity = -2; });
    with("quantity beyond the bound", [&](DocumentInput &s) { s.items[0].quantity = 1e14; });
    with("infinite price", [&](DocumentInput &s) { s.items[0].unitPrice = inf; });
    with("negative price", [&](DocumentInput &s) { s.items[0].unitPrice = -10; });
    // Quantity and price are each 1e7, yet the line's product of 1e14 is refused.
    with("total beyond the bound", [&](DocumentInput &s) { s.items[0] = {rice, 1e7, 1e7}; });
    // An empty line list is refused too.
    with("no lines", [&](DocumentInput &s) { s.items.clear(); });

    // Every refusal must leave the file line for line as this dump shows.
    const QStringList before = dumpFile();
    for (const Refusal &r : refusals) {
        notices.notices.clear();
        EXPECT_EQ(shop->createSale(r.sale), std::nullopt) << r.name;
        // Exactly one error per refusal, with the create prefix checked just below.
        ASSERT_EQ(notices.errors().size(), 1) << r.name;
        EXPECT_TRUE(notices.lastError().startsWith(QStringLiteral("Failed to create sale: "))) << r.name;
        EXPECT_SAME_LINES(dumpFile(), before) << r.name;
    }
    // No refused sale opens an invoice.
    EXPECT_TRUE(invoices.opened.isEmpty());
    // The same checks guard edits.
    const auto id = shop->createSale(base());
    ASSERT_TRUE(id);
    const QStringList posted = dumpFile();
    // refusals[0] is the NaN paid amount; an edit refuses it with its own prefix and writes
    // nothing.
    EXPECT_FALSE(shop->updateSale(*id, refusals[0].sale));
    EXPECT_TRUE(notices.lastError().startsWith(QStringLiteral("Failed to update sale: ")));
    EXPECT_SAME_LINES(dumpFile(), posted);
}

TEST_F(PostingTest, ThePostingsOwnCheckNamesThePartOfTheFormThatHoldsWhatItRefuses)
{
    using Part = PostingRefusal::Part;
    // A second product, so that lines can be told apart by their index.
    const qint64 salt = addProductRow(QStringLiteral("Salt"), 50, 4);
    // A stored sale paid into wallet A, 2 of its 5 rice taken back; then wallet A goes to the trash.
    const auto base = [&](std::optional<qint64> wallet) {
        // Stored as 5 × 80 + 2 × 6 = 412 with 100 paid. New sales built from this use wallet B;
        // edits keep wallet A.
        return DocumentInput{.partyId = customer,
                             .invoiceNumber = QStringLiteral("S-01"),
                             .items = {{rice, 5, 80}, {salt, 2, 6}},
                             .paidAmount = 100,
                             .paymentMethod = QStringLiteral("Cash"),
                             .date = kPostingDate,
                             .walletId = wallet};
    };
    // Posted while wallet A is still active; it goes to the trash only after the return.
    const auto id = shop->createSale(base(walletA));
    ASSERT_TRUE(id);
    // Two of the five rice come back. From then on an edit may not bring rice below 2.
    ASSERT_TRUE(shop->createSaleReturn({.documentId = *id,
                                        .items = {{rice, 2, 80}},
                                        .date = kPostingDate,
                                        .returnNumber = QStringLiteral("R-01")}));
    // Wallet A goes to the trash after the sale, so edits that keep it differ from new payments
    // into it.
    db.softDeleteWallet(walletA);
    const QString trashed = QStringLiteral("The wallet \"Cash\" is in the trash; choose another wallet");
    const QString belowReturned = QStringLiteral("Rice cannot go below the 2 already returned");

    struct Case
    {
        const char *name;
        // An edit of the stored sale (its wallet A), else a new sale paid into wallet B.
        bool edit;
        // Turns the base sale into the refused one.
        std::function<void(DocumentInput &)> change;
        // The part of the form the refusal names.
        Part part;
        // Index of the refused line in the sale's item list, or −1 when the refusal names no
        // single line.
        int line;
        // Must match the refusal word for word; the posting's error notice ends with this same
        // text.
        QString message;
    };
    const Case cases[] = {
        {"negative price", false, [](DocumentInput &s) { s.items[1].unitPrice = -1; }, Part::Price, 1,
         "Enter a valid price"},
        {"one line beyond the bound", false,
         [&](DocumentInput &s) {
             // A single line over the bound is blamed on that line's price, at index 0.
             s.items[0] = {rice, 1e7, 1e7};
         },
         Part::Price, 0, "The total is too large"},
        {"lines beyond the bound together", false,
         [&](DocumentInput &s) {
             // 6e12 per line is each allowed on its own, so their sum of 1.2e13 is blamed on the
             // total, with no line.
             s.items = {{rice, 1, 6e12}, {salt, 1, 6e12}};
         },
         Part::Total, -1, "The total is too large"},
        {"costs beyond the bound together", false,
         [](DocumentInput &s) {
             // Costs outside the lines can also push the total over the bound.
             s.shippingCost = 9e12;
             s.otherCost = 9e12;
         },
         Part::Total, -1, "The total is too large"},
        {"VAT beyond the bound", false, [](DocumentInput &s) { s.vatAmount = 2e13; }, Part::Vat, -1,
         "Enter a valid VAT amount"},
        {"negative discount", false, [](DocumentInput &s) { s.discountAmount = -1; }, Part::Discount, -1,
         "Enter a valid discount"},
        {"zero quantity", false, [](DocumentInput &s) { s.items[1].quantity = 0; }, Part::Quantity, 1,
         "Please add at least one item with valid quantity"},
        {"a new sale paid into a wallet in the trash", false, [&](DocumentInput &s) { s.walletId = walletA; },
         Part::Wallet, -1, trashed},
        {"a new sale paid into a wallet that is gone", false,
         [&](DocumentInput &s) { s.walletId = walletA + 100; }, Part::Wallet, -1,
         WalletEffects::refusalText()},
        {"an edit below what was returned", true,
         [&](DocumentInput &s) {
             // Rice moves to index 1 and drops to 1, below the 2 returned; the refusal points at
             // that line's quantity.
             s.items = {{salt, 2, 6}, {rice, 1, 80}};
         },
         Part::Quantity, 1, belowReturned},
        {"an edit without the returned line", true,
         [&](DocumentInput &s) {
             // With the returned product's line gone altogether, there is no line to name, so the
             // refusal names the document.
             s.items = {{salt, 2, 6}};
         },
         Part::Document, -1, belowReturned},
        {"an edit paying more into the wallet in the trash", true,
         [](DocumentInput &s) { s.paidAmount = 150; }, Part::Wallet, -1, trashed},
    };
    // Each case, whether checked alone or posted, must leave the file unchanged.
    const QStringList before = dumpFile();
    for (const Case &c : cases) {
        // Edits start from the stored wallet A, and new sales from wallet B.
        DocumentInput sale = base(c.edit ? walletA : walletB);
        c.change(sale);
        // An id only for edits, so checkSale compares against the stored sale and its returns.
        const std::optional<qint64> document = c.edit ? id : std::nullopt;
        try {
            // checkSale throws PostingRefused when it refuses; returning normally counts as a
            // failure.
            shop->checkSale(document, sale);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const PostingRefused &e) {
            EXPECT_EQ(e.refusal().part, c.part) << c.name;
            EXPECT_EQ(e.refusal().line, c.line) << c.name;
            EXPECT_EQ(e.refusal().message, c.message) << c.name;
        }
        // The posting refuses it alike, whatever the form did.
        notices.notices.clear();
        // Posting the same input must fail the same way, with the refusal's message after the
        // operation's prefix.
        if (c.edit) {
            EXPECT_FALSE(shop->updateSale(*id, sale)) << c.name;
            EXPECT_EQ(notices.lastError(), QStringLiteral("Failed to update sale: ") + c.message) << c.name;
        } else {
            EXPECT_EQ(shop->createSale(sale), std::nullopt) << c.name;
            EXPECT_EQ(notices.lastError(), QStringLiteral("Failed to create sale: ") + c.message) << c.name;
        }
        // Neither the check nor the refused posting writes anything.
        EXPECT_SAME_LINES(dumpFile(), before) << c.name;
    }

    // Keeping the stored wallet and paid amount is no payment into the trash: the edit saves, the
    // wallet in the trash keeps its balance and the entry stays with it.
    const double balanceA = balanceOf(walletA);
    // Same wallet and the same 100 paid, with salt raised from 2 to 3: the total is 400 + 18 =
    // 418, and salt stock goes from 50 to 47.
    DocumentInput unchanged = base(walletA);
    unchanged.items[1].quantity = 3;
    // Keeping the stored payment in the trashed wallet is not refused, because nothing new is paid
    // into it.
    EXPECT_NO_THROW(shop->checkSale(id, unchanged));
    ASSERT_TRUE(shop->updateSale(*id, unchanged));
    const Sale stored = *db.getSaleById(*id);
    EXPECT_EQ(stored.walletId, walletA);
    EXPECT_DOUBLE_EQ(stored.paidAmount, 100);
    EXPECT_DOUBLE_EQ(stored.totalAmount, 418);
    // The trashed wallet's balance is unchanged by the edit.
    EXPECT_DOUBLE_EQ(balanceOf(walletA), balanceA);
    EXPECT_DOUBLE_EQ(stockOf(salt), 47);
    // The book entry still names wallet A with the same 100.
    const auto entry = db.getTransactionById(*stored.linkedTransactionId);
    EXPECT_EQ(entry->walletId, walletA);
    EXPECT_DOUBLE_EQ(entry->amount, 100);
    // Moving the payment to an active wallet takes it out of the one in the trash.
    ASSERT_TRUE(shop->updateSale(*id, base(walletB)));
    EXPECT_DOUBLE_EQ(balanceOf(walletA), balanceA - 100);
    EXPECT_DOUBLE_EQ(balanceOf(walletB), 600);
}

// ---- all or nothing ----------------------------------------------------------------------------------

enum class Operation
{
    // The operations whose steps the failure cases break part way.
    EditSale,
    DeleteSale,
    DeleteReturn
};

// One failure case: which operation runs, and which statement kind on which table is made to fail.
struct FailingStep
{
    const char *name;
    Operation operation;
    const char *event;
    const char *table;
};

// Reuses PostingTest's rows, with each FailingStep as the parameter.
class PostingFailureTest : public PostingTest, public ::testing::WithParamInterface<FailingStep>
{
};

TEST_P(PostingFailureTest, EditAndDeleteLeaveTheFileAsItWasWhenAStepFails)
{
    // 2 × 100 with 150 paid into wallet A, written before any failure is armed.
    const auto sale = shop->createSale(saleOf(2, 100, 150, walletA));
    ASSERT_TRUE(sale);
    std::optional<qint64> saleReturn;
    // Only the return-delete case needs a return to delete: one rice, with 100 refunded from
    // wallet A.
    if (GetParam().operation == Operation::DeleteReturn) {
        saleReturn = shop->createSaleReturn({.documentId = *sale,
                                             .partyId = customer,
                                             .items = {{rice, 1, 100}},
                                             .refundAmount = 100,
                                             .date = kPostingDate,
                                             .returnNumber = QStringLiteral("R-01"),
                                             .walletId = walletA});
        ASSERT_TRUE(saleReturn);
    }
    // Taken after the setup postings, so the failing operation must restore exactly this state.
    const QStringList before = dumpFile();

    // Arms the failure for the named statement on the named table, for the operation below only.
    failOn(GetParam().event, GetParam().table);
    // Cleared so that the notice counts below cover only the failing operation.
    notices.notices.clear();
    switch (GetParam().operation) {
    case Operation::EditSale:
        // The edit also changes wallet, quantity and price, so earlier steps have moved wallets
        // and stock before the failing one.
        EXPECT_FALSE(shop->updateSale(*sale, saleOf(4, 90, 100, walletB)));
        break;
    case Operation::DeleteSale:
        shop->deleteSale(*sale);
        break;
    case Operation::DeleteReturn:
        shop->deleteReturn(*saleReturn);
        break;
    }
    // Disarmed before the dump, so reading the file back is not affected.
    stopFailing();

    // The whole operation is undone, line for line.
    EXPECT_SAME_LINES(dumpFile(), before);
    // A failed step gives one error and no success notice.
    EXPECT_TRUE(notices.successes().isEmpty());
    EXPECT_EQ(notices.errors().size(), 1);
}

// Each step fails after earlier steps of the same operation have written: the entries removed, the
// wallet moved, the lines replaced or the stock moved before it.
INSTANTIATE_TEST_SUITE_P(
    Trade, PostingFailureTest,
    ::testing::Values(
        FailingStep{"EditAtNewLedgerEntry", Operation::EditSale, "INSERT", "ledger_transactions"},
        FailingStep{"EditAtNewLines", Operation::EditSale, "INSERT", "sale_items"},
        FailingStep{"EditAtStockBack", Operation::EditSale, "UPDATE", "products"},
        FailingStep{"DeleteAtStockBack", Operation::DeleteSale, "UPDATE", "products"},
        FailingStep{"DeleteAtStatus", Operation::DeleteSale, "UPDATE", "sales"},
        FailingStep{"DeleteReturnAtStatus", Operation::DeleteReturn, "UPDATE", "product_returns"}),
    [](const auto &info) { return std::string(info.param.name); });

// The sale is 200 with 150 paid and a person named, so a ledger entry for the 50 due is written
// after the document and its lines; failing there must undo them all.
TEST_F(PostingTest, ACreateThatFailsPartWayWritesNothing)
{
    const QStringList before = dumpFile();
    failOn("INSERT", "ledger_transactions");
    EXPECT_EQ(shop->createSale(saleOf(2, 100, 150, walletA)), std::nullopt);
    stopFailing();
    EXPECT_SAME_LINES(dumpFile(), before);
    EXPECT_TRUE(notices.lastError().startsWith(QStringLiteral("Failed to create sale: ")));
    // A failed create opens no invoice.
    EXPECT_TRUE(invoices.opened.isEmpty());
}

TEST_F(PostingTest, AReloadThatFailsAfterTheCommitGetsItsOwnNoticeAndTheSaleStands)
{
    // The returns cannot be read: every load fails, while a sale can still be written.
    db.connection().exec("ALTER TABLE product_returns RENAME TO product_returns_elsewhere");
    // A fresh controller runs its load at once and meets the renamed table.
    registry().remove<PurchaseSalesController>();
    shop = registry().put<PurchaseSalesController>();
    // The failed load reports with its own prefix and does not leave the controller stuck loading.
    EXPECT_TRUE(notices.lastError().startsWith(QStringLiteral("Failed to load data: ")));
    EXPECT_FALSE(shop->isLoading());
    notices.notices.clear();

    // The posting itself commits although the table of returns is missing.
    const auto id = shop->createSale(saleOf(1, 100, 100, walletA));
    // Renamed back only after the posting, so the reload that follows the commit has already
    // failed.
    db.connection().exec("ALTER TABLE product_returns_elsewhere RENAME TO product_returns");
    ASSERT_TRUE(id);
    EXPECT_TRUE(db.getSaleById(*id));
    // The committed sale moved the wallet, 1,000 + 100.
    EXPECT_DOUBLE_EQ(balanceOf(walletA), 1100);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Sale created successfully"));
    // The only error is the refresh's; the posting itself still reports success and opens its
    // invoice.
    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.errors()[0].startsWith(QStringLiteral("Failed to refresh: ")));
    EXPECT_FALSE(shop->isLoading());
    EXPECT_EQ(invoices.opened.size(), 1);
}

TEST_F(PostingTest, TheReloadAfterAPostingEqualsAFullLoad)
{
    const qint64 salt = addProductRow(QStringLiteral("Salt"), 30, 4, 40);
    // A discounted purchase of two products, giving them actual costs that differ from their form
    // prices.
    const auto purchase = shop->createPurchase({.invoiceNumber = QStringLiteral("P-01"),
                                                .items = {{rice, 10, 55}, {salt, 5, 3}},
                                                .discountAmount = 7,
                                                .paidAmount = 100,
                                                .paymentMethod = QStringLiteral("Cash"),
                                                .date = kPostingDate,
                                                .walletId = walletA});
    const auto sale = shop->createSale(saleOf(3, 70.25, 50, walletB));
    // Forty days before the posting date, so it falls outside the current day, and it is deleted
    // below.
    const auto older = shop->createSale({.invoiceNumber = QStringLiteral("S-00"),
                                         .items = {{salt, 2, 5}, {rice, 1, 50}},
                                         .paymentMethod = QStringLiteral("Cash"),
                                         .date = kPostingDate.addDays(-40)});
    ASSERT_TRUE(purchase && sale && older);
    shop->createSaleReturn({.documentId = *sale,
                            .items = {{rice, 1, 70.25}},
                            .refundAmount = 20,
                            .date = kPostingDate,
                            .returnNumber = QStringLiteral("R-01")});
    // The edit replaces the purchase's lines and drops the discount, so the costs behind every
    // margin change again.
    ASSERT_TRUE(shop->updatePurchase(*purchase, {.invoiceNumber = QStringLiteral("P-01"),
                                                 .items = {{rice, 12, 50}},
                                                 .paidAmount = 100,
                                                 .paymentMethod = QStringLiteral("Cash"),
                                                 .date = kPostingDate,
                                                 .walletId = walletA}));
    shop->deleteSale(*older);

    // A controller that reads everything afresh sees the very same lists and figures.
    const QList<Sale> sales = shop->sales();
    // Each list and figure is copied before the full load replaces them.
    const QList<Product> products = shop->products();
    const QList<Product> lowStock = shop->lowStockProducts();
    const double profit = shop->totalProfit();
    const double loss = shop->totalLoss();
    const TodayStatistics today = *shop->todayStatistics();
    const MonthStatistics month = *shop->monthStatistics();
    const StockSummary stock = *shop->stockSummary();
    // Reads everything afresh from the file, so what the postings kept must equal a fresh read
    // exactly.
    shop->loadAllData();
    // The comparisons are exact, including the doubles in the figures.
    EXPECT_EQ(shop->sales(), sales);
    EXPECT_EQ(shop->products(), products);
    EXPECT_EQ(shop->lowStockProducts(), lowStock);
    EXPECT_EQ(shop->totalProfit(), profit);
    EXPECT_EQ(shop->totalLoss(), loss);
    EXPECT_EQ(*shop->todayStatistics(), today);
    EXPECT_EQ(*shop->monthStatistics(), month);
    EXPECT_EQ(*shop->stockSummary(), stock);
    // A nonzero profit shows that the comparisons above are not between empty figures.
    EXPECT_NE(profit, 0.0);
}
