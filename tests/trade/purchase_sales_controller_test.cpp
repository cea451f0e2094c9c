// The buying-and-selling controller's state, loads and catalogue operations.

#include "core/first_frame_loads.h"
#include "ledger/ledger_controller.h"
#include "trade_fixture.h"

#include <QSignalSpy>
#include <QTest>

// Checks the shop controller that the fixture registers over an empty book: its starting state,
// its signals, how its loads run and fail, its party and product forms, and its detail look-ups.
// Figures are read through the controller and rows through db, so what the controller shows and
// what the book holds are checked apart. Notices keep the messages the controller posts, and tests
// clear notices.notices where errors() must hold one call's message alone. loadAllData runs
// inline, while the load that registration starts can be held by FirstFrameLoads until release.
class ShopControllerTest : public TradeControllerTest
{
};

TEST_F(ShopControllerTest, StartsEmptyAndLoadsAtRegistration)
{
    // Registered over an empty book: lists empty, figures zero but present after the first load.
    EXPECT_TRUE(shop->sales().isEmpty());
    EXPECT_TRUE(shop->products().isEmpty());
    EXPECT_EQ(shop->selectedPeriod(), QStringLiteral("today"));
    EXPECT_FALSE(shop->isLoading());
    // Presence is asserted before each dereference, so a first load that left the figures unset
    // stops the test instead of reading through an empty value.
    ASSERT_TRUE(shop->todayStatistics());
    EXPECT_EQ(*shop->todayStatistics(), TodayStatistics{});
    ASSERT_TRUE(shop->monthStatistics());
    EXPECT_EQ(*shop->monthStatistics(), MonthStatistics{});
    // stockSummary is a std::optional, so equality with StockSummary{} holds only when it is set,
    // which shows the first load filled it.
    EXPECT_EQ(shop->stockSummary(), StockSummary{});
    EXPECT_EQ(shop->purchaseSalesSummary(), PurchaseSalesSummary{});
    EXPECT_DOUBLE_EQ(shop->totalProfit(), 0);
    EXPECT_DOUBLE_EQ(shop->totalLoss(), 0);

    // A second registration keeps the instance.
    EXPECT_EQ(registry().put<PurchaseSalesController>(), shop);

    // One inline load raises the flag and lowers it, giving two isLoadingChanged signals, and
    // sends salesChanged once; counting them right after the call shows loadAllData is done before
    // it returns.
    QSignalSpy loading(shop, &PurchaseSalesController::isLoadingChanged);
    QSignalSpy sales(shop, &PurchaseSalesController::salesChanged);
    shop->loadAllData();
    EXPECT_EQ(loading.count(), 2);
    EXPECT_EQ(sales.count(), 1);
    EXPECT_FALSE(shop->isLoading());

    QSignalSpy period(shop, &PurchaseSalesController::selectedPeriodChanged);
    shop->setSelectedPeriod(QStringLiteral("month"));
    EXPECT_EQ(period.count(), 1);
}

TEST_F(ShopControllerTest, AtStartUpTheFirstLoadWaitsForTheFirstPageAndReadsOffTheEventLoop)
{
    addProductRow(QStringLiteral("চাল"), 3.0, 10.0, 5.0);
    addPartyRow(QStringLiteral("রহিম"));
    registry().remove<PurchaseSalesController>();

    // hold comes before put, so the load that registration starts has to wait; after processEvents
    // the flag is still up and products are empty, so nothing has been read yet.
    FirstFrameLoads::hold();
    shop = registry().put<PurchaseSalesController>();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shop->isLoading()) << "held until the first page is on screen";
    EXPECT_TRUE(shop->products().isEmpty());
    // Once released, the load runs off the caller, so the test polls the event loop until the flag
    // drops; a timeout fails the test here.
    FirstFrameLoads::release();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !shop->isLoading(); }));

    // What a load here reads.
    const QList<Product> products = shop->products();
    const QList<Product> lowStock = shop->lowStockProducts();
    const QList<Party> customers = shop->customers();
    const std::optional<StockSummary> stock = shop->stockSummary();
    shop->loadAllData();
    EXPECT_EQ(products.size(), 1);
    EXPECT_EQ(products, shop->products());
    EXPECT_EQ(lowStock, shop->lowStockProducts());
    EXPECT_EQ(customers, shop->customers());
    EXPECT_EQ(stock, shop->stockSummary());
}

TEST_F(ShopControllerTest, ALoadThatFailsClearsTheLoadingFlagAndReachesTheCaller)
{
    // With the sales table renamed, the load throws; the exception must reach the caller and the
    // flag must still come down. Only EXPECT checks come before the rename back, so the rename
    // back runs even when they fail.
    db.connection().exec("ALTER TABLE sales RENAME TO sales_elsewhere");
    EXPECT_ANY_THROW(shop->loadAllData());
    EXPECT_FALSE(shop->isLoading());
    db.connection().exec("ALTER TABLE sales_elsewhere RENAME TO sales");
}

TEST_F(ShopControllerTest, LowStockListsProductsAtOrBelowTheirMinimumLowestFirst)
{
    // The second argument is the stock and the last the minimum: stocks 5, 0, -2 and 50 sum to the
    // 53 checked below.
    const qint64 atMinimum = addProductRow(QStringLiteral("At minimum"), 5, 10, 5);
    const qint64 zeroZero = addProductRow(QStringLiteral("Zero"), 0, 10, 0);
    const qint64 negative = addProductRow(QStringLiteral("Negative"), -2, 10, 1);
    addProductRow(QStringLiteral("Plenty"), 50, 10, 5);
    shop->loadAllData();
    QList<qint64> ids;
    for (const Product &p : shop->lowStockProducts())
        ids << p.id;
    // Low means stock at or below the minimum: -2 <= 1, 0 <= 0 and 5 <= 5 qualify, 50 > 5 does
    // not, and the list runs from the lowest stock up.
    EXPECT_EQ(ids, (QList<qint64>{negative, zeroZero, atMinimum}));
    EXPECT_EQ(shop->products().size(), 4);
    EXPECT_DOUBLE_EQ(shop->stockSummary()->totalStock, 53);
}

TEST_F(ShopControllerTest, PartiesReloadTheirOwnListAndMirrorIntoTheLedger)
{
    // The ledger is registered first, so the mirrored person appears in its list after the add.
    auto *ledger = registry().put<LedgerController>();
    ASSERT_TRUE(shop->addParty({.address = QStringLiteral("Dhaka"),
                                .name = QStringLiteral("Karim"),
                                .phoneNumber = QStringLiteral("017"),
                                .type = QStringLiteral("customer")}));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Customer added successfully"));
    ASSERT_EQ(shop->customers().size(), 1);
    EXPECT_EQ(shop->customers()[0].address, QStringLiteral("Dhaka"));
    EXPECT_EQ(shop->customers()[0].email, std::nullopt);
    // The mirrored person shows in the ledger at once.
    ASSERT_EQ(ledger->allPersons().size(), 1);
    EXPECT_EQ(ledger->allPersons()[0].person.name, QStringLiteral("Karim"));

    ASSERT_TRUE(shop->addParty({.name = QStringLiteral("Wholesale"), .type = QStringLiteral("supplier")}));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Supplier added successfully"));
    EXPECT_EQ(shop->suppliers().size(), 1);

    // A type change reloads the list of the new type only.
    const qint64 id = shop->suppliers()[0].id;
    // Changing from supplier to customer gives two customers, Karim and this one, while suppliers
    // still reports 1 because that list is not reloaded; the mirrored person takes the new name.
    ASSERT_TRUE(
        shop->updateParty(id, {.name = QStringLiteral("Wholesale Ltd"), .type = QStringLiteral("customer")}));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Customer updated successfully"));
    EXPECT_EQ(shop->customers().size(), 2);
    EXPECT_EQ(shop->suppliers().size(), 1);
    EXPECT_EQ(db.getPersonByPartyId(id)->name, QStringLiteral("Wholesale Ltd"));

    notices.notices.clear();
    EXPECT_FALSE(
        shop->updateParty(4242, {.name = QStringLiteral("Nobody"), .type = QStringLiteral("customer")}));
    EXPECT_EQ(notices.errors(), QStringList{QStringLiteral("Customer not found")});

    // Deleting a party leaves its person in the ledger.
    shop->deleteParty(id, QStringLiteral("customer"));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Deleted successfully"));
    EXPECT_EQ(shop->customers().size(), 1);
    EXPECT_EQ(db.getPersonByPartyId(id)->status, QStringLiteral("active"));

    // A name the column cannot hold.
    EXPECT_FALSE(
        shop->addParty({.name = QString(201, QLatin1Char('x')), .type = QStringLiteral("customer")}));
    // The failure comes back as false, with a type-specific prefix followed by the error text, not
    // as an exception.
    EXPECT_TRUE(notices.lastError().startsWith(QStringLiteral("Failed to add customer: ")));
}

TEST_F(ShopControllerTest, AddingAPartyWithoutALedgerOnScreenStillSucceeds)
{
    EXPECT_TRUE(shop->addParty({.name = QStringLiteral("Karim"), .type = QStringLiteral("customer")}));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Customer added successfully"));
}

TEST_F(ShopControllerTest, ProductFormsNeverWriteStock)
{
    // The form has no stock field, so a new product starts at 0.
    ASSERT_TRUE(shop->addProduct({.name = QStringLiteral("Rice"),
                                  .sku = QStringLiteral("R-1"),
                                  .unit = QStringLiteral("kg"),
                                  .minimumStock = 5,
                                  .purchasePrice = 60,
                                  .sellingPrice = 75}));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Product added successfully"));
    ASSERT_EQ(shop->products().size(), 1);
    const Product added = shop->products()[0];
    EXPECT_DOUBLE_EQ(added.currentStock, 0);
    EXPECT_EQ(added.sku, QStringLiteral("R-1"));
    // Below its minimum from the start.
    EXPECT_EQ(shop->lowStockProducts().size(), 1);

    // Stock moved by a posting while the form was open stays as the posting left it.
    const qint64 wallet = addWalletRow(QStringLiteral("Cash"), 0);
    ASSERT_TRUE(shop->createPurchase({.invoiceNumber = QStringLiteral("P-01"),
                                      .items = {{added.id, 12, 60}},
                                      .paymentMethod = QStringLiteral("Cash"),
                                      .date = clock.now(),
                                      .walletId = wallet}));
    // The update clears the SKU and raises the minimum to 20; stock stays 12, createdAt is kept,
    // and 12 <= 20 keeps the product low.
    ASSERT_TRUE(shop->updateProduct(added.id, {.name = QStringLiteral("Rice (fine)"),
                                               .sku = std::nullopt,
                                               .unit = QStringLiteral("kg"),
                                               .minimumStock = 20,
                                               .purchasePrice = 62,
                                               .sellingPrice = 80}));
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Product updated successfully"));
    const Product updated = *db.getProductById(added.id);
    EXPECT_DOUBLE_EQ(updated.currentStock, 12);
    EXPECT_EQ(updated.name, QStringLiteral("Rice (fine)"));
    EXPECT_EQ(updated.sku, std::nullopt);
    EXPECT_DOUBLE_EQ(updated.minimumStock, 20);
    EXPECT_EQ(updated.createdAt, added.createdAt);
    EXPECT_EQ(shop->lowStockProducts().size(), 1);

    notices.notices.clear();
    EXPECT_FALSE(
        shop->updateProduct(4242, {.name = QStringLiteral("Nothing"), .unit = QStringLiteral("pcs")}));
    EXPECT_EQ(notices.errors(), QStringList{QStringLiteral("Product not found")});

    shop->deleteProduct(added.id);
    EXPECT_EQ(notices.lastSuccess(), QStringLiteral("Product deleted successfully"));
    EXPECT_TRUE(shop->products().isEmpty());
}

TEST_F(ShopControllerTest, DetailLookUpsFindRowsOfAnyStatus)
{
    const qint64 product = addProductRow(QStringLiteral("Rice"), 10);
    const auto sale = shop->createSale({.invoiceNumber = QStringLiteral("S-01"),
                                        .items = {{product, 2, 50}},
                                        .paymentMethod = QStringLiteral("Cash"),
                                        .date = clock.now()});
    ASSERT_TRUE(sale);
    // Deleting marks the sale deleted, and the detail look-up still returns it with its line and
    // that line's product.
    shop->deleteSale(*sale);
    const auto details = shop->getSaleDetails(*sale);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->sale.status, QStringLiteral("deleted"));
    ASSERT_EQ(details->items.size(), 1);
    EXPECT_EQ(details->items[0].product->name, QStringLiteral("Rice"));

    notices.notices.clear();
    // Each missing id gives nullopt and its own prefixed error; lastError reads the newest, so no
    // clearing is needed between the three checks.
    EXPECT_EQ(shop->getSaleDetails(4242), std::nullopt);
    EXPECT_TRUE(notices.lastError().startsWith(QStringLiteral("Failed to load sale details: ")));
    EXPECT_EQ(shop->getPurchaseDetails(4242), std::nullopt);
    EXPECT_TRUE(notices.lastError().startsWith(QStringLiteral("Failed to load purchase details: ")));
    EXPECT_EQ(shop->getReturnDetails(4242), std::nullopt);
    EXPECT_TRUE(notices.lastError().startsWith(QStringLiteral("Failed to load return details: ")));
}
