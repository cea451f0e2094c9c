// How the buying-and-selling postings reach the screens: through the change hub only.

#include "backup/trash_controller.h"
#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "db/book_changes.h"
#include "db/wallet_effects.h"
#include "ledger/ledger_controller.h"
#include "trade_fixture.h"

#include <QSignalSpy>

namespace {

// On the fixture clock's day, one hour before its time, so every sale these tests post is dated at
// or before "now".
const QDateTime kSaleDay(QDate(2025, 3, 10), QTime(10, 0));

} // namespace

// Starts each test with one product, one wallet and one customer already loaded, so the spies and
// comparisons below see only what a test's own writes cause.
class TradeChangesTest : public TradeControllerTest
{
protected:
    void SetUp() override
    {
        TradeControllerTest::SetUp();
        // Rice: stock 100, purchase price 60, minimum 0; the fixture makes its selling price 60 ×
        // 1.5 = 90.
        rice = addProductRow(QStringLiteral("Rice"), 100, 60, 0, QStringLiteral("kg"));
        wallet = addWalletRow(QStringLiteral("Cash"), 1000);
        std::tie(customer, person) = addPartyRow(QStringLiteral("Karim"));
        // The rows above were written straight to the database, so a full load is needed before
        // the shop lists them.
        shop->loadAllData();
    }
    // Two rice at 100 each make a total of 200. With paid 150 into the wallet, the remaining 50
    // becomes the person's due, as the hub test checks. A null walletId posts the sale with no
    // wallet movement.
    DocumentInput saleOf(double paid, std::optional<qint64> walletId)
    {
        return {.partyId = customer,
                .invoiceNumber = QStringLiteral("S-01"),
                .items = {{rice, 2, 100}},
                .ledgerPersonId = person,
                .paidAmount = paid,
                .paymentMethod = QStringLiteral("Cash"),
                .date = kSaleDay,
                .walletId = walletId};
    }

    qint64 rice = 0, wallet = 0, customer = 0, person = 0;
};

// One createSale must reach the screens as a single hub announcement that names every part of the
// book it wrote, with no full reload of the shop; its deletion and a refused posting are checked
// the same way.
TEST_F(TradeChangesTest, APostingIsAnnouncedOnceWithEveryPartItWroteAndReloadsTheShopOnlyOnce)
{
    // Each emission carries the BookParts that one committed write touched.
    QSignalSpy changed(&db.changes(), &BookChanges::changed);
    // A full load flips the loading flag; the targeted reload after the controller's own write does not.
    QSignalSpy loading(shop, &PurchaseSalesController::isLoadingChanged);
    QSignalSpy sales(shop, &PurchaseSalesController::salesChanged);

    const auto id = shop->createSale(saleOf(150, wallet));
    ASSERT_TRUE(id);
    // A posting writes several tables but is announced once, as a whole.
    ASSERT_EQ(changed.count(), 1);
    // The sale row, rice stock 100 → 98, the wallet's 150, the book entry and the ledger due.
    // describeBookParts only makes a failure readable.
    EXPECT_EQ(changed[0][0].value<BookParts>(), BookPart::Documents | BookPart::Products | BookPart::Wallets |
                                                    BookPart::Entries | BookPart::LedgerEntries)
        << describeBookParts(changed[0][0].value<BookParts>()).toStdString();
    EXPECT_EQ(loading.count(), 0);
    // The controller's own reload and the hub's announcement lead to a single salesChanged, not
    // two.
    EXPECT_EQ(sales.count(), 1);
    ASSERT_EQ(shop->sales().size(), 1);

    // Deleting it takes the same parts back, again once.
    changed.clear();
    shop->deleteSale(*id);
    ASSERT_EQ(changed.count(), 1);
    // testFlags checks that these parts are included, without requiring the exact set.
    EXPECT_TRUE(changed[0][0].value<BookParts>().testFlags(BookPart::Documents | BookPart::Wallets));
    EXPECT_EQ(loading.count(), 0);
    EXPECT_TRUE(shop->sales().isEmpty());

    // A refused posting writes nothing and announces nothing.
    changed.clear();
    // 4242 names no wallet this fixture wrote, so the posting is refused before anything is
    // committed.
    EXPECT_FALSE(shop->createSale(saleOf(150, 4242)));
    EXPECT_EQ(changed.count(), 0);
}

// Other controllers are registered after the fixture, so they start from the loaded book. Only the
// shop is called, and each controller must pick up the sale from the hub.
TEST_F(TradeChangesTest, TheOtherBooksSeeASaleThroughTheHubWithoutBeingCalled)
{
    auto *wallets = registry().put<WalletController>(true);
    auto *book =
        registry().put<TransactionController>([wallets] { return new TransactionController(*wallets); });
    auto *ledger = registry().put<LedgerController>();
    ASSERT_EQ(wallets->wallets().size(), 1);
    ASSERT_TRUE(book->transactions().isEmpty());

    ASSERT_TRUE(shop->createSale(saleOf(150, wallet)));

    // 1000 + 150 paid.
    EXPECT_DOUBLE_EQ(wallets->wallets()[0].balance, 1150);
    ASSERT_EQ(book->transactions().size(), 1);
    EXPECT_DOUBLE_EQ(book->transactions()[0].amount, 150);
    ASSERT_EQ(ledger->allPersons().size(), 1);
    // The due is 200 − 150 = 50.
    EXPECT_DOUBLE_EQ(ledger->allPersons()[0].balance(), 50);
}

// Rows written without going through the controller (TradeWriter or direct database calls) still
// reach the shop, but only for the parts the shop shows.
TEST_F(TradeChangesTest, AWriteFromElsewhereReloadsTheShopThroughTheHub)
{
    // Written past the controller, as another screen or the trash would.
    TradeWriter::createDocument(DocumentKind::Sale, {.partyId = customer,
                                                     .invoiceNumber = QStringLiteral("S-09"),
                                                     .items = {{rice, 5, 100}},
                                                     .date = kSaleDay});
    ASSERT_EQ(shop->sales().size(), 1);
    EXPECT_EQ(shop->sales()[0].invoiceNumber, QStringLiteral("S-09"));
    // 100 − 5 sold.
    EXPECT_DOUBLE_EQ(shop->products()[0].currentStock, 95);

    addProductRow(QStringLiteral("Oil"), 3);
    EXPECT_EQ(shop->products().size(), 2);

    // A part the shop does not show leaves it alone.
    QSignalSpy loading(shop, &PurchaseSalesController::isLoadingChanged);
    // A wallet is not among the parts the shop lists, so no full load may follow.
    addWalletRow(QStringLiteral("bKash"), 10);
    EXPECT_EQ(loading.count(), 0);
}

// A payment into a soft-deleted wallet, or into a wallet id that does not exist, is refused with
// its own message and leaves every row unchanged. A sale already paid into that wallet still
// reverses its payment there when the sale is deleted.
TEST_F(TradeChangesTest, APaymentIntoAWalletInTheTrashIsRefusedAndItsReversalStillReachesIt)
{
    const auto id = shop->createSale(saleOf(150, wallet));
    ASSERT_TRUE(id);
    // 1000 + 150.
    ASSERT_DOUBLE_EQ(balanceOf(wallet), 1150);
    db.softDeleteWallet(wallet);

    // A snapshot of every table row, so the refused postings can be shown to have written nothing.
    const QStringList before = dumpFile();
    EXPECT_FALSE(shop->createSale(saleOf(100, wallet)));
    EXPECT_EQ(
        notices.lastError(),
        QStringLiteral("Failed to create sale: The wallet \"Cash\" is in the trash; choose another wallet"));
    EXPECT_SAME_LINES(dumpFile(), before);
    // wallet + 100 matches no row, so this refusal uses WalletEffects' general text instead of the
    // trash message.
    EXPECT_FALSE(shop->createSale(saleOf(100, wallet + 100)));
    EXPECT_EQ(notices.lastError(), QStringLiteral("Failed to create sale: ") + WalletEffects::refusalText());
    EXPECT_SAME_LINES(dumpFile(), before);

    // The wallet got the payment while active, so it gets the reversal too.
    shop->deleteSale(*id);
    // 1150 − 150: the deletion takes the payment back out of the trashed wallet.
    EXPECT_DOUBLE_EQ(balanceOf(wallet), 1000);
}

// Each write made without the controller is patched into the shop row by row, with no full load.
// The patched state must equal what a full load then produces.
TEST_F(TradeChangesTest, AWriteFromElsewhereIsPatchedRowByRowAndEqualsAFullLoad)
{
    // A snapshot of every list and figure the shop shows, compared with tuple ==.
    const auto state = [this] {
        return std::tuple(shop->customers(), shop->suppliers(), shop->products(), shop->lowStockProducts(),
                          shop->sales(), shop->purchases(), shop->saleReturns(), shop->purchaseReturns(),
                          shop->stockSummary(), shop->purchaseSalesSummary(), shop->todayStatistics(),
                          shop->monthStatistics(), shop->totalProfit(), shop->totalLoss());
    };
    const qint64 oil = addProductRow(QStringLiteral("Oil"), 40, 80);
    const auto older = shop->createSale(saleOf(100, wallet));
    ASSERT_TRUE(older);
    shop->loadAllData();

    // Each write goes past the controller, as another screen or the trash writes.
    struct Case
    {
        const char *name;
        std::function<void()> write;
    };
    // Filled by earlier cases and read by later ones, so the cases depend on their order: the
    // return needs the sale, and the purchase deletion needs the purchase.
    qint64 sale = 0, purchase = 0;
    const Case cases[] = {
        {"a sale",
         [&] {
             // Dated three days before the sale day, so it sorts among older documents instead of
             // at the end.
             sale = TradeWriter::createDocument(DocumentKind::Sale, {.partyId = customer,
                                                                     .invoiceNumber = QStringLiteral("S-09"),
                                                                     .items = {{rice, 5, 100}, {oil, 1, 90}},
                                                                     .date = kSaleDay.addDays(-3)});
         }},
        {"a purchase that moves the cost",
         [&] {
             purchase =
                 TradeWriter::createDocument(DocumentKind::Purchase, {.invoiceNumber = QStringLiteral("P-01"),
                                                                      .items = {{oil, 10, 70}},
                                                                      .discountAmount = 7,
                                                                      .date = kSaleDay.addDays(-1)});
         }},
        {"a return",
         [&] {
             TradeWriter::createReturn(DocumentKind::Sale, {.documentId = sale,
                                                            .items = {{rice, 1, 100}},
                                                            .refundAmount = 100,
                                                            .date = kSaleDay,
                                                            .returnNumber = QStringLiteral("R-01")});
         }},
        {"a purchase deleted", [&] { TradeWriter::deleteDocument(DocumentKind::Purchase, purchase); }},
        {"a sale deleted", [&] { TradeWriter::deleteDocument(DocumentKind::Sale, *older); }},
        {"a sale restored", [&] { db.restoreSale(*older); }},
        {"a product's price",
         [&] {
             // A minimum of 500 is far above rice's stock, so this edit also moves rice into the
             // low-stock list.
             Product changed = *db.getProductById(rice);
             changed.purchasePrice = 64;
             changed.minimumStock = 500;
             db.updateProduct(changed);
         }},
        {"a party", [&] { addPartyRow(QStringLiteral("Rahim"), QStringLiteral("supplier")); }},
    };
    for (const Case &c : cases) {
        // A full load flips the loading flag; a patch of the named rows does not.
        QSignalSpy loading(shop, &PurchaseSalesController::isLoadingChanged);
        c.write();
        EXPECT_EQ(loading.count(), 0) << c.name;
        const auto patched = state();
        // The full load comes after the snapshot. If the two are equal, the patch matched a fresh
        // read exactly.
        shop->loadAllData();
        EXPECT_TRUE(patched == state()) << c.name;
    }
    // Rahim is the only supplier. The single purchase was deleted. The older sale (restored) and
    // S-09 remain.
    EXPECT_EQ(shop->suppliers().size(), 1);
    EXPECT_EQ(shop->purchases().size(), 0);
    EXPECT_EQ(shop->sales().size(), 2);
}

// The low-stock list is followed from the products a change names, not read again: after each
// posting, by the controller or past it, it lists what a read lists, in the same order (lowest
// stock first, then lowest id).
TEST_F(TradeChangesTest, TheLowStockListFollowsEachChangeAsAReadListsIt)
{
    // Low at the start: salt 5 ≤ 10, sugar 8 ≤ 10, and oil 8 ≤ 8. Tea at 20 is not low. The count
    // of 3 shows that stock equal to the minimum counts as low.
    const qint64 salt = addProductRow(QStringLiteral("Salt"), 5, 10, 10);
    const qint64 sugar = addProductRow(QStringLiteral("Sugar"), 8, 10, 10);
    const qint64 tea = addProductRow(QStringLiteral("চা পাতা"), 20, 10, 10);
    const qint64 oil = addProductRow(QStringLiteral("Oil"), 8, 10, 8);
    shop->loadAllData();
    ASSERT_EQ(shop->lowStockProducts().size(), 3);
    // A shared counter, so every invoice number, sale or purchase, is unique.
    int numbers = 0;
    const auto sell = [&](qint64 product, double quantity) {
        return DocumentInput{.invoiceNumber = QStringLiteral("S-%1").arg(++numbers),
                             .items = {{product, quantity, 20}},
                             .date = kSaleDay};
    };
    const auto buy = [&](qint64 product, double quantity) {
        return DocumentInput{.invoiceNumber = QStringLiteral("P-%1").arg(++numbers),
                             .items = {{product, quantity, 10}},
                             .date = kSaleDay};
    };
    struct Case
    {
        const char *name;
        std::function<void()> write;
    };
    qint64 teaSale = 0;
    // Tea 20 − 13.5 = 6.5 falls between salt (5) and sugar (8). Oil 8 − 7 = 1 moves to the front.
    // Sugar 8 − 3 = 5 ties with salt, which comes first because its id is lower. Salt 5 + 30
    // leaves the list. Deleting the tea sale puts tea back at 20. Tea 20 − 11 = 9 returns to the
    // list, while rice 100 − 95 = 5 stays above its minimum of 0.
    const Case cases[] = {
        {"a product comes in between two", [&] { teaSale = *shop->createSale(sell(tea, 13.5)); }},
        {"a product moves to the front", [&] { shop->createSale(sell(oil, 7)); }},
        {"two products of one stock, by id", [&] { shop->createSale(sell(sugar, 3)); }},
        {"a product goes", [&] { shop->createPurchase(buy(salt, 30)); }},
        {"a product goes when a sale is deleted past the controller",
         [&] { TradeWriter::deleteDocument(DocumentKind::Sale, teaSale); }},
        {"a product comes back with a posting of two, past the controller",
         [&] {
             TradeWriter::createDocument(DocumentKind::Sale, {.invoiceNumber = QStringLiteral("S-x"),
                                                              .items = {{tea, 11, 20}, {rice, 95, 100}},
                                                              .date = kSaleDay});
         }},
        {"a product in the trash", [&] { shop->deleteProduct(sugar); }},
    };
    for (const Case &c : cases) {
        c.write();
        // After each case the list is compared with a fresh database read, order included.
        EXPECT_EQ(shop->lowStockProducts(), db.getLowStockProducts()) << c.name;
    }
    // Oil at 1 and tea at 9; sugar went to the trash.
    EXPECT_EQ(shop->lowStockProducts().size(), 2);
}

// The customers and suppliers follow each write of parties, the shop's own and those past it (the
// trash, another book's mirror), by the parties it names: each list stays what a read of it lists,
// in its order (newest created first, then highest id).
TEST_F(TradeChangesTest, ThePartyListsFollowEachWriteAsAReadListsThem)
{
    const qint64 supplier = addPartyRow(QStringLiteral("Rahim"), QStringLiteral("supplier")).first;
    // Created three days before the clock, so these parties sort behind every newer one in the
    // newest-first lists.
    const auto older = [&](const QString &name, const QString &type) {
        return db.addPartyWithSync({.name = name, .type = type, .createdAt = stamp(clock.now().addDays(-3))});
    };
    shop->loadAllData();
    // Set by the second case; later cases change, trash and finally remove that same party.
    qint64 early = 0;
    struct Case
    {
        const char *name;
        std::function<void()> write;
    };
    const Case cases[] = {
        {"a customer added by the shop",
         [&] { shop->addParty({.name = QStringLiteral("Salma"), .type = QStringLiteral("customer")}); }},
        {"an older customer added past the shop, behind the newer ones",
         [&] { early = older(QStringLiteral("জামাল"), QStringLiteral("customer")); }},
        {"a supplier renamed by the shop",
         [&] {
             shop->updateParty(supplier,
                               {.name = QStringLiteral("Rahim & Sons"), .type = QStringLiteral("supplier")});
         }},
        {"a customer turned supplier past the shop",
         [&] {
             Party party = *db.getPartyById(early);
             party.type = QStringLiteral("supplier");
             db.updatePartyWithSync(party);
         }},
        {"a customer moved to the trash by the shop",
         [&] { shop->deleteParty(customer, QStringLiteral("customer")); }},
        {"a customer back from the trash", [&] { db.transaction([&] { db.restoreParty(customer); }); }},
        {"a supplier moved to the trash past the shop", [&] { db.softDeleteParty(early); }},
        {"a supplier removed for good", [&] { db.transaction([&] { db.permanentlyDeleteParty(early); }); }},
        {"more parties in one write than a commit names",
         [&] {
             db.transaction([&] {
                 // Runs from 0 through kMostRowsPerTable, which is one party more than that limit,
                 // all in one transaction. Odd i become customers and even i suppliers.
                 for (qsizetype i = 0; i <= ChangedRows::kMostRowsPerTable; ++i)
                     older(QStringLiteral("দল %1").arg(i),
                           i % 2 ? QStringLiteral("customer") : QStringLiteral("supplier"));
             });
         }},
    };
    for (const Case &c : cases) {
        c.write();
        EXPECT_EQ(shop->customers(), db.getCustomers()) << c.name;
        EXPECT_EQ(shop->suppliers(), db.getSuppliers()) << c.name;
    }
    // Karim (restored) and Salma, plus the odd i in 0..kMostRowsPerTable, which number
    // (kMostRowsPerTable + 1) / 2.
    EXPECT_EQ(shop->customers().size(), 2 + (ChangedRows::kMostRowsPerTable + 1) / 2);
}

// Every change that moves stock, made the way a user makes it (the shop's forms and lists, the
// trash), leaves the shop showing what a fresh read of the book shows: the dashboard's Current Stock
// first of all, and every list and figure with it.
TEST_F(TradeChangesTest, EveryChangeThatMovesStockShowsWhatAFreshReadShows)
{
    // Takes any controller, so the shop and a freshly loaded one can be compared field by field.
    const auto shown = [](const PurchaseSalesController &shop) {
        return std::tuple(shop.products(), shop.lowStockProducts(), shop.sales(), shop.purchases(),
                          shop.saleReturns(), shop.purchaseReturns(), shop.stockSummary(),
                          shop.purchaseSalesSummary(), shop.todayStatistics(), shop.monthStatistics(),
                          shop.totalProfit(), shop.totalLoss());
    };
    const qint64 oil = addProductRow(QStringLiteral("Oil"), 40, 80);
    const qint64 salt = addProductRow(QStringLiteral("Salt"), 7, 5);
    shop->loadAllData();
    // Restores and permanent deletions go through the trash controller, as a user would make them.
    TrashController trash;
    const auto trashItem = [](qint64 id, TrashItemType type) {
        TrashItem item;
        item.id = id;
        item.type = type;
        return item;
    };
    // One "yes" for the confirmation a case below asks for.
    dialogs.confirmAnswers.enqueue(true);

    struct Case
    {
        const char *name;
        std::function<void()> change;
    };
    qint64 sale = 0, purchase = 0, saleReturn = 0;
    const Case cases[] = {
        {"a product with stock deleted", [&] { shop->deleteProduct(oil); }},
        {"that product restored from the trash",
         [&] { trash.restoreItem(trashItem(oil, TrashItemType::product)); }},
        {"a product with stock deleted, then removed for good",
         [&] {
             shop->deleteProduct(salt);
             trash.permanentlyDelete(trashItem(salt, TrashItemType::product));
         }},
        {"a product added",
         [&] {
             shop->addProduct(
                 {.name = QStringLiteral("চিনি"), .unit = QStringLiteral("kg"), .purchasePrice = 90});
         }},
        {"a product edited",
         [&] {
             shop->updateProduct(rice, {.name = QStringLiteral("Rice"),
                                        .unit = QStringLiteral("kg"),
                                        .minimumStock = 200,
                                        .purchasePrice = 65,
                                        .sellingPrice = 100});
         }},
        {"a sale", [&] { sale = *shop->createSale(saleOf(0, std::nullopt)); }},
        {"a purchase",
         [&] {
             purchase = *shop->createPurchase({.invoiceNumber = QStringLiteral("P-01"),
                                               .items = {{oil, 12, 70}, {rice, 3, 60}},
                                               .date = kSaleDay});
         }},
        {"a sale edited",
         [&] {
             // Raises the sale from 2 rice to 6 rice and adds 2 oil, so the edit itself moves
             // stock.
             DocumentInput more = saleOf(0, std::nullopt);
             more.items = {{rice, 6, 100}, {oil, 2, 120}};
             shop->updateSale(sale, more);
         }},
        {"a sale return",
         [&] {
             saleReturn = *shop->createSaleReturn({.documentId = sale,
                                                   .items = {{rice, 1, 100}},
                                                   .date = kSaleDay,
                                                   .returnNumber = QStringLiteral("R-01")});
         }},
        {"a purchase return",
         [&] {
             // Two oil at 70, refunded 2 × 70 = 140.
             shop->createPurchaseReturn({.documentId = purchase,
                                         .items = {{oil, 2, 70}},
                                         .refundAmount = 140,
                                         .date = kSaleDay,
                                         .returnNumber = QStringLiteral("R-02")});
         }},
        {"a return deleted", [&] { shop->deleteReturn(saleReturn); }},
        {"a sale deleted", [&] { shop->deleteSale(sale); }},
        {"that sale restored from the trash",
         [&] { trash.restoreItem(trashItem(sale, TrashItemType::sale)); }},
        {"that sale deleted past the controller",
         [&] { TradeWriter::deleteDocument(DocumentKind::Sale, sale); }},
    };
    for (const Case &c : cases) {
        // Kept only for the failure message.
        const double stockBefore = db.getStockSummary().totalStock;
        c.change();
        // A new controller read from scratch after each case serves as the reference for what the
        // shop should show.
        PurchaseSalesController fresh;
        fresh.loadAllData();
        ASSERT_TRUE(shop->stockSummary()) << c.name;
        EXPECT_EQ(shop->stockSummary()->totalStock, db.getStockSummary().totalStock)
            << c.name << " (before it: " << stockBefore << ")";
        EXPECT_TRUE(shown(*shop) == shown(fresh)) << c.name;
    }
    EXPECT_TRUE(notices.errors().isEmpty()) << notices.errors().join(u'\n').toStdString();
    // Salt was removed for good by the third case.
    EXPECT_FALSE(db.getProductById(salt));
}
