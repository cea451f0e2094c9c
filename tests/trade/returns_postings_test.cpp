// Return postings: stock, refund, book entry, what is still returnable, and the rules that keep
// returns and their documents consistent.

#include "trade_fixture.h"

namespace {

// Fixed timestamps, with the return coming after the sale, so stored dates can be compared exactly
// through stamp().
const QDateTime kSold(QDate(2025, 3, 1), QTime(10, 0));
const QDateTime kReturned(QDate(2025, 3, 5), QTime(12, 0));

} // namespace

// Each test starts from one fully paid sale to Karim and one fully paid purchase from Rahim, both
// through the cash wallet, so returns post against real documents and their stock and wallet
// effects read as exact numbers.
class ReturnPostingTest : public TradeControllerTest
{
protected:
    void SetUp() override
    {
        // Base setup runs first, so db, shop and notices exist before rows are added.
        TradeControllerTest::SetUp();
        rice = addProductRow(QStringLiteral("Rice"), 100, 60);
        salt = addProductRow(QStringLiteral("Salt"), 50, 4);
        wallet = addWalletRow(QStringLiteral("Cash"), 1000);
        std::tie(customer, person) = addPartyRow(QStringLiteral("Karim"));
        std::tie(supplier, std::ignore) = addPartyRow(QStringLiteral("Rahim"), QStringLiteral("supplier"));
        // The sale totals 5 x 80 + 2 x 6 = 412 and is paid in full; the purchase below is 20 x 60
        // = 1200, also paid in full.
        sale = *shop->createSale({.partyId = customer,
                                  .invoiceNumber = QStringLiteral("S-01"),
                                  .items = {{rice, 5, 80}, {salt, 2, 6}},
                                  .paidAmount = 412,
                                  .paymentMethod = QStringLiteral("Cash"),
                                  .date = kSold,
                                  .walletId = wallet});
        purchase = *shop->createPurchase({.partyId = supplier,
                                          .invoiceNumber = QStringLiteral("P-01"),
                                          .items = {{rice, 20, 60}},
                                          .paidAmount = 1200,
                                          .paymentMethod = QStringLiteral("Cash"),
                                          .date = kSold,
                                          .walletId = wallet});
        // Rice 100 - 5 + 20, salt 50 - 2, wallet 1000 + 412 - 1200.
        notices.notices.clear();
    }

    // Posts a sale return against the fixture sale for Karim, with reason Damaged and dated
    // kReturned. Its book entry is titled "Sale Return: " plus the number, so tests that post
    // several returns pass distinct numbers to find each entry.
    std::optional<qint64> returnToShop(QList<ReturnItemData> items, double refund,
                                       std::optional<qint64> walletId,
                                       const QString &number = QStringLiteral("R-01"))
    {
        return shop->createSaleReturn({.documentId = sale,
                                       .partyId = customer,
                                       .items = std::move(items),
                                       .reason = QStringLiteral("Damaged"),
                                       .refundAmount = refund,
                                       .date = kReturned,
                                       .returnNumber = number,
                                       .walletId = walletId});
    }
    // Scans every transaction, unfiltered, for an exact title match; a return's book entry is
    // found this way, and an empty result shows none was written or that it was removed.
    QList<Transaction> entriesTitled(const QString &title)
    {
        QList<Transaction> found;
        for (const Transaction &t : db.getAllTransactionsWithoutFilter())
            if (t.title == title)
                found << t;
        return found;
    }

    // Filled by SetUp; zero until then.
    qint64 rice = 0, salt = 0, wallet = 0, customer = 0, person = 0, supplier = 0, sale = 0, purchase = 0;
};

TEST_F(ReturnPostingTest, ASaleReturnBringsGoodsBackPaysTheRefundAndWritesItsExpense)
{
    // Return 2 rice at 80: the total is 160 and the refund 150. Stock goes 115 + 2 = 117 and the
    // wallet 212 - 150 = 62.
    const auto id = returnToShop({{rice, 2, 80}}, 150, wallet);
    ASSERT_TRUE(id);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Sale return created successfully"));
    const ProductReturn stored = *db.getProductReturnById(*id);
    EXPECT_EQ(stored.returnType, QStringLiteral("sale_return"));
    EXPECT_EQ(stored.originalTransactionId, sale);
    EXPECT_EQ(stored.partyId, customer);
    EXPECT_DOUBLE_EQ(stored.totalAmount, 160);
    // The refund is taken as given, independent of the total.
    EXPECT_DOUBLE_EQ(stored.refundAmount, 150);
    EXPECT_EQ(stored.refundMethod, QStringLiteral("Cash"));
    EXPECT_EQ(stored.reason, QStringLiteral("Damaged"));
    EXPECT_EQ(stored.returnDate, stamp(kReturned));
    EXPECT_DOUBLE_EQ(stockOf(rice), 117);
    EXPECT_DOUBLE_EQ(balanceOf(wallet), 212 - 150);
    const QList<Transaction> entries = entriesTitled(QStringLiteral("Sale Return: R-01"));
    ASSERT_EQ(entries.size(), 1);
    // The entry is an expense for the refund, 150, not for the return total of 160, on the refund
    // wallet and dated with the return.
    EXPECT_FALSE(entries[0].isIncome);
    EXPECT_DOUBLE_EQ(entries[0].amount, 150);
    EXPECT_EQ(entries[0].walletId, wallet);
    EXPECT_EQ(entries[0].date, stamp(kReturned));
    ASSERT_EQ(shop->saleReturns().size(), 1);

    // Deleting it puts stock and wallet back and removes its entry.
    shop->deleteReturn(*id);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Return deleted successfully"));
    // Stock and wallet go back to the fixture's 115 and 212.
    EXPECT_DOUBLE_EQ(stockOf(rice), 115);
    EXPECT_DOUBLE_EQ(balanceOf(wallet), 212);
    EXPECT_TRUE(entriesTitled(QStringLiteral("Sale Return: R-01")).isEmpty());
    EXPECT_TRUE(shop->saleReturns().isEmpty());

    // Again, and an id that never was: nothing moves, nothing is reported.
    notices.notices.clear();
    // A return already deleted is not reversed a second time, and an unknown id is ignored without
    // a notice.
    shop->deleteReturn(*id);
    shop->deleteReturn(4242);
    EXPECT_TRUE(notices.notices.isEmpty());
    EXPECT_DOUBLE_EQ(stockOf(rice), 115);
    EXPECT_DOUBLE_EQ(balanceOf(wallet), 212);
}

TEST_F(ReturnPostingTest, APurchaseReturnSendsGoodsBackAndTakesTheRefundIn)
{
    // Return 3 rice at 60 to the supplier with a refund of 180: stock goes 115 - 3 = 112, and the
    // wallet takes the refund in, 212 + 180 = 392.
    const auto id = shop->createPurchaseReturn({.documentId = purchase,
                                                .partyId = supplier,
                                                .items = {{rice, 3, 60}},
                                                .refundAmount = 180,
                                                .date = kReturned,
                                                .returnNumber = QStringLiteral("R-02"),
                                                .walletId = wallet});
    ASSERT_TRUE(id);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Purchase return created successfully"));
    EXPECT_DOUBLE_EQ(stockOf(rice), 112);
    EXPECT_DOUBLE_EQ(balanceOf(wallet), 392);
    const QList<Transaction> entries = entriesTitled(QStringLiteral("Purchase Return: R-02"));
    ASSERT_EQ(entries.size(), 1);
    // Money coming back from a supplier is booked as income, the mirror of a sale return's
    // expense.
    EXPECT_TRUE(entries[0].isIncome);
    ASSERT_EQ(shop->purchaseReturns().size(), 1);

    // Deleting reverses both moves, back to 115 and 212.
    shop->deleteReturn(*id);
    EXPECT_DOUBLE_EQ(stockOf(rice), 115);
    EXPECT_DOUBLE_EQ(balanceOf(wallet), 212);
    EXPECT_TRUE(entriesTitled(QStringLiteral("Purchase Return: R-02")).isEmpty());
}

TEST_F(ReturnPostingTest, RefundZeroOrNoWalletMoveOnlyWhatTheyMust)
{
    // Each case returns one salt at 6; the expected wallet balance and whether a book entry
    // appears vary with the refund and the wallet.
    struct Case
    {
        const char *name;
        double refund;
        bool withWallet;
        double walletAfter;
        bool entry;
    };
    // A refund of 0 moves no money and writes no entry; a refund of 5 without a wallet still gets
    // an entry with no wallet while the balance stays 212; refunding the whole 6 takes the wallet
    // to 206.
    const Case cases[] = {
        {"refund 0", 0, true, 212, false},
        {"no wallet", 5, false, 212, true},
        {"refund of the whole total", 6, true, 212 - 6, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Numbers R-10, R-11 and R-12, so each case's entry title is its own.
        const QString number = QStringLiteral("R-1%1").arg(n++);
        const auto id = returnToShop({{salt, 1, 6}}, c.refund,
                                     c.withWallet ? std::optional<qint64>(wallet) : std::nullopt, number);
        ASSERT_TRUE(id) << c.name << notices.lastError().toStdString();
        // Salt goes from 48 to 49 in every case: stock moves with the items alone, not with the
        // refund.
        EXPECT_DOUBLE_EQ(stockOf(salt), 49) << c.name;
        EXPECT_DOUBLE_EQ(balanceOf(wallet), c.walletAfter) << c.name;
        const QList<Transaction> entries = entriesTitled(QStringLiteral("Sale Return: ") + number);
        EXPECT_EQ(entries.size(), c.entry ? 1 : 0) << c.name;
        if (c.entry && !c.withWallet) {
            EXPECT_EQ(entries[0].walletId, std::nullopt) << c.name;
        }
        // Deleting restores 48 and 212, so each case starts from the fixture state and the salt
        // returned never exceeds the 2 sold.
        shop->deleteReturn(*id);
        EXPECT_DOUBLE_EQ(stockOf(salt), 48) << c.name;
        EXPECT_DOUBLE_EQ(balanceOf(wallet), 212) << c.name;
        EXPECT_TRUE(entriesTitled(QStringLiteral("Sale Return: ") + number).isEmpty()) << c.name;
    }
}

TEST_F(ReturnPostingTest, AnEntryThatIsNotExactlyOneIsLeftInTheBook)
{
    // A refund of 80 for 1 rice at 80, booked under R-01's title.
    const auto id = returnToShop({{rice, 1, 80}}, 80, wallet);
    ASSERT_TRUE(id);
    // The user wrote a look-alike entry by hand: two candidates, neither is removed.
    db.addTransaction(
        TransactionsCompanion{.title = std::optional<QString>(QStringLiteral("Sale Return: R-01")),
                              .amount = 80.0,
                              .isIncome = false,
                              .date = stamp(kReturned)});
    // With two entries under that title, deletion cannot tell which one belongs to the return, so
    // both stay; the return itself is still marked deleted.
    shop->deleteReturn(*id);
    EXPECT_EQ(entriesTitled(QStringLiteral("Sale Return: R-01")).size(), 2);
    EXPECT_EQ(db.getProductReturnById(*id)->status, QStringLiteral("deleted"));
}

TEST_F(ReturnPostingTest, ReturnableQuantityCountsActiveReturnsOfTheSameKindDocumentAndProduct)
{
    // The last argument is the line's quantity; with no returns yet, all 5 sold are returnable.
    EXPECT_DOUBLE_EQ(shop->getReturnableQuantity(rice, QStringLiteral("sale"), sale, 5), 5);
    const auto first = returnToShop({{rice, 2, 80}}, 0, std::nullopt);
    ASSERT_TRUE(first);
    // After 2 of the 5 are returned, 3 remain.
    EXPECT_DOUBLE_EQ(shop->getReturnableQuantity(rice, QStringLiteral("sale"), sale, 5), 3);
    // Other products, the other kind and other documents do not count.
    EXPECT_DOUBLE_EQ(shop->getReturnableQuantity(salt, QStringLiteral("sale"), sale, 2), 2);
    EXPECT_DOUBLE_EQ(shop->getReturnableQuantity(rice, QStringLiteral("purchase"), purchase, 20), 20);
    // A deleted return no longer counts, so all 5 are returnable again.
    shop->deleteReturn(*first);
    EXPECT_DOUBLE_EQ(shop->getReturnableQuantity(rice, QStringLiteral("sale"), sale, 5), 5);

    // More than is left is refused and writes nothing.
    ASSERT_TRUE(returnToShop({{rice, 4, 80}}, 0, std::nullopt, QStringLiteral("R-02")));
    // Comparing the file dump before and after proves the refused posts changed nothing.
    const QStringList before = dumpFile();
    EXPECT_EQ(returnToShop({{rice, 2, 80}}, 0, std::nullopt, QStringLiteral("R-03")), std::nullopt);
    EXPECT_EQ(notices.lastError(),
              QStringLiteral("Failed to create sale return: Only 1 of Rice can be returned"));
    // A product the sale does not hold.
    EXPECT_EQ(shop->createPurchaseReturn({.documentId = purchase,
                                          .items = {{salt, 1, 4}},
                                          .date = kReturned,
                                          .returnNumber = QStringLiteral("R-04")}),
              std::nullopt);
    EXPECT_SAME_LINES(dumpFile(), before);
}

TEST_F(ReturnPostingTest, TwoLinesOfOneProductCannotBeReturnedTwiceOver)
{
    // Two rice lines, 3 at 80 and 2 at 75, five units in all.
    const qint64 twoLines = *shop->createSale({.invoiceNumber = QStringLiteral("S-02"),
                                               .items = {{rice, 3, 80}, {rice, 2, 75}},
                                               .paymentMethod = QStringLiteral("Cash"),
                                               .date = kSold});
    // As the numbers below show, a line's returnable quantity is capped by what is left of the
    // product across the whole document.
    auto returnable = [&](double lineQuantity) {
        return shop->getReturnableQuantity(rice, QStringLiteral("sale"), twoLines, lineQuantity);
    };
    EXPECT_DOUBLE_EQ(returnable(3), 3);
    EXPECT_DOUBLE_EQ(returnable(2), 2);
    // Returns 3 at 80 and 1 at 75, taking 4 of the 5.
    ASSERT_TRUE(shop->createSaleReturn({.documentId = twoLines,
                                        .items = {{rice, 3, 80}, {rice, 1, 75}},
                                        .date = kReturned,
                                        .returnNumber = QStringLiteral("R-01")}));
    // One unit of rice is left in the sale, whichever line the screen shows.
    EXPECT_DOUBLE_EQ(returnable(3), 1);
    EXPECT_DOUBLE_EQ(returnable(2), 1);
    // A return that lists both lines is checked on their sum.
    EXPECT_EQ(shop->createSaleReturn({.documentId = twoLines,
                                      .items = {{rice, 1, 80}, {rice, 1, 75}},
                                      .date = kReturned,
                                      .returnNumber = QStringLiteral("R-02")}),
              std::nullopt);
    // The last unit, at the 75 line, which leaves 0.
    ASSERT_TRUE(shop->createSaleReturn({.documentId = twoLines,
                                        .items = {{rice, 1, 75}},
                                        .date = kReturned,
                                        .returnNumber = QStringLiteral("R-03")}));
    EXPECT_DOUBLE_EQ(returnable(3), 0);
}

// A return takes no more than its product holds (the per-product bound), no more than its own line holds
// beyond what earlier returns took through it (known by product and price), and a purchase return no more
// than the stock on hand. Sugar: bought 10 at 60, sold 3 at 100 and 2 at 50, so 5 are in stock.
TEST_F(ReturnPostingTest, AReturnIsBoundByItsProductItsLineAndForAPurchaseTheStock)
{
    // One scenario: the kind of return, an optional earlier return posted first, the return asked
    // for, and the refusal expected.
    struct Case
    {
        const char *name;
        DocumentKind kind;
        QList<ReturnItemData> earlier;
        QList<ReturnItemData> asked;
        QString refusal; // empty: accepted
    };
    const qint64 noProduct = 0; // replaced by each case's sugar
    // In "the product before the line", after 3 at 100 only 2 of the product are left and the 50
    // line also holds 2, and the refusal names the product bound. In "stock left after an earlier
    // return", sending back 4 of 5 leaves 1 in stock.
    const QList<Case> cases{
        {"the cheaper line, once", DocumentKind::Sale, {}, {{noProduct, 2, 50}}, ""},
        {"the cheaper line, twice",
         DocumentKind::Sale,
         {{noProduct, 2, 50}},
         {{noProduct, 2, 50}},
         "Only 0 of Sugar at 50 each can be returned"},
        {"the dearer line after the cheaper one",
         DocumentKind::Sale,
         {{noProduct, 2, 50}},
         {{noProduct, 3, 100}},
         ""},
        {"two rows of one line on their sum",
         DocumentKind::Sale,
         {{noProduct, 1, 50}},
         {{noProduct, 1, 50}, {noProduct, 1, 50}},
         "Only 1 of Sugar at 50 each can be returned"},
        {"a price that no line has",
         DocumentKind::Sale,
         {},
         {{noProduct, 1, 70}},
         "Only 0 of Sugar at 70 each can be returned"},
        {"the product before the line",
         DocumentKind::Sale,
         {{noProduct, 3, 100}},
         {{noProduct, 3, 50}},
         "Only 2 of Sugar can be returned"},
        {"more than is in stock",
         DocumentKind::Purchase,
         {},
         {{noProduct, 10, 60}},
         "Only 5 of Sugar is in stock to send back"},
        {"all that is in stock", DocumentKind::Purchase, {}, {{noProduct, 5, 60}}, ""},
        {"stock left after an earlier return",
         DocumentKind::Purchase,
         {{noProduct, 4, 60}},
         {{noProduct, 2, 60}},
         "Only 1 of Sugar is in stock to send back"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // A fresh product per case, starting at 0 stock, keeps cases from sharing returns or
        // stock; invoice and return numbers carry n, so each case's documents have their own
        // numbers.
        const qint64 sugar = addProductRow(QStringLiteral("Sugar"), 0, 60);
        // Buying 10 and then selling 3 + 2 leaves 5 in stock, the figure the purchase cases check.
        const qint64 bought = *shop->createPurchase({.invoiceNumber = QStringLiteral("P-S%1").arg(n),
                                                     .items = {{sugar, 10, 60}},
                                                     .paymentMethod = QStringLiteral("Cash"),
                                                     .date = kSold});
        const qint64 sold = *shop->createSale({.invoiceNumber = QStringLiteral("S-S%1").arg(n),
                                               .items = {{sugar, 3, 100}, {sugar, 2, 50}},
                                               .paymentMethod = QStringLiteral("Cash"),
                                               .date = kSold});
        // Case items carry a placeholder id; post swaps in this case's sugar and picks the sale or
        // purchase return by kind.
        const auto post = [&](QList<ReturnItemData> items, const QString &number) {
            for (ReturnItemData &item : items)
                item.productId = sugar;
            if (c.kind == DocumentKind::Sale)
                return shop->createSaleReturn(
                    {.documentId = sold, .items = items, .date = kReturned, .returnNumber = number});
            return shop->createPurchaseReturn(
                {.documentId = bought, .items = items, .date = kReturned, .returnNumber = number});
        };
        if (!c.earlier.isEmpty()) {
            // The earlier return must succeed, or the asked one would be checked against the wrong
            // state.
            ASSERT_TRUE(post(c.earlier, QStringLiteral("R-E%1").arg(n))) << notices.lastError().toStdString();
        }
        // The snapshot is taken after the earlier return, so only the asked post is compared.
        const QStringList before = dumpFile();
        const auto id = post(c.asked, QStringLiteral("R-A%1").arg(n));
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(id) << notices.lastError().toStdString();
        } else {
            EXPECT_EQ(id, std::nullopt);
            EXPECT_EQ(notices.lastError(),
                      (c.kind == DocumentKind::Sale ? QStringLiteral("Failed to create sale return: ")
                                                    : QStringLiteral("Failed to create purchase return: ")) +
                          c.refusal);
            EXPECT_SAME_LINES(dumpFile(), before);
        }
        // No case may leave sugar below zero.
        EXPECT_GE(stockOf(sugar), 0);
    }
}

// A refund pays back what was paid for the returned goods: their share of the document's total by
// line worth (VAT, shipping and other costs added, the discount taken off), and never more than the
// total less the refunds of earlier returns. Each case posts the bound and refuses a paisa more.
TEST_F(ReturnPostingTest, ARefundIsBoundByWhatWasPaidForTheReturnedGoods)
{
    // The document's extra amounts, all zero unless a case sets them.
    struct Costs
    {
        double vat = 0, discount = 0, shipping = 0, other = 0;
    };
    // A return before the one asked, and the document's VAT edited after it.
    struct Earlier
    {
        QList<ReturnItemData> items;
        double refund = 0;
        std::optional<double> vatAfter;
    };
    // bound is the largest refund accepted, and refusal is the reason the message gives for it.
    struct Case
    {
        const char *name;
        DocumentKind kind;
        QList<TradeLineData> lines; // product ids are replaced by each case's tea
        Costs costs;
        Earlier earlier;
        QList<ReturnItemData> asked;
        double bound;
        QString refusal;
    };
    const auto sale = DocumentKind::Sale;
    const auto purchase = DocumentKind::Purchase;
    // The two reasons a refund can be capped; the message names the one that applies.
    const QString share = QStringLiteral("the returned goods' share of the invoice total");
    const QString left = QStringLiteral("the invoice total less earlier refunds");
    // Returning 2 of 3 at 100 with 15 VAT takes 200/300 of 315 = 210. Shipping 40 and other 20 on
    // lines worth 300 and 100 make 460, of which the 100 line's share is 115. After 210 of 315 is
    // refunded, the next unit's share is 105 and 105 is also what is left, and the share is named.
    // With VAT edited to 0, the share is 100 but only 300 - 210 = 90 is left.
    const QList<Case> cases{
        {"1 x 100 with 15 VAT", sale, {{0, 1, 100}}, {.vat = 15}, {}, {{0, 1, 100}}, 115, share},
        {"3 kg at 84 with 15% VAT", sale, {{0, 3, 84}}, {.vat = 37.8}, {}, {{0, 3, 84}}, 289.8, share},
        {"2 of 3 at 100 with 5% VAT", sale, {{0, 3, 100}}, {.vat = 15}, {}, {{0, 2, 100}}, 210, share},
        {"a discount lowers the share", sale, {{0, 2, 100}}, {.discount = 20}, {}, {{0, 1, 100}}, 90, share},
        {"shipping and other costs shared by line worth",
         sale,
         {{0, 1, 300}, {0, 2, 50}},
         {.shipping = 40, .other = 20},
         {},
         {{0, 2, 50}},
         115,
         share},
        {"the second return of one document",
         sale,
         {{0, 3, 100}},
         {.vat = 15},
         {{{0, 2, 100}}, 210, std::nullopt},
         {{0, 1, 100}},
         105,
         share},
        {"the VAT taken off after a return refunded it",
         sale,
         {{0, 3, 100}},
         {.vat = 15},
         {{{0, 2, 100}}, 210, 0},
         {{0, 1, 100}},
         90,
         left},
        {"a purchase with VAT and shipping",
         purchase,
         {{0, 4, 60}},
         {.vat = 24, .shipping = 16},
         {},
         {{0, 4, 60}},
         280,
         share},
        {"a part of a purchase with a discount",
         purchase,
         {{0, 4, 60}},
         {.discount = 40},
         {},
         {{0, 1, 60}},
         50,
         share},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const bool isSale = c.kind == DocumentKind::Sale;
        // A fresh Tea with 10 in stock per case, so one case's returns and refunds do not count
        // against the next.
        const qint64 tea = addProductRow(QStringLiteral("Tea"), 10, 60);
        // Lines carry placeholder ids and are pointed at this case's tea.
        const auto withTea = [tea](QList<TradeLineData> lines) {
            for (TradeLineData &line : lines)
                line.productId = tea;
            return lines;
        };
        DocumentInput document{.invoiceNumber = QStringLiteral("D-T%1").arg(n),
                               .items = withTea(c.lines),
                               .discountAmount = c.costs.discount,
                               .otherCost = c.costs.other,
                               .shippingCost = c.costs.shipping,
                               .vatAmount = c.costs.vat,
                               .paymentMethod = QStringLiteral("Cash"),
                               .date = kSold};
        // Posts through the sale or purchase path by kind. For the purchase cases, 4 at 60 plus 24
        // VAT and 16 shipping totals 280; with a 40 discount, 240 falls to 200, and one unit's
        // share is 50.
        const qint64 id = *(isSale ? shop->createSale(document) : shop->createPurchase(document));
        // Every return refunds through the fixture wallet, so wallet moves can be read off.
        const auto post = [&](const QList<ReturnItemData> &items, double refund, const QString &number) {
            const ReturnInput input{.documentId = id,
                                    .items = withTea(items),
                                    .refundAmount = refund,
                                    .date = kReturned,
                                    .returnNumber = number,
                                    .walletId = wallet};
            return isSale ? shop->createSaleReturn(input) : shop->createPurchaseReturn(input);
        };
        if (!c.earlier.items.isEmpty()) {
            ASSERT_TRUE(post(c.earlier.items, c.earlier.refund, QStringLiteral("R-E%1").arg(n)))
                << notices.lastError().toStdString();
        }
        // The same input is reused for the edit, so only the VAT and with it the total change.
        if (c.earlier.vatAfter) {
            document.vatAmount = *c.earlier.vatAfter;
            ASSERT_TRUE(isSale ? shop->updateSale(id, document) : shop->updatePurchase(id, document));
        }

        const QStringList before = dumpFile();
        // One paisa over the bound must be refused, with the bound printed to two decimals and the
        // reason given, and nothing written.
        EXPECT_EQ(post(c.asked, c.bound + 0.01, QStringLiteral("R-X%1").arg(n)), std::nullopt);
        EXPECT_EQ(notices.lastError(), (isSale ? QStringLiteral("Failed to create sale return: ")
                                               : QStringLiteral("Failed to create purchase return: ")) +
                                           QStringLiteral("The refund cannot be more than ৳%1, %2")
                                               .arg(QString::number(c.bound, 'f', 2), c.refusal));
        EXPECT_SAME_LINES(dumpFile(), before);

        const double balance = balanceOf(wallet);
        // The exact bound is accepted, stored as given, and moves the wallet: out for a sale
        // return, in for a purchase return. EXPECT_NEAR absorbs floating error from figures such
        // as 289.8.
        const auto returned = post(c.asked, c.bound, QStringLiteral("R-A%1").arg(n));
        ASSERT_TRUE(returned) << notices.lastError().toStdString();
        EXPECT_DOUBLE_EQ(db.getProductReturnById(*returned)->refundAmount, c.bound);
        EXPECT_NEAR(balanceOf(wallet), balance + (isSale ? -c.bound : c.bound), 1e-9);
    }
}

TEST_F(ReturnPostingTest, ADocumentWithReturnsCannotBeDeletedNorEditedBelowWhatWasReturned)
{
    // A return of 2 rice with a refund of 100 puts a floor under the sale's rice line.
    ASSERT_TRUE(returnToShop({{rice, 2, 80}}, 100, wallet));
    const QStringList before = dumpFile();

    // Deleting a sale that has an active return is refused and writes nothing.
    shop->deleteSale(sale);
    EXPECT_EQ(notices.lastError(),
              QStringLiteral("Failed to delete sale: Sale S-01 has returns; delete its returns first"));
    EXPECT_SAME_LINES(dumpFile(), before);

    // The same sale with rice cut from 5 to 1, below the 2 returned.
    DocumentInput edit{.partyId = customer,
                       .invoiceNumber = QStringLiteral("S-01"),
                       .items = {{rice, 1, 80}, {salt, 2, 6}},
                       .paidAmount = 412,
                       .paymentMethod = QStringLiteral("Cash"),
                       .date = kSold,
                       .walletId = wallet};
    EXPECT_FALSE(shop->updateSale(sale, edit));
    EXPECT_EQ(notices.lastError(),
              QStringLiteral("Failed to update sale: Rice cannot go below the 2 already returned"));
    // Dropping the line altogether is lowering it too.
    edit.items = {{salt, 2, 6}};
    // Leaving rice out counts as 0, which is also below 2.
    EXPECT_FALSE(shop->updateSale(sale, edit));
    EXPECT_SAME_LINES(dumpFile(), before);

    // Keeping at least what was returned is allowed.
    edit.items = {{rice, 2, 80}, {salt, 1, 6}};
    // Rice at 2 meets the returned amount; salt drops from 2 sold to 1, so one unit goes back to
    // stock, from 48 to 49.
    EXPECT_TRUE(shop->updateSale(sale, edit));
    EXPECT_DOUBLE_EQ(stockOf(salt), 49);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Sale updated successfully"));

    // A return against a document in the trash is refused.
    const qint64 other = *shop->createSale({.invoiceNumber = QStringLiteral("S-05"),
                                            .items = {{salt, 1, 6}},
                                            .paymentMethod = QStringLiteral("Cash"),
                                            .date = kSold});
    shop->deleteSale(other);
    EXPECT_EQ(shop->createSaleReturn({.documentId = other,
                                      .items = {{salt, 1, 6}},
                                      .date = kReturned,
                                      .returnNumber = QStringLiteral("R-09")}),
              std::nullopt);
    EXPECT_EQ(notices.lastError(), QStringLiteral("Failed to create sale return: Sale not found"));
}
