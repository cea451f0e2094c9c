// Cost, profit, loss and the day and month figures of buying and selling.

#include "core/worker_thread.h"
#include "trade_fixture.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <functional>

namespace {

QDateTime at(int year, int month, int day, int hour = 10, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace

class FiguresTest : public TradeControllerTest
{
protected:
    qint64 buy(QList<PurchaseItemData> items, const QDateTime &date, double discount = 0.0,
               double shipping = 0.0, double paid = 0.0)
    {
        return *shop->createPurchase({.invoiceNumber = QStringLiteral("P-%1").arg(++numbers),
                                      .items = std::move(items),
                                      .discountAmount = discount,
                                      .paidAmount = paid,
                                      .shippingCost = shipping,
                                      .paymentMethod = QStringLiteral("Cash"),
                                      .date = date});
    }
    // `count` products of `stock` at random costs from `lowest` / 7 to 4000 / 7.
    QList<qint64> randomProducts(QRandomGenerator &random, int count, double stock, int lowest)
    {
        QList<qint64> products;
        for (int i = 0; i < count; ++i)
            products << addProductRow(QStringLiteral("P%1").arg(i), stock,
                                      random.bounded(lowest, 4000) / 7.0);
        return products;
    }
    // A shop long enough that the walk after a change runs on a worker: one purchase and 2,048 sales
    // over ten days (one document more than the GUI thread walks itself), with random discounts when
    // `discounted`. Answers the maker of random lines of its products, for what the test posts next.
    std::function<QList<TradeLineData>(int)> seedLongShop(QRandomGenerator &random, bool discounted)
    {
        clock.setNow(at(2025, 3, 10, 11));
        const QList<qint64> products = randomProducts(random, 8, 100000, 300);
        auto lines = [&random, products](int count) {
            return randomLines(random, products, count, 40,
                               [&random] { return random.bounded(1, 9000) / 9.0; });
        };
        TradeWriter::createDocument(
            DocumentKind::Purchase,
            {.invoiceNumber = QStringLiteral("P-0"), .items = lines(6), .date = at(2025, 3, 1)});
        db.transaction([&] {
            for (int i = 0; i < 2048; ++i)
                TradeWriter::createDocument(
                    DocumentKind::Sale, {.invoiceNumber = QStringLiteral("S-%1").arg(i),
                                         .items = lines(1 + i % 3),
                                         .discountAmount = discounted ? random.bounded(0, 900) / 11.0 : 0.0,
                                         .date = at(2025, 3, 1 + i % 10, 9 + i % 8)});
        });
        shop->loadAllData();
        return lines;
    }
    // `count` lines of random products among `products`, quantities under `quantities` / 4, and
    // prices that `price` draws.
    static QList<TradeLineData> randomLines(QRandomGenerator &random, const QList<qint64> &products,
                                            int count, int quantities, const std::function<double()> &price)
    {
        QList<TradeLineData> items;
        for (int k = 0; k < count; ++k)
            items.append({products[random.bounded(int(products.size()))], random.bounded(1, quantities) / 4.0,
                          price()});
        return items;
    }
    qint64 sell(QList<SaleItemData> items, const QDateTime &date, double discount = 0.0, double paid = 0.0,
                double vat = 0.0, double shipping = 0.0)
    {
        return *shop->createSale({.invoiceNumber = QStringLiteral("S-%1").arg(++numbers),
                                  .items = std::move(items),
                                  .discountAmount = discount,
                                  .paidAmount = paid,
                                  .shippingCost = shipping,
                                  .vatAmount = vat,
                                  .paymentMethod = QStringLiteral("Cash"),
                                  .date = date});
    }
    qint64 takeBack(qint64 saleId, QList<ReturnItemData> items, const QDateTime &date, double refund = 0.0)
    {
        return *shop->createSaleReturn({.documentId = saleId,
                                        .items = std::move(items),
                                        .refundAmount = refund,
                                        .date = date,
                                        .returnNumber = QStringLiteral("R-%1").arg(++numbers)});
    }
    qint64 sendBack(qint64 purchaseId, QList<ReturnItemData> items, const QDateTime &date, double refund)
    {
        return *shop->createPurchaseReturn({.documentId = purchaseId,
                                            .items = std::move(items),
                                            .refundAmount = refund,
                                            .date = date,
                                            .returnNumber = QStringLiteral("R-%1").arg(++numbers)});
    }

    int numbers = 0;
};

TEST_F(FiguresTest, AveragePurchaseCostFollowsTheLinesOfActivePurchasesNetOfDiscount)
{
    const qint64 rice = addProductRow(QStringLiteral("Rice"), 0, 70);
    const qint64 oil = addProductRow(QStringLiteral("Oil"), 0, 100);
    const qint64 never = addProductRow(QStringLiteral("Never bought"), 0, 33);
    const qint64 zero = addProductRow(QStringLiteral("Free sample"), 0, 12);
    const qint64 gone = addProductRow(QStringLiteral("Bought then cancelled"), 0, 40);

    // 10 at 100 in a purchase of subtotal 2000 with discount 200: a share of 100, 90 a unit.
    buy({{rice, 10, 100}, {oil, 10, 100}}, at(2025, 3, 1), 200);
    EXPECT_DOUBLE_EQ(shop->getActualPurchaseCost(rice), 90);
    // A second purchase of 10 at 120 without discount: (900 + 1200) / 20.
    buy({{rice, 10, 120}}, at(2025, 3, 2));
    EXPECT_DOUBLE_EQ(shop->getActualPurchaseCost(rice), 105);
    // Never bought: the form's purchase price.
    EXPECT_DOUBLE_EQ(shop->getActualPurchaseCost(never), 33);
    EXPECT_DOUBLE_EQ(shop->getActualPurchaseCost(4242), 0);
    // A purchase whose subtotal is 0 gives no discount share (and no division by zero).
    buy({{zero, 5, 0}}, at(2025, 3, 3), 10);
    EXPECT_DOUBLE_EQ(shop->getActualPurchaseCost(zero), 0);
    // Bought only in a purchase now in the trash: costs 0, not its purchase price.
    const qint64 cancelled = buy({{gone, 4, 40}}, at(2025, 3, 3));
    shop->deletePurchase(cancelled);
    EXPECT_DOUBLE_EQ(shop->getActualPurchaseCost(gone), 0);

    // The bulk read gives the same costs.
    const TradeFigures bulk = TradeFigures::read(db);
    for (qint64 id : {rice, oil, never, zero, gone, qint64(4242)})
        EXPECT_EQ(bulk.cost(id), TradeFigures::actualPurchaseCost(db, id)) << id;
}

TEST_F(FiguresTest, MarginsDiscountsAndReturnsMoveProfitAndLossAsThePartSays)
{
    const QDateTime now = clock.now();
    const qint64 costly = addProductRow(QStringLiteral("Costly"), 0, 100);
    const qint64 ninety = addProductRow(QStringLiteral("Ninety"), 0, 90);
    const qint64 supplyOf = buy({{ninety, 10, 90}}, now);

    // 3 units at 80 of a product that costs 100: margin -60.
    sell({{costly, 3, 80}}, now);
    EXPECT_DOUBLE_EQ(shop->totalProfit(), -60);
    EXPECT_DOUBLE_EQ(shop->totalLoss(), 60);

    // A discount beyond the margins lowers the profit but adds no loss.
    const qint64 sold = sell({{ninety, 2, 100}}, now, 50);
    EXPECT_DOUBLE_EQ(shop->totalProfit(), -60 + 20 - 50);
    EXPECT_DOUBLE_EQ(shop->totalLoss(), 60);

    // A purchase return's refund of 50 raises the profit by 50.
    sendBack(supplyOf, {{ninety, 1, 90}}, now, 50);
    EXPECT_DOUBLE_EQ(shop->totalProfit(), -90 + 50);
    // A sale return of one unit at 100 of a product that costs 90 lowers it by 10.
    takeBack(sold, {{ninety, 1, 100}}, now);
    EXPECT_DOUBLE_EQ(shop->totalProfit(), -40 - 10);
    // Returns do not enter the loss.
    EXPECT_DOUBLE_EQ(shop->totalLoss(), 60);
    EXPECT_DOUBLE_EQ(shop->calculateTotalProfit(), shop->totalProfit());
}

TEST_F(FiguresTest, QuantitiesAreTruncatedLineByLine)
{
    const qint64 p = addProductRow(QStringLiteral("Loose tea"), 100, 10);
    sell({{p, 2.5, 10}, {p, 1.5, 10}}, clock.now());
    sell({{p, 0.9, 10}}, clock.now());
    buy({{p, 0.9, 5}, {p, 3.99, 5}}, clock.now());
    const TodayStatistics today = *shop->todayStatistics();
    EXPECT_EQ(today.soldQuantity, 3);
    EXPECT_EQ(today.allTimeSoldQuantity, 3);
    EXPECT_EQ(today.purchasedQuantity, 3);
    EXPECT_EQ(shop->monthStatistics()->soldQuantity, 3);
}

TEST_F(FiguresTest, AQuantityThatCannotBeMadeWholeZeroesTheRecords)
{
    const qint64 p = addProductRow(QStringLiteral("Tea"), 100, 10);
    const qint64 id = sell({{p, 2, 15}}, clock.now());
    // Written around the posting's checks, as an old or imported file may hold it.
    db.connection().exec("UPDATE sale_items SET quantity = 1e300 WHERE sale_id = " + std::to_string(id));
    shop->loadAllData();
    EXPECT_EQ(*shop->todayStatistics(), TodayStatistics{});
    EXPECT_EQ(*shop->monthStatistics(), MonthStatistics{});
}

TEST_F(FiguresTest, TheDayAndTheMonthIncludeBothOfTheirBounds)
{
    const qint64 p = addProductRow(QStringLiteral("Bread"), 100, 10);
    struct Case
    {
        const char *name;
        QDateTime now;
        QDateTime saleAt;
        bool today;
        bool month;
    };
    const Case cases[] = {
        {"today at midnight", at(2025, 3, 10, 11), at(2025, 3, 10, 0, 0, 0), true, true},
        {"today at the last second", at(2025, 3, 10, 11), at(2025, 3, 10, 23, 59, 59), true, true},
        {"yesterday at the last second", at(2025, 3, 10, 11), at(2025, 3, 9, 23, 59, 59), false, true},
        {"first second of the month", at(2025, 3, 10, 11), at(2025, 3, 1, 0, 0, 0), false, true},
        {"last second of February", at(2025, 3, 10, 11), at(2025, 2, 28, 23, 59, 59), false, false},
        {"31 December at the last second", at(2025, 12, 15, 9), at(2025, 12, 31, 23, 59, 59), false, true},
        {"1 January at midnight, seen in December", at(2025, 12, 31, 23), at(2026, 1, 1, 0, 0, 0), false,
         false},
        {"1 January at midnight, seen in January", at(2026, 1, 1, 0, 0, 0), at(2026, 1, 1, 0, 0, 0), true,
         true},
    };
    for (const Case &c : cases) {
        db.connection().exec("DELETE FROM sales");
        clock.setNow(c.now);
        shop->loadAllData();
        sell({{p, 1, 40}}, c.saleAt);
        EXPECT_DOUBLE_EQ(shop->todayStatistics()->totalSales, c.today ? 40 : 0) << c.name;
        EXPECT_EQ(shop->todayStatistics()->soldQuantity, c.today ? 1 : 0) << c.name;
        EXPECT_DOUBLE_EQ(shop->monthStatistics()->totalSales, c.month ? 40 : 0) << c.name;
        // All-time figures do not depend on the window.
        EXPECT_EQ(shop->todayStatistics()->allTimeSoldQuantity, 1) << c.name;
    }
}

TEST_F(FiguresTest, ASmallShopWrittenOutByHand)
{
    clock.setNow(at(2025, 3, 10, 11));
    const qint64 rice = addProductRow(QStringLiteral("Rice"), 0, 50);
    const qint64 oil = addProductRow(QStringLiteral("Oil"), 0, 100);
    const qint64 soap = addProductRow(QStringLiteral("Soap"), 0, 20); // never bought: costs 20

    // February: rice 10 × 50 and oil 10 × 100, discount 150 shared 50 / 100: rice 450, oil 900.
    const qint64 february = buy({{rice, 10, 50}, {oil, 10, 100}}, at(2025, 2, 20), 150, 30, 1380);
    // Today: rice 10 × 56 without discount, 300 paid: rice costs (450 + 560) / 20 = 50.5, oil 90.
    buy({{rice, 10, 56}}, at(2025, 3, 10, 9), 0, 0, 300);

    // 1 March: rice 4 × 60 (margin 38), oil 1 × 85 (margin -5), discount 10: 23.
    sell({{rice, 4, 60}, {oil, 1, 85}}, at(2025, 3, 1), 10, 315);
    // Today: soap 3 × 30 (30), rice 2 × 55 (9), VAT 12, shipping 5, 100 paid of 217: 39.
    const qint64 today = sell({{soap, 3, 30}, {rice, 2, 55}}, at(2025, 3, 10, 10), 0, 100, 12, 5);
    // January: oil 2 × 100 (20).
    sell({{oil, 2, 100}}, at(2025, 1, 15), 0, 200);
    // Today a soap comes back (margin 10 off); on 5 March an oil goes back for the 92 paid for it,
    // its 100 less its share of the discount plus its share of the shipping (92 on).
    takeBack(today, {{soap, 1, 30}}, at(2025, 3, 10, 10, 30), 30);
    sendBack(february, {{oil, 1, 100}}, at(2025, 3, 5), 92);

    EXPECT_DOUBLE_EQ(shop->getActualPurchaseCost(rice), 50.5);
    EXPECT_DOUBLE_EQ(shop->getActualPurchaseCost(oil), 90);
    EXPECT_DOUBLE_EQ(shop->totalProfit(), 23 + 39 + 20 - 10 + 92);
    EXPECT_DOUBLE_EQ(shop->totalLoss(), 5);

    const TodayStatistics d = *shop->todayStatistics();
    EXPECT_DOUBLE_EQ(d.totalPurchases, 560);
    EXPECT_DOUBLE_EQ(d.purchaseDue, 260);
    EXPECT_DOUBLE_EQ(d.purchaseVat, 0);
    EXPECT_DOUBLE_EQ(d.totalSales, 217);
    EXPECT_DOUBLE_EQ(d.salesDue, 117);
    EXPECT_DOUBLE_EQ(d.salesVat, 12);
    EXPECT_DOUBLE_EQ(d.netProfit, 39 - 10);
    EXPECT_EQ(d.soldQuantity, 5);
    EXPECT_EQ(d.purchasedQuantity, 10);
    EXPECT_EQ(d.allTimeSoldQuantity, 12);
    EXPECT_EQ(d.allTimePurchasedQuantity, 30);
    EXPECT_EQ(d.saleReturnQuantity, 1);
    EXPECT_EQ(d.purchaseReturnQuantity, 0);
    EXPECT_EQ(d.allTimeSaleReturnQuantity, 1);
    EXPECT_EQ(d.allTimePurchaseReturnQuantity, 1);
    EXPECT_DOUBLE_EQ(d.loss, 0);

    const MonthStatistics m = *shop->monthStatistics();
    EXPECT_DOUBLE_EQ(m.totalPurchases, 560);
    EXPECT_DOUBLE_EQ(m.purchaseDue, 260);
    EXPECT_DOUBLE_EQ(m.totalSales, 315 + 217);
    EXPECT_DOUBLE_EQ(m.salesDue, 117);
    EXPECT_DOUBLE_EQ(m.salesVat, 12);
    EXPECT_DOUBLE_EQ(m.netProfit, 23 + 39 - 10 + 92);
    EXPECT_EQ(m.soldQuantity, 10);
    EXPECT_EQ(m.purchasedQuantity, 10);
    EXPECT_EQ(m.saleReturnQuantity, 1);
    EXPECT_EQ(m.purchaseReturnQuantity, 1);
    EXPECT_DOUBLE_EQ(m.loss, 5);

    // The all-time totals come from the stored totals, shipping and VAT included.
    EXPECT_DOUBLE_EQ(shop->purchaseSalesSummary()->totalSales, 315 + 217 + 200);
    EXPECT_DOUBLE_EQ(shop->purchaseSalesSummary()->totalPurchases, 1380 + 560);
}

// ---- bulk figures against the line-by-line definition -------------------------------------------------

namespace {

// The figures exactly as defined: every line's margin reads its product's cost afresh, line by line.
double lineByLineProfit(AppDatabase &db, const PurchaseSalesController &shop,
                        const std::optional<TimeWindow> &w)
{
    auto margin = [&](qint64 productId, double quantity, double unitPrice) {
        return (unitPrice - TradeFigures::actualPurchaseCost(db, productId)) * quantity;
    };
    double profit = 0.0;
    for (const Sale &sale : shop.sales()) {
        if (w && !w->contains(sale.saleDate))
            continue;
        double margins = 0.0;
        for (const SaleItem &item : db.getSaleItems(sale.id))
            margins += margin(item.productId, item.quantity, item.unitPrice);
        profit += margins - sale.discountAmount;
    }
    for (const ProductReturn &r : shop.saleReturns()) {
        if (w && !w->contains(r.returnDate))
            continue;
        for (const ProductReturnItem &item : db.getProductReturnItems(r.id))
            profit -= margin(item.productId, item.quantity, item.unitPrice);
    }
    for (const ProductReturn &r : shop.purchaseReturns())
        if (!w || w->contains(r.returnDate))
            profit += r.refundAmount;
    return profit;
}

double lineByLineLoss(AppDatabase &db, const PurchaseSalesController &shop,
                      const std::optional<TimeWindow> &w)
{
    double loss = 0.0;
    for (const Sale &sale : shop.sales()) {
        if (w && !w->contains(sale.saleDate))
            continue;
        for (const SaleItem &item : db.getSaleItems(sale.id)) {
            const double m =
                (item.unitPrice - TradeFigures::actualPurchaseCost(db, item.productId)) * item.quantity;
            if (m < 0)
                loss += std::abs(m);
        }
    }
    return loss;
}

} // namespace

TEST_F(FiguresTest, BulkFiguresEqualTheLineByLineDefinitionToTheLastBit)
{
    QRandomGenerator random(20251214);
    clock.setNow(at(2025, 3, 10, 11));
    const QList<qint64> products = randomProducts(random, 40, 1000, 1);
    auto someDay = [&] { return at(2025, 3, 10, 12).addSecs(-qint64(random.bounded(0, 86400 * 60))); };
    auto lines = [&](int most, double priceScale) {
        return randomLines(random, products, random.bounded(1, most + 1), 400,
                           [&] { return random.bounded(0, 9000) / 3.0 * priceScale; });
    };

    // Written through the trade writer alone: the controller reloads once at the end.
    QList<qint64> purchases, sales;
    for (int i = 0; i < 80; ++i) {
        DocumentInput input{.invoiceNumber = QStringLiteral("P-%1").arg(i),
                            .items = lines(4, 1.0),
                            .discountAmount =
                                random.bounded(0, 3) == 0 ? random.bounded(0, 50000) / 9.0 : 0.0,
                            .date = someDay()};
        purchases << TradeWriter::createDocument(DocumentKind::Purchase, input);
        if (random.bounded(0, 8) == 0)
            TradeWriter::deleteDocument(DocumentKind::Purchase, purchases.last());
    }
    for (int i = 0; i < 200; ++i) {
        DocumentInput input{.invoiceNumber = QStringLiteral("S-%1").arg(i),
                            .items = lines(3, 1.3),
                            .discountAmount =
                                random.bounded(0, 4) == 0 ? random.bounded(0, 9000) / 11.0 : 0.0,
                            .date = someDay()};
        sales << TradeWriter::createDocument(DocumentKind::Sale, input);
        if (random.bounded(0, 10) == 0)
            TradeWriter::deleteDocument(DocumentKind::Sale, sales.last());
    }
    for (int i = 0; i < 30; ++i) {
        const bool saleReturn = i % 3 != 0;
        const qint64 document = saleReturn ? sales[random.bounded(int(sales.size()))]
                                           : purchases[random.bounded(int(purchases.size()))];
        const bool active = saleReturn ? db.getSaleById(document)->status == QLatin1String("active")
                                       : db.getPurchaseById(document)->status == QLatin1String("active");
        if (!active)
            continue;
        QList<TradeLineData> items;
        if (saleReturn) {
            const SaleItem line = db.getSaleItems(document).first();
            items.append({line.productId, std::min(line.quantity, 1.0), line.unitPrice});
        } else {
            const PurchaseItem line = db.getPurchaseItems(document).first();
            items.append({line.productId, std::min(line.quantity, 1.0), line.unitPrice});
        }
        // A second return of the same line may ask for more than is left; the writer refuses it.
        try {
            TradeWriter::createReturn(saleReturn ? DocumentKind::Sale : DocumentKind::Purchase,
                                      {.documentId = document,
                                       .items = items,
                                       .refundAmount = random.bounded(0, 1000) / 3.0,
                                       .date = someDay(),
                                       .returnNumber = QStringLiteral("R-%1").arg(i)});
        } catch (const TradeError &) {
        }
    }
    shop->loadAllData();
    ASSERT_GT(shop->sales().size(), 150);

    const TradeFigures bulk = TradeFigures::read(db);
    for (qint64 p : products)
        EXPECT_EQ(bulk.cost(p), TradeFigures::actualPurchaseCost(db, p)) << "product " << p;
    EXPECT_EQ(shop->totalProfit(), lineByLineProfit(db, *shop, std::nullopt));
    EXPECT_EQ(shop->totalLoss(), lineByLineLoss(db, *shop, std::nullopt));
    const TimeWindow day = TimeWindow::dayOf(clock.now());
    const TimeWindow month = TimeWindow::monthOf(clock.now());
    EXPECT_EQ(shop->todayStatistics()->netProfit, lineByLineProfit(db, *shop, day));
    EXPECT_EQ(shop->todayStatistics()->loss, lineByLineLoss(db, *shop, day));
    EXPECT_EQ(shop->monthStatistics()->netProfit, lineByLineProfit(db, *shop, month));
    EXPECT_EQ(shop->monthStatistics()->loss, lineByLineLoss(db, *shop, month));
    // Not trivially zero.
    EXPECT_NE(shop->totalProfit(), 0.0);
    EXPECT_GT(shop->totalLoss(), 0.0);

    // The same with the first sale's lines stored after every other (a file merged in later): the
    // bulk read meets them out of their documents' order.
    db.connection().exec("UPDATE sale_items SET id = id + 1000000 WHERE sale_id = " +
                         std::to_string(sales.first()));
    shop->loadAllData();
    EXPECT_EQ(shop->totalProfit(), lineByLineProfit(db, *shop, std::nullopt));
    EXPECT_EQ(shop->totalLoss(), lineByLineLoss(db, *shop, std::nullopt));
    EXPECT_EQ(shop->monthStatistics()->netProfit, lineByLineProfit(db, *shop, month));
}

// The figures after the load on a worker and after each posting that follows it stay those of the
// definition: sales of up to seven lines, with some or all margins negative.
TEST_F(FiguresTest, FiguresKeptBetweenPostingsEqualTheLineByLineDefinitionToTheLastBit)
{
    QRandomGenerator random(20261216);
    clock.setNow(at(2025, 3, 10, 11));
    const QList<qint64> products = randomProducts(random, 12, 1000, 300);
    // Every price under the costs, or some over them: sales of one to seven lines, each line with a
    // negative margin when `below`.
    auto lines = [&](int count, bool below) {
        return randomLines(random, products, count, 40, [&] {
            return below ? random.bounded(1, 300) / 9.0 : random.bounded(0, 9000) / 3.0;
        });
    };
    for (int i = 0; i < 10; ++i)
        TradeWriter::createDocument(DocumentKind::Purchase, {.invoiceNumber = QStringLiteral("P-%1").arg(i),
                                                             .items = lines(3, false),
                                                             .discountAmount = random.bounded(0, 5000) / 9.0,
                                                             .date = at(2025, 3, 1 + i)});
    for (int i = 0; i < 60; ++i)
        TradeWriter::createDocument(DocumentKind::Sale, {.invoiceNumber = QStringLiteral("S-%1").arg(i),
                                                         .items = lines(1 + i % 7, i % 2 == 0),
                                                         .discountAmount = random.bounded(0, 900) / 11.0,
                                                         .date = at(2025, 3, 1 + i % 9, 9 + i % 8)});
    QCoro::waitFor(shop->reloadAllData());
    auto expectDefinition = [&](const char *step) {
        EXPECT_EQ(shop->totalProfit(), lineByLineProfit(db, *shop, std::nullopt)) << step;
        EXPECT_EQ(shop->totalLoss(), lineByLineLoss(db, *shop, std::nullopt)) << step;
        const TimeWindow day = TimeWindow::dayOf(clock.now());
        EXPECT_EQ(shop->todayStatistics()->netProfit, lineByLineProfit(db, *shop, day)) << step;
        EXPECT_EQ(shop->todayStatistics()->loss, lineByLineLoss(db, *shop, day)) << step;
    };
    expectDefinition("loaded on a worker");

    for (int count : {2, 4, 5, 7}) {
        const std::optional<qint64> id = shop->createSale({.invoiceNumber = QStringLiteral("N-%1").arg(count),
                                                           .items = lines(count, true),
                                                           .date = clock.now()});
        ASSERT_TRUE(id);
        expectDefinition("a sale posted");
    }
    // A purchase moves the costs, and with them the margins the walk kept.
    shop->createPurchase(
        {.invoiceNumber = QStringLiteral("P-new"), .items = lines(4, false), .date = clock.now()});
    expectDefinition("a purchase posted");
    shop->deleteSale(shop->sales().first().id);
    expectDefinition("a sale deleted");
    // Written past the controller, a purchase reaches it through the book's changes, which name
    // its products too: each product's cost is read once, after the purchase's lines.
    const qint64 outside =
        TradeWriter::createDocument(DocumentKind::Purchase, {.invoiceNumber = QStringLiteral("P-outside"),
                                                             .items = lines(3, false),
                                                             .discountAmount = 77.0 / 3,
                                                             .date = clock.now()});
    expectDefinition("a purchase written past the controller");
    TradeWriter::deleteDocument(DocumentKind::Purchase, outside);
    expectDefinition("that purchase deleted");
    EXPECT_GT(shop->totalLoss(), 0.0);
}

// Over long lists the walk after a change runs on a worker: the change returns with the lists
// followed and the figures as they were; they follow once the walk is back, in their usual order,
// and equal the definition. A walk that a later change overtook shows nothing.
TEST_F(FiguresTest, TheFiguresOfLongListsFollowAChangeFromAWorker)
{
    QRandomGenerator random(20261217);
    const auto lines = seedLongShop(random, true);
    ASSERT_EQ(shop->sales().size() + shop->purchases().size(), 2049);

    QStringList shown;
    const auto note = [&](const char *name) { return [&shown, name] { shown << QString::fromUtf8(name); }; };
    QObject::connect(shop, &PurchaseSalesController::purchaseSalesSummaryChanged, note("summary"));
    QObject::connect(shop, &PurchaseSalesController::todayStatisticsChanged, note("today"));
    QObject::connect(shop, &PurchaseSalesController::monthStatisticsChanged, note("month"));
    QObject::connect(shop, &PurchaseSalesController::totalProfitChanged, note("profit"));
    QObject::connect(shop, &PurchaseSalesController::totalLossChanged, note("loss"));
    // Every walk out has ended, and what each found was handed back: documents written while a walk
    // read the lists take their places at its end, and are walked in turn.
    const auto walksBack = [&] {
        for (int round = 0; round < 8 && shown.isEmpty(); ++round) {
            stopWorkerThreads();
            QCoreApplication::processEvents();
        }
    };
    const auto expectDefinition = [&](const char *step) {
        EXPECT_EQ(shop->totalProfit(), lineByLineProfit(db, *shop, std::nullopt)) << step;
        EXPECT_EQ(shop->totalLoss(), lineByLineLoss(db, *shop, std::nullopt)) << step;
        const TimeWindow day = TimeWindow::dayOf(clock.now());
        EXPECT_EQ(shop->todayStatistics()->netProfit, lineByLineProfit(db, *shop, day)) << step;
        EXPECT_EQ(shop->todayStatistics()->loss, lineByLineLoss(db, *shop, day)) << step;
        EXPECT_EQ(shop->monthStatistics()->netProfit,
                  lineByLineProfit(db, *shop, TimeWindow::monthOf(clock.now())))
            << step;
    };
    const QStringList inOrder = {"summary", "today", "month", "profit", "loss"};

    const double profitBefore = shop->totalProfit();
    const std::optional<qint64> posted =
        shop->createSale({.invoiceNumber = QStringLiteral("N-1"), .items = lines(3), .date = clock.now()});
    ASSERT_TRUE(posted);
    EXPECT_TRUE(std::any_of(shop->sales().cbegin(), shop->sales().cend(),
                            [&](const Sale &sale) { return sale.id == *posted; }));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(shop->totalProfit(), profitBefore);
    walksBack();
    EXPECT_EQ(shown, inOrder);
    expectDefinition("a sale posted");

    // Two changes before either walk is back: the second's walk alone shows.
    shown.clear();
    shop->deleteSale(*posted);
    shop->createPurchase({.invoiceNumber = QStringLiteral("P-new"), .items = lines(4), .date = clock.now()});
    walksBack();
    EXPECT_EQ(shown, inOrder);
    expectDefinition("a sale deleted, then a purchase posted");
}

// A change that comes while a walk on a worker still reads the lists waits for the walk to end
// rather than copying the list it shares (a hundred thousand rows in a large shop): the list keeps
// its memory throughout, then takes the change, in the order and with the figures a fresh read has.
TEST_F(FiguresTest, AChangeDuringAWalkPatchesTheListsWithoutCopyingThem)
{
    QRandomGenerator random(20261218);
    const auto lines = seedLongShop(random, false);
    // Where the oldest row lies: a new row goes in before the others, into the room kept in front
    // of them, and a row taken out near the front moves the rows before it; only a copy moves it.
    const auto block = [](const QList<Sale> &rows) { return &rows.constLast(); };
    const std::optional<qint64> first =
        shop->createSale({.invoiceNumber = QStringLiteral("N-1"), .items = lines(2), .date = clock.now()});
    ASSERT_TRUE(first);
    // The walk after the posting reads the list on its worker, and may be done with it by now: a
    // reader of the rows stands in for it until its end is seen.
    std::optional<QList<Sale>> walkReads = shop->sales();
    const Sale *held = block(shop->sales());

    const std::optional<qint64> second = shop->createSale(
        {.invoiceNumber = QStringLiteral("N-2"), .items = lines(3), .date = clock.now().addSecs(60)});
    ASSERT_TRUE(second);
    shop->deleteSale(*first);
    shop->createPurchase({.invoiceNumber = QStringLiteral("P-new"), .items = lines(4), .date = clock.now()});
    EXPECT_EQ(block(shop->sales()), held) << "a change copied the list the walk reads";

    walkReads.reset();
    // The walk's end places the documents written meanwhile, and walks them in turn.
    const auto listed = [&](qint64 id) {
        return std::any_of(shop->sales().cbegin(), shop->sales().cend(),
                           [id](const Sale &s) { return s.id == id; });
    };
    for (int round = 0; round < 8 && !listed(*second); ++round) {
        stopWorkerThreads();
        QCoreApplication::processEvents();
    }
    stopWorkerThreads();
    QCoreApplication::processEvents();
    EXPECT_EQ(block(shop->sales()), held);
    const auto idsOf = [](const auto &rows) {
        QList<qint64> ids;
        for (const auto &row : rows)
            ids << row.id;
        return ids;
    };
    EXPECT_EQ(idsOf(shop->sales()), idsOf(db.getAllSales()));
    EXPECT_EQ(idsOf(shop->purchases()), idsOf(db.getAllPurchases()));
    EXPECT_TRUE(listed(*second));
    EXPECT_EQ(shop->totalProfit(), lineByLineProfit(db, *shop, std::nullopt));
    EXPECT_EQ(shop->totalLoss(), lineByLineLoss(db, *shop, std::nullopt));
    EXPECT_EQ(shop->todayStatistics()->netProfit,
              lineByLineProfit(db, *shop, TimeWindow::dayOf(clock.now())));
    EXPECT_EQ(shop->stockSummary()->totalStock, db.getStockSummary().totalStock);
}
