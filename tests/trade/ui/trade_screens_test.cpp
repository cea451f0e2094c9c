// The dashboard, the sales and purchases lists and the returns list, driven offscreen.

#include "app/app_controllers.h"
#include "db/statement_counter.h"
#include "support/theme_scope.h"
#include "support/wait_until.h"
#include "trade/all_returns_controller.h"
#include "trade/trade_fixture.h"
#include "trade/ui/all_returns_screen.h"
#include "trade/ui/invoice_search_bar.h"
#include "trade/ui/party_list_model.h"
#include "trade/ui/product_list_model.h"
#include "trade/ui/purchase_sales_dashboard.h"
#include "trade/ui/return_list_model.h"
#include "trade/ui/stat_card.h"
#include "trade/ui/transaction_list_model.h"
#include "trade/ui/transaction_list_screen.h"
#include "widgets/card_menu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QLineF>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Every test date falls in March 2025; the day of the month sets the order of documents, and 10
// o'clock keeps them clear of midnight.
QDateTime day(int d, int hour = 10)
{
    return QDateTime(QDate(2025, 3, d), QTime(hour, 0));
}

// Types into the bar as a user does: each keystroke is one edit.
void typeInto(InvoiceSearchBar *bar, const QString &text)
{
    // keyClicks appends to whatever the field already holds, so a second call extends the query
    // rather than replacing it.
    QTest::keyClicks(bar->field(), text);
}

// Reads the titles of the rows the model shows, in row order, which is how tests compare list
// order and filtering.
QStringList shownNumbers(TransactionListModel *model)
{
    QStringList numbers;
    for (int row = 0; row < model->rowCount(); ++row)
        numbers << model->tileAt(row).title;
    return numbers;
}

// Kept inside this file: the screens' tests have a fixture of the same name in
// trade/ui/trade_screens_fixture.h, and two classes of one name in one program end up with one
// constructor and one table of virtual functions, so one file's fixtures were built as the other's.
class ShopScreensTest : public TradeControllerTest
{
protected:
    // Sells one unit of the fixture's product at 100 on the given day; the dereference assumes
    // createSale succeeded.
    qint64 sell(const QString &number, int dayOfMonth, double paid = 0)
    {
        return *shop->createSale({.invoiceNumber = number,
                                  .items = {{product, 1, 100}},
                                  .paidAmount = paid,
                                  .paymentMethod = QStringLiteral("Cash"),
                                  .date = day(dayOfMonth)});
    }
    // Base setup runs first so the product row is added to the book and controller the base
    // prepared.
    void SetUp() override
    {
        TradeControllerTest::SetUp();
        // Rice is the only product that sell() and most hand-written documents use.
        product = addProductRow(QStringLiteral("Rice"), 100, 50, 0);
    }
    // Finds the popup CardMenu, triggers every action whose text matches, then closes it and lets
    // the triggered work finish.
    void triggerMenuItem(const QString &text)
    {
        // The cast is guarded because activePopupWidget() is null when no popup is open, and the
        // assertion then fails instead of crashing.
        auto *menu = QApplication::activePopupWidget()
                         ? qobject_cast<CardMenu *>(QApplication::activePopupWidget())
                         : nullptr;
        ASSERT_NE(menu, nullptr);
        for (QAction *action : menu->actions())
            if (action->text() == text)
                action->trigger();
        menu->close();
        processEvents();
    }

    // The id of Rice, set in SetUp and used by every sale this fixture writes.
    qint64 product = 0;
};

} // namespace

TEST_F(ShopScreensTest, DashboardShowsAtMostThreeLowStockRowsAndRecentTiles)
{
    // The second argument, the stock, runs from 6 down to 0, so "Low 6" holds the least.
    for (int i = 0; i < 7; ++i)
        addProductRow(QStringLiteral("Low %1").arg(i), 6 - i, 10, 5);
    // Four sales, S-01 to S-04, on days 1 to 4; the recent tiles must show the newest three,
    // newest first.
    for (int i = 1; i <= 4; ++i)
        sell(QStringLiteral("S-0%1").arg(i), i);
    shop->loadAllData();

    PurchaseSalesDashboard dashboard(*AppControllers::shop());
    // flush() applies the dashboard's pending updates so the assertions read a settled screen.
    dashboard.flush();
    EXPECT_FALSE(dashboard.showsSpinner());
    // Lowest stock first: stocks 0, 1 and 2.
    EXPECT_EQ(dashboard.lowStockNames(), (QStringList{"Low 6", "Low 5", "Low 4"}));
    EXPECT_EQ(dashboard.recentSaleNumbers(), (QStringList{"S-04", "S-03", "S-02"}));
    EXPECT_TRUE(dashboard.recentPurchaseNumbers().isEmpty());
    EXPECT_EQ(dashboard.statCards().size(), 12);
    EXPECT_EQ(dashboard.statCards().at(1)->title(), "Sale");

    // The period switch writes the controller's period and the grid follows it.
    dashboard.periodSwitch()->segment(2)->click();
    dashboard.flush();
    EXPECT_EQ(shop->selectedPeriod(), "total");
    EXPECT_EQ(dashboard.statCards().at(1)->title(), "Total Sales");
    EXPECT_EQ(dashboard.statCards().at(1)->value(), "400/-");
    // A posting writes its figures into the cards on the grid, which stay.
    const QPointer<StatCard> totalSales = dashboard.statCards().at(1);
    sell(QStringLiteral("S-05"), 5);
    dashboard.flush();
    EXPECT_EQ(dashboard.statCards().at(1), totalSales.data());
    // The fifth sale adds another 100, so the same card now reads 500.
    EXPECT_EQ(dashboard.statCards().at(1)->value(), "500/-");

    // Each click records a route in navigator.routes instead of opening a page.
    dashboard.viewAllButton(QStringLiteral("Low Stock Alert"))->click();
    dashboard.quickAction(QStringLiteral("Returns"))->click();
    // The purchase card opens every purchase, whatever the period.
    QTest::mouseClick(dashboard.statCards().at(0), Qt::LeftButton);
    QTest::mouseClick(dashboard.statCards().at(2), Qt::LeftButton);
    // Of the two card clicks only one adds a route, so the three routes are the low-stock list,
    // returns and all purchases, in click order.
    ASSERT_EQ(navigator.routes.size(), 3);
    EXPECT_EQ(navigator.routes[0].name, "/low-stock");
    EXPECT_EQ(navigator.routes[1].name, "/all-returns");
    EXPECT_EQ(navigator.routes[2].name, "/all-purchases");
}

// A change redraws only the dashboard's rows whose documents or products it changed: rows made
// again take the style sheet afresh on every posting, a few milliseconds of the window's time.
TEST_F(ShopScreensTest, DashboardKeepsTheRowsAChangeLeftAsTheyWere)
{
    // Five rows with stocks 4 down to 0; the dashboard shows three of them.
    for (int i = 0; i < 5; ++i)
        addProductRow(QStringLiteral("Low %1").arg(i), 4 - i, 10, 5);
    sell(QStringLiteral("S-01"), 1);
    // A purchase gives the purchases tile one row, which no step below should rebuild.
    shop->createPurchase({.invoiceNumber = QStringLiteral("P-01"),
                          .items = {{product, 2, 40}},
                          .paymentMethod = QStringLiteral("Cash"),
                          .date = day(1)});
    shop->loadAllData();
    PurchaseSalesDashboard dashboard(*AppControllers::shop());
    dashboard.flush();
    // The low-stock rows by their name, the recent tiles by their kind.
    const auto rowsOf = [&](const char *nameOrKind) {
        QList<QPointer<QWidget>> rows;
        for (QWidget *row : dashboard.findChildren<QWidget *>())
            if (row->objectName() == QLatin1String(nameOrKind) ||
                row->property("documentKind").toString() == QLatin1String(nameOrKind))
                rows << row;
        return rows;
    };
    // QPointers turn null when a row widget is deleted, which is how each step tells kept rows
    // from rebuilt ones.
    const QList<QPointer<QWidget>> lowStock = rowsOf("lowStockRow");
    const QList<QPointer<QWidget>> purchases = rowsOf("purchase");
    const QList<QPointer<QWidget>> sales = rowsOf("sale");
    ASSERT_EQ(lowStock.size(), 3);
    ASSERT_EQ(purchases.size(), 1);
    ASSERT_EQ(sales.size(), 1);

    // Each step states which groups of rows must survive and what the lists read afterwards.
    struct Step
    {
        const char *name;
        std::function<void()> run;
        bool lowStockKept, purchasesKept, salesKept;
        QStringList lowStockNames, saleNumbers;
    };
    // A sale of Rice rebuilds only the sales tiles; switching the period rebuilds nothing; selling
    // the second low-stock product, "Low 3" at stock 1, leaves it at 0 beside "Low 4", so the
    // low-stock rows and the sales tiles change.
    const Step steps[] = {
        {"a sale of a product in stock",
         [&] { sell(QStringLiteral("S-02"), 2); },
         true,
         true,
         false,
         {"Low 4", "Low 3", "Low 2"},
         {"S-02", "S-01"}},
        {"the period switched",
         [&] { dashboard.periodSwitch()->segment(2)->click(); },
         true,
         true,
         true,
         {"Low 4", "Low 3", "Low 2"},
         {"S-02", "S-01"}},
        {"a product of the low stock sold",
         [&] {
             shop->createSale({.invoiceNumber = QStringLiteral("S-03"),
                               .items = {{shop->lowStockProducts().at(1).id, 1, 20}},
                               .paymentMethod = QStringLiteral("Cash"),
                               .date = day(3)});
         },
         false,
         true,
         false,
         {"Low 3", "Low 4", "Low 2"},
         {"S-03", "S-02", "S-01"}},
    };
    for (const Step &step : steps) {
        // Snapshots are retaken before each step because an earlier step may have replaced these
        // rows; purchases are captured once because no step may replace them.
        const QList<QPointer<QWidget>> shownLowStock = rowsOf("lowStockRow");
        const QList<QPointer<QWidget>> shownSales = rowsOf("sale");
        step.run();
        dashboard.flush();
        // Rows made again let go of the old ones later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto kept = [](const QList<QPointer<QWidget>> &rows) {
            return std::all_of(rows.cbegin(), rows.cend(),
                               [](const QPointer<QWidget> &row) { return !row.isNull(); });
        };
        EXPECT_EQ(kept(shownLowStock), step.lowStockKept) << step.name;
        EXPECT_EQ(kept(purchases), step.purchasesKept) << step.name;
        EXPECT_EQ(kept(shownSales), step.salesKept) << step.name;
        EXPECT_EQ(dashboard.lowStockNames(), step.lowStockNames) << step.name;
        EXPECT_EQ(dashboard.recentSaleNumbers(), step.saleNumbers) << step.name;
        EXPECT_EQ(dashboard.recentPurchaseNumbers(), QStringList{"P-01"}) << step.name;
    }
}

TEST_F(ShopScreensTest, DashboardWithoutLowStockShowsNoAlert)
{
    // Rice is the only product and no sale exists, so both the alert and the recent sales are
    // empty.
    shop->loadAllData();
    PurchaseSalesDashboard dashboard(*AppControllers::shop());
    dashboard.flush();
    EXPECT_TRUE(dashboard.lowStockNames().isEmpty());
    EXPECT_TRUE(dashboard.recentSaleNumbers().isEmpty());
}

TEST_F(ShopScreensTest, TheMonthOfThePeriodSwitchTurnsWithTheClock)
{
    // Thirty seconds before midnight at the end of January.
    clock.setNow(QDateTime(QDate(2025, 1, 31), QTime(23, 59, 30)));
    shop->loadAllData();
    PurchaseSalesDashboard dashboard(*AppControllers::shop());
    dashboard.flush();
    QPushButton *month = dashboard.periodSwitch()->segment(1);
    EXPECT_EQ(month->text(), "January");

    // 29 s brings the clock to 23:59:59, still January; the next 2 s cross into 1 February, and
    // the button follows with no flush() call.
    clock.advance(29'000);
    EXPECT_EQ(month->text(), "January");
    clock.advance(2'000);
    EXPECT_EQ(month->text(), "February");
    // A long month ahead, and a run that lasts into the next one.
    clock.advance(qint64(28) * 24 * 60 * 60 * 1000 - 2'000);
    EXPECT_EQ(month->text(), "February");
    clock.advance(2'000);
    EXPECT_EQ(month->text(), "March");
    // 45 days from 1 March 00:00:01 land on 15 April.
    clock.advance(qint64(45) * 24 * 60 * 60 * 1000);
    EXPECT_EQ(month->text(), "April");
}

// Today's and the month's figures belonged to the day of the last load or posting: after midnight
// the switch read "January" over December's sales.
TEST_F(ShopScreensTest, TodayAndTheMonthTurnWithTheDay)
{
    // The shop opens on the last evening of the year.
    registry().remove<PurchaseSalesController>();
    // The clock is set before the controller is made, so the controller starts on 31 December at
    // 23:00.
    clock.setNow(QDateTime(QDate(2025, 12, 31), QTime(23, 0)));
    shop = registry().put<PurchaseSalesController>();
    // Two units at 100 give a 200 sale dated on the clock's now.
    shop->createSale({.invoiceNumber = QStringLiteral("S-01"),
                      .items = {{product, 2, 100}},
                      .paymentMethod = QStringLiteral("Cash"),
                      .date = clock.now()});
    PurchaseSalesDashboard dashboard(*AppControllers::shop());
    dashboard.flush();
    // Clicks the given period segment, then reads the sales card's title and value together, such
    // as "Sale 200/-".
    const auto sale = [&](int period) {
        dashboard.periodSwitch()->segment(period)->click();
        dashboard.flush();
        return dashboard.statCards().at(1)->title() + QLatin1Char(' ') + dashboard.statCards().at(1)->value();
    };
    // Before midnight, segments 0 and 1 both cover the sale's own day and month, so both read 200.
    EXPECT_EQ(dashboard.periodSwitch()->segment(1)->text(), "December");
    EXPECT_EQ(sale(0), "Sale 200/-");
    EXPECT_EQ(sale(1), "Sale 200/-");

    // Two hours move the clock to 01:00 on 1 January, past the day and month the sale belongs to.
    clock.advance(qint64(2) * 60 * 60 * 1000);
    dashboard.flush();
    EXPECT_EQ(dashboard.periodSwitch()->segment(1)->text(), "January");
    // The new month and day hold no sales and read 0, while the total period still counts the
    // December sale.
    EXPECT_EQ(sale(1), "Sale 0/-");
    EXPECT_EQ(sale(0), "Sale 0/-");
    EXPECT_EQ(sale(2), "Total Sales 200/-");
}

// On a 1920 pixel window the cards stretched to about 950 pixels each, their icon and value far apart.
TEST_F(ShopScreensTest, DashboardKeepsToAReadableWidthInTheMiddleOfAWideWindow)
{
    shop->loadAllData();
    PurchaseSalesDashboard dashboard(*AppControllers::shop());
    dashboard.flush();
    // 700 is presumably narrower than the content limit and 1920 wider, so both branches of the
    // min() are exercised.
    for (const int width : {700, 1100, 1920}) {
        SCOPED_TRACE(width);
        dashboard.resize(width, 1000);
        dashboard.show();
        QCoreApplication::processEvents();
        const QWidget *page = dashboard.findChild<QWidget *>(QStringLiteral("dashboardPage"));
        ASSERT_NE(page, nullptr);
        // The page's parent is the scroll area's viewport, whose width is the room the page can
        // take.
        const int room = page->parentWidget()->width(); // the scroll area's viewport
        EXPECT_EQ(page->width(), std::min(room, PurchaseSalesDashboard::maxContentWidth));
        // A tolerance of one pixel allows for integer halving when room and width differ by an odd
        // amount.
        EXPECT_LE(std::abs(page->x() + page->width() / 2 - room / 2), 1) << "in the middle";
        // Each card stays within half of the page's widest width, so a wide window cannot stretch
        // a card.
        for (const StatCard *card : dashboard.statCards())
            EXPECT_LE(card->width(), PurchaseSalesDashboard::maxContentWidth / 2);
    }
}

TEST_F(ShopScreensTest, SalesSearchIgnoresCaseKeepsSpacesAndClears)
{
    // Three sales on days 1 to 3; the list shows the newest first.
    sell(QStringLiteral("INV-0012"), 1);
    sell(QStringLiteral("INV-0013"), 2);
    sell(QStringLiteral("S 01"), 3);
    AllSalesScreen screen(*shop);
    EXPECT_EQ(screen.shownState(), "list");
    EXPECT_EQ(shownNumbers(screen.model()), (QStringList{"S 01", "INV-0013", "INV-0012"}));

    // "inv-00" matches both INV numbers although they are upper-case.
    typeInto(screen.searchBar(), QStringLiteral("inv-00"));
    EXPECT_EQ(shownNumbers(screen.model()), (QStringList{"INV-0013", "INV-0012"}));

    screen.searchBar()->clearAction()->trigger();
    // The trailing space is kept: "s " matches only "S 01", and "2 " matches nothing because no
    // number has a space after a 2.
    typeInto(screen.searchBar(), QStringLiteral("s "));
    EXPECT_EQ(shownNumbers(screen.model()), (QStringList{"S 01"}));
    screen.searchBar()->clearAction()->trigger();
    typeInto(screen.searchBar(), QStringLiteral("2 "));
    EXPECT_TRUE(shownNumbers(screen.model()).isEmpty());

    screen.searchBar()->clearAction()->trigger();
    // A query with no match switches to the no-match state with the query quoted, while the search
    // bar stays visible so it can be cleared.
    typeInto(screen.searchBar(), QStringLiteral("xyz"));
    EXPECT_EQ(screen.shownState(), "noMatch");
    EXPECT_EQ(screen.noMatchText(), "No sales found for \"xyz\"");
    EXPECT_TRUE(screen.searchBar()->isVisibleTo(&screen));

    // The clear action empties the field and brings back all three rows.
    screen.searchBar()->clearAction()->trigger();
    EXPECT_EQ(screen.searchBar()->text(), "");
    EXPECT_EQ(screen.shownState(), "list");
    EXPECT_EQ(screen.model()->rowCount(), 3);
}

// The search keeps the numbers that, lower-cased, hold the query, lower-cased: ASCII numbers are
// compared in place and any other is lower-cased whole, with the same answers.
TEST(TransactionListSearchTest, KeepsTheNumbersThatHoldTheQueryInLowerCase)
{
    // The numbers mix ASCII, accented Latin, ß, a dotted capital I, Bengali letters and digits, a
    // single letter and an empty string.
    const QStringList numbers{QStringLiteral("INV-0012"), QStringLiteral("inv-0013"), QStringLiteral("S 01"),
                              QStringLiteral("ÄRGER-7"),  QStringLiteral("Straße-2"), QStringLiteral("İNV-9"),
                              QStringLiteral("বিক্রি-১২"), QStringLiteral("X"),        QStringLiteral("")};
    QList<Sale> sales;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        Sale sale;
        sale.id = 100 - i;
        sale.invoiceNumber = numbers[i];
        sales.append(sale);
    }
    TransactionListModel model;
    model.setDocuments(sales);
    // Queries cover case changes, a trailing space, a query longer than any number, and letters
    // whose lower case is not plain ASCII.
    const QStringList queries{"inv", "INV-00", "nv-001", "är",    "ÄR", "ä",  "ss", "ß",    "i",
                              "১২",  "বি",     "S 0",    "s 01 ", "x",  "xx", "-",  "0012", "inv-00123"};
    for (const QString &query : queries) {
        QStringList expected;
        // The expected rows come from QString::toLower on both sides, so whatever it does with
        // letters such as ß or İ is what the model must match, in the numbers' own order.
        for (const QString &number : numbers)
            if (number.toLower().contains(query.toLower()))
                expected << number;
        model.setQuery(query);
        EXPECT_EQ(shownNumbers(&model), expected) << query.toStdString();
    }
}

TEST_F(ShopScreensTest, TheSalesListKeepsItsPlaceWhileOtherRowsComeAndGo)
{
    // d % 28 gives days 2 to 28 for d = 1 to 27, then days 1, 2 and 3 for d = 28 to 30, so several
    // sales share a day.
    for (int d = 1; d <= 30; ++d)
        sell(QStringLiteral("S-%1").arg(d, 2, 10, QLatin1Char('0')), 1 + d % 28);
    AllSalesScreen screen(*shop);
    screen.resize(420, 500);
    screen.show();
    processEvents();
    TransactionListModel *model = screen.model();
    // Every change must arrive as row inserts, moves or removals; a model reset would lose the
    // current row and the scroll position.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    const auto idOf = [&](int row) { return model->tileAt(row).id; };
    // Row 12 is in the middle of the list, so changes land both above and below it.
    const QModelIndex chosen = model->index(12);
    const qint64 chosenId = idOf(12);
    // A persistent index follows the row through inserts and removals, so its row shows where the
    // chosen sale went.
    const QPersistentModelIndex kept(chosen);
    screen.list()->setCurrentIndex(chosen);
    screen.list()->verticalScrollBar()->setValue(screen.list()->verticalScrollBar()->maximum() / 2);
    const int scrolled = screen.list()->verticalScrollBar()->value();
    // A new screen built from the controller's current data gives the order the patched model must
    // reach.
    const auto freshNumbers = [&] {
        AllSalesScreen fresh(*shop);
        return shownNumbers(fresh.model());
    };

    struct Case
    {
        const char *name;
        std::function<void()> change;
        // Rows inserted above the chosen one push it down by one; rows removed above it pull it up
        // by one; changes below leave it in place.
        int shift; // how far the chosen row moves
    };
    qint64 oldest = 0;
    qint64 deleted = 0;
    // A February date is older than every March sale, so the new sale lands at the bottom.
    const QDateTime february(QDate(2025, 2, 20), QTime(10, 0));
    const Case cases[] = {
        {"a sale older than all",
         [&] {
             oldest = *shop->createSale({.invoiceNumber = QStringLiteral("S-00"),
                                         .items = {{product, 1, 100}},
                                         .paymentMethod = QStringLiteral("Cash"),
                                         .date = february});
         },
         0},
        {"a sale newer than all", [&] { sell(QStringLiteral("S-99"), 29); }, 1},
        {"the oldest sale paid",
         [&] {
             // A payment changes the sale without moving it, so the chosen row stays put.
             ASSERT_TRUE(shop->updateSale(oldest, {.invoiceNumber = QStringLiteral("S-00 paid"),
                                                   .items = {{product, 1, 100}},
                                                   .paidAmount = 100,
                                                   .paymentMethod = QStringLiteral("Cash"),
                                                   .date = february}));
         },
         0},
        {"the newest sale deleted",
         [&] {
             // Row 0 holds the newest sale; its id is kept so the next case can restore the same
             // document.
             deleted = idOf(0);
             shop->deleteSale(deleted);
         },
         -1},
        // Past the controller, as the trash and other screens write: the list follows the steps of
        // the controller's patch, which name places in the list as it stood at each step.
        {"the deleted sale restored", [&] { db.restoreSale(deleted); }, 1},
        {"the oldest sale moved to the newest day",
         [&] {
             // Moving the bottom sale to day 30 makes it the newest, so it leaves from below and
             // enters above the chosen row.
             TradeWriter::updateDocument(DocumentKind::Sale, oldest,
                                         {.invoiceNumber = QStringLiteral("S-00 moved"),
                                          .items = {{product, 1, 100}},
                                          .paymentMethod = QStringLiteral("Cash"),
                                          .date = day(30)});
         },
         1},
        {"in one write, the newest sale deleted and the oldest moved to the newest day",
         [&] {
             // Row 0 leaves from above and the bottom row moves to the top, so the chosen row's
             // shift nets to zero.
             const qint64 newest = idOf(0);
             const qint64 last = idOf(model->rowCount() - 1);
             // Both writes are made inside one transaction, so the list receives them as one
             // change.
             db.transaction([&] {
                 TradeWriter::deleteDocument(DocumentKind::Sale, newest);
                 TradeWriter::updateDocument(DocumentKind::Sale, last,
                                             {.invoiceNumber = QStringLiteral("S-last moved"),
                                              .items = {{product, 1, 100}},
                                              .paymentMethod = QStringLiteral("Cash"),
                                              .date = day(31)});
             });
         },
         0},
    };
    // The expected row of the chosen sale, updated by each case's shift.
    int row = 12;
    for (const Case &c : cases) {
        c.change();
        processEvents();
        row += c.shift;
        EXPECT_EQ(resets.count(), 0) << c.name;
        ASSERT_TRUE(kept.isValid()) << c.name;
        EXPECT_EQ(kept.row(), row) << c.name;
        EXPECT_EQ(idOf(kept.row()), chosenId) << c.name;
        EXPECT_EQ(screen.list()->currentIndex().row(), row) << c.name;
        // After each change the patched model must read exactly as a list built afresh.
        EXPECT_EQ(shownNumbers(model), freshNumbers()) << c.name;
    }
    // The last case moved the former bottom sale to day 31, the newest date written.
    EXPECT_EQ(shownNumbers(model).first(), QStringLiteral("S-last moved"));
    // Rows were added and taken away below and above the chosen one; the list did not jump to its top.
    EXPECT_GT(screen.list()->verticalScrollBar()->value(), 0);
    // Keeping within one tile's height of the earlier position shows the list held its place
    // instead of returning to its top.
    EXPECT_NEAR(screen.list()->verticalScrollBar()->value(), scrolled, TransactionListTile::kHeight);
}

TEST_F(ShopScreensTest, ProductAndPartyListsChangeOnlyTheRowsAWriteNamed)
{
    const qint64 oil = addProductRow(QStringLiteral("Oil"), 10, 80, 5);
    const qint64 salt = addProductRow(QStringLiteral("Salt"), 10, 20, 0);
    // Only the first party's customer id is used: Karim is the party whose row and writes are
    // followed.
    const auto [customer, person] = addPartyRow(QStringLiteral("Karim"));
    addPartyRow(QStringLiteral("Rahim"));
    shop->loadAllData();
    // The second argument picks all products (false) or only the low-stock ones (true).
    ProductListModel products(shop, false);
    ProductListModel lowStock(shop, true);
    PartyListModel customers(shop, QStringLiteral("customer"));
    QSignalSpy productResets(&products, &QAbstractItemModel::modelReset);
    QSignalSpy lowResets(&lowStock, &QAbstractItemModel::modelReset);
    QSignalSpy partyResets(&customers, &QAbstractItemModel::modelReset);
    // Records which rows each dataChanged covered, so a write can be shown to touch only the row
    // it names.
    QSignalSpy changedProducts(&products, &QAbstractItemModel::dataChanged);
    const auto rowOf = [&](qint64 id) {
        for (int row = 0; row < products.rowCount(); ++row)
            if (products.productAt(row).id == id)
                return row;
        return -1;
    };
    // Persistent indexes for Salt and Karim show whether the rows they point at still hold the
    // same records after inserts and deletes.
    const QPersistentModelIndex keptSalt(products.index(rowOf(salt)));
    const QPersistentModelIndex keptKarim(customers.index(1));
    ASSERT_EQ(customers.partyAt(1).id, customer);

    // A sale of oil, written past the controller, moves only the oil's row; its stock falls low.
    TradeWriter::createDocument(DocumentKind::Sale, {.partyId = customer,
                                                     .invoiceNumber = QStringLiteral("S-01"),
                                                     .items = {{oil, 6, 100}},
                                                     .date = day(1)});
    // One dataChanged, starting and ending at the oil's row, and the oil's stock falls from 10 to
    // 10 − 6 = 4.
    ASSERT_EQ(changedProducts.count(), 1);
    EXPECT_EQ(changedProducts[0][0].toModelIndex().row(), rowOf(oil));
    EXPECT_EQ(changedProducts[0][1].toModelIndex().row(), rowOf(oil));
    EXPECT_DOUBLE_EQ(products.productAt(rowOf(oil)).currentStock, 4);
    ASSERT_EQ(lowStock.rowCount(), 1);
    EXPECT_EQ(lowStock.productAt(0).id, oil);

    // New rows come in at the top; the rows held keep their records.
    shop->addProduct({.name = QStringLiteral("Sugar"), .unit = QStringLiteral("kg")});
    shop->addParty({.name = QStringLiteral("Jamal"), .type = QStringLiteral("customer")});
    EXPECT_EQ(products.productAt(keptSalt.row()).id, salt);
    EXPECT_EQ(customers.partyAt(keptKarim.row()).id, customer);
    EXPECT_EQ(keptKarim.row(), 2);

    // A deleted row leaves; the others stay.
    ASSERT_EQ(products.productAt(0).name, QStringLiteral("Sugar"));
    // Deleting Sugar from row 0 moves Salt back to row 0.
    shop->deleteProduct(products.productAt(0).id);
    EXPECT_EQ(products.productAt(keptSalt.row()).id, salt);
    EXPECT_EQ(keptSalt.row(), 0);

    // None of the three models was reset by any of these writes.
    EXPECT_EQ(productResets.count(), 0);
    EXPECT_EQ(lowResets.count(), 0);
    EXPECT_EQ(partyResets.count(), 0);
    // Freshly built models are the reference: the patched ones must equal them row by row.
    ProductListModel freshProducts(shop, false);
    PartyListModel freshCustomers(shop, QStringLiteral("customer"));
    ASSERT_EQ(products.rowCount(), freshProducts.rowCount());
    for (int row = 0; row < products.rowCount(); ++row)
        EXPECT_EQ(products.productAt(row), freshProducts.productAt(row)) << row;
    ASSERT_EQ(customers.rowCount(), freshCustomers.rowCount());
    for (int row = 0; row < customers.rowCount(); ++row)
        EXPECT_EQ(customers.partyAt(row), freshCustomers.partyAt(row)) << row;
}

TEST_F(ShopScreensTest, EmptyListsShowTheirTextWithoutSearch)
{
    // No purchase exists, and with no search the screen shows its empty text rather than a
    // no-match text.
    AllPurchasesScreen screen(*shop);
    EXPECT_EQ(screen.shownState(), "empty");
    EXPECT_EQ(screen.emptyText(), "No purchases yet");
}

TEST_F(ShopScreensTest, DeleteThroughTheMenuKeepsTheSearch)
{
    sell(QStringLiteral("INV-01"), 1);
    sell(QStringLiteral("INV-02"), 2);
    sell(QStringLiteral("X-03"), 3);
    AllSalesScreen screen(*shop);
    screen.resize(420, 700);
    screen.show();
    typeInto(screen.searchBar(), QStringLiteral("inv"));
    ASSERT_EQ(shownNumbers(screen.model()), (QStringList{"INV-02", "INV-01"}));

    // The queued answer confirms the deletion dialog when it is asked.
    dialogs.confirmAnswers.enqueue(true);
    // Row 0 of the filtered list is INV-02, the newest sale the search "inv" matches.
    screen.openMenu(0, screen.mapToGlobal(QPoint(100, 100)));
    triggerMenuItem(QStringLiteral("Delete"));
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, "Delete Sale");
    EXPECT_FALSE(dialogs.confirms[0].cancelByDefault) << "the trash brings it back";
    EXPECT_EQ(notices.lastSuccess(), "Sale deleted successfully");
    // After the deletion the query is unchanged and the list still filters by it, showing only
    // INV-01.
    EXPECT_EQ(screen.searchBar()->text(), "inv");
    EXPECT_EQ(shownNumbers(screen.model()), (QStringList{"INV-01"}));
}

TEST_F(ShopScreensTest, PurchaseMenuReadsReturnToSupplierAndOpensTheReturnRoute)
{
    const qint64 purchase = *shop->createPurchase({.invoiceNumber = QStringLiteral("P-01"),
                                                   .items = {{product, 2, 50}},
                                                   .paymentMethod = QStringLiteral("Cash"),
                                                   .date = day(1)});
    AllPurchasesScreen screen(*shop);
    screen.resize(420, 700);
    screen.show();
    // Opens the menu on the only purchase, at a point on the screen mapped to global coordinates.
    screen.openMenu(0, screen.mapToGlobal(QPoint(100, 100)));
    auto *menu = qobject_cast<CardMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (QAction *action : menu->actions())
        labels << action->text();
    // Purchase menus list "Return to Supplier" first, before Edit and Delete.
    EXPECT_EQ(labels, (QStringList{"Return to Supplier", "Edit", "Delete"}));
    triggerMenuItem(QStringLiteral("Return to Supplier"));
    ASSERT_EQ(navigator.routes.size(), 1);
    EXPECT_EQ(navigator.routes[0].name, "/purchase-return");
    // The route carries both the purchase's id and its loaded details, so the return screen has
    // the document's number from the arguments.
    EXPECT_EQ(navigator.routes[0].arguments.value("purchaseId").toLongLong(), purchase);
    EXPECT_EQ(
        navigator.routes[0].arguments.value("details").value<PurchaseWithDetails>().purchase.invoiceNumber,
        "P-01");
}

TEST_F(ShopScreensTest, ReturnsTabsShareOneSearchThatATabChangeClears)
{
    const qint64 first = sell(QStringLiteral("S-01"), 1);
    const qint64 second = sell(QStringLiteral("S-02"), 2);
    // Each sale gets one return of one unit, numbered R-AB and R-CD.
    for (const auto &[saleId, number] :
         {std::pair{first, QStringLiteral("R-AB")}, std::pair{second, QStringLiteral("R-CD")}})
        ASSERT_TRUE(shop->createSaleReturn({.documentId = saleId,
                                            .items = {{product, 1, 100}},
                                            .reason = QStringLiteral("Torn bag"),
                                            .date = day(5),
                                            .returnNumber = number}));
    // The second sale is gone from the file altogether: its return reads "From: N/A".
    db.connection().exec("DELETE FROM sales WHERE invoice_number = 'S-02'");
    shop->loadAllData();

    AllReturnsScreen screen(*shop, *AppControllers::allReturns(*shop));
    AllReturnsController *state = screen.controller();
    // Tab 0 lists the two sale returns; tab 1 has no purchase returns and shows its empty text.
    EXPECT_EQ(screen.shownState(0), "list");
    EXPECT_EQ(screen.shownState(1), "empty");
    EXPECT_EQ(screen.emptyText(1), "No purchase returns yet");
    ASSERT_EQ(screen.model(0)->rowCount(), 2);
    // Takes the last text line of each sales-return card and sorts them, so the check does not
    // depend on the cards' order.
    const auto fromLines = [&] {
        QStringList from;
        for (int row = 0; row < 2; ++row)
            from << ReturnCardDelegate::texts(
                        screen.model(0)->returnAt(row),
                        screen.model(0)->originalInvoice(screen.model(0)->returnAt(row)))
                        .last();
        from.sort();
        return from;
    };
    // The numbers are read on a worker: until they are in, the cards leave the line out rather than
    // call a document gone.
    ASSERT_TRUE(state->isLoading());
    EXPECT_EQ(fromLines(), (QStringList{"", ""}));
    // waitUntil ends once the worker finishes; the orphaned return then reads "From: N/A" and the
    // other its sale's number.
    ASSERT_TRUE(waitUntil([&] { return !state->isLoading(); }));
    EXPECT_EQ(fromLines(), (QStringList{"From: N/A", "From: S-01"}));

    // "r-A" matches R-AB regardless of case, leaving one row, and the query is kept on the
    // controller exactly as typed.
    typeInto(screen.searchBar(0), QStringLiteral("r-A"));
    EXPECT_EQ(state->searchQuery(), "r-A");
    EXPECT_EQ(screen.model(0)->rowCount(), 1);
    // keyClicks appends, so the query becomes "r-ax", which matches nothing.
    typeInto(screen.searchBar(0), QStringLiteral("x"));
    EXPECT_EQ(screen.noMatchText(0), "No returns found for \"r-ax\"");

    // Switching tabs clears the shared query on the controller and in tab 0's field, so the sales
    // tab shows both returns again.
    screen.tabButton(1)->click();
    EXPECT_EQ(state->selectedTabIndex(), 1);
    EXPECT_EQ(state->searchQuery(), "");
    EXPECT_EQ(screen.searchBar(0)->text(), "");
    EXPECT_EQ(screen.model(0)->rowCount(), 2);
}

// The search of each returns tab frames the keyboard in the tab's tone (blue for sales, orange
// for purchases) as the page's other marks do, in both themes.
TEST_F(ShopScreensTest, EachReturnsTabsSearchIsFramedInTheTabsTone)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // ThemeScope sets the theme for this pass of the loop.
        const ThemeScope theme(dark);
        AllReturnsScreen screen(*shop, *AppControllers::allReturns(*shop));
        screen.resize(460, 700);
        screen.show();
        // The window must be active for the field to take keyboard focus offscreen.
        QApplication::setActiveWindow(&screen);
        for (const int tab : {0, 1}) {
            SCOPED_TRACE(tab);
            screen.tabButton(tab)->click();
            processEvents();
            QLineEdit *field = screen.searchBar(tab)->field();
            field->setFocus(Qt::TabFocusReason);
            processEvents();
            ASSERT_TRUE(field->hasFocus());
            // The pixel at the middle of the field's top edge is on its frame, which the focused
            // field draws in the tab's colour.
            const QColor frame = field->grab().toImage().pixelColor(field->width() / 2, 0);
            EXPECT_EQ(frame, screen.controller()->tabs().at(tab).color);
        }
    }
}

TEST_F(ShopScreensTest, DeletingAReturnAsksWithItsNoteAndTakesItOffTheList)
{
    const qint64 sale = sell(QStringLiteral("S-01"), 1);
    // One return of one unit against the only sale, numbered R-01.
    ASSERT_TRUE(shop->createSaleReturn({.documentId = sale,
                                        .items = {{product, 1, 100}},
                                        .date = day(5),
                                        .returnNumber = QStringLiteral("R-01")}));
    AllReturnsScreen screen(*shop, *AppControllers::allReturns(*shop));
    dialogs.confirmAnswers.enqueue(true);
    // Asks to delete the only return in the sales tab; the queued answer confirms it.
    screen.showDeleteConfirmation(screen.model(0)->returnAt(0));
    ASSERT_EQ(dialogs.confirms.size(), 1);
    EXPECT_EQ(dialogs.confirms[0].title, "Delete Sale Return");
    // The message's last sentence tells the user the stock and refund will be reversed.
    EXPECT_TRUE(dialogs.confirms[0].cancelByDefault) << "returns do not go to the trash";
    EXPECT_TRUE(dialogs.confirms[0].message.endsWith("Stock will be reduced and refund will be reversed."));
    EXPECT_EQ(notices.lastSuccess(), "Return deleted successfully");
    // With its only return gone, the sales tab switches to its empty state.
    EXPECT_EQ(screen.shownState(0), "empty");
}

TEST_F(ShopScreensTest, ReturnCardsReadTheirDocumentNumbersFromOneTablePerLoad)
{
    // Five sales, each with one return, so five cards need their sale's number.
    for (int i = 1; i <= 5; ++i) {
        const qint64 sale = sell(QStringLiteral("S-0%1").arg(i), i);
        ASSERT_TRUE(shop->createSaleReturn({.documentId = sale,
                                            .items = {{product, 1, 100}},
                                            .date = day(9),
                                            .returnNumber = QStringLiteral("R-0%1").arg(i)}));
    }
    AllReturnsScreen screen(*shop, *AppControllers::allReturns(*shop));
    // The numbers are read on a worker; painting starts only after they are in.
    ASSERT_TRUE(waitUntil([&] { return !screen.controller()->isLoading(); }));
    screen.resize(420, 900);
    screen.show();
    processEvents();
    // Drawing every card, twice, reads nothing from the file.
    StatementCounter statements(db.connection());
    // Two full paints of every card must run no statements, because the numbers come from the
    // table read at load.
    screen.grab();
    screen.grab();
    EXPECT_EQ(statements.count(), 0);
    // The first card is the return of S-05, the newest sale.
    EXPECT_EQ(screen.model(0)->originalInvoice(screen.model(0)->returnAt(0)), "S-05");
    // A posting reads the table again; the numbers known stay on the cards meanwhile.
    sell(QStringLiteral("S-06"), 10);
    ASSERT_TRUE(screen.controller()->isLoading());
    EXPECT_EQ(screen.model(0)->originalInvoice(screen.model(0)->returnAt(0)), "S-05");
    ASSERT_TRUE(waitUntil([&] { return !screen.controller()->isLoading(); }));
    EXPECT_EQ(screen.model(0)->originalInvoice(screen.model(0)->returnAt(0)), "S-05");
}

TEST_F(ShopScreensTest, RightClickAndPressAndHoldBothOpenTheMenuAndAClickOpensTheInvoice)
{
    sell(QStringLiteral("S-01"), 1);
    AllSalesScreen screen(*shop);
    screen.resize(420, 700);
    screen.show();
    processEvents();
    TradeListView *list = screen.list();
    QList<int> menus;
    QList<int> taps;
    QList<QPoint> places;
    // Records the row and the global point of every menu request, so the hold and the right-click
    // can be compared.
    QObject::connect(list, &TradeListView::menuRequested, [&](int row, const QPoint &at) {
        menus << row;
        places << at;
    });
    QObject::connect(list, &TradeListView::tapped, [&](int row) { taps << row; });
    // The centre of the first tile, in viewport coordinates.
    const QPoint onTile = list->visualRect(screen.model()->index(0)).center();

    // A short click is a tap on row 0 and opens no menu.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onTile);
    EXPECT_EQ(taps, QList<int>{0});
    EXPECT_TRUE(menus.isEmpty());
    invoices.opened.clear();

    // Pressing without releasing starts the hold timer that opens the menu.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, onTile);
    // Held until the hold opens the menu, however late a busy machine lets its timer run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menus.isEmpty(); }));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, onTile);
    EXPECT_EQ(menus, QList<int>{0});
    // The release after a hold is not a tap.
    EXPECT_EQ(taps.size(), 1);

    // The menu opens where the pointer is, not at the tile's far end.
    const QPoint pointer = onTile - QPoint(120, 0);
    // The right-click is 120 px left of the tile's centre, so the menu must open at the pointer
    // rather than at a fixed spot on the tile.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, pointer, list->viewport()->mapToGlobal(pointer));
    QApplication::sendEvent(list->viewport(), &rightClick);
    EXPECT_EQ(menus, (QList<int>{0, 0}));
    // The hold reports the press point and the right-click its own point, both in global
    // coordinates.
    EXPECT_EQ(places,
              (QList<QPoint>{list->viewport()->mapToGlobal(onTile), list->viewport()->mapToGlobal(pointer)}));
    // The menu may not be shown in this run; when it is, its top-left corner must lie within 24 px
    // of the pointer.
    if (auto *menu = QApplication::activePopupWidget()) {
        EXPECT_LT(QLineF(menu->geometry().topLeft(), list->viewport()->mapToGlobal(pointer)).length(), 24)
            << menu->geometry().x() << "," << menu->geometry().y();
    }
    // Closes any menu left open so it does not outlive the test.
    if (auto *menu = QApplication::activePopupWidget())
        menu->close();
}

// A long list's first fill shows its first rows at once and the rest a piece per turn of the event
// loop; whatever needs the whole list (a search, a new list) takes the rest at once.
TEST(TransactionListFillTest, ALongListFillsInPiecesAndEndsEqualToItsDocuments)
{
    // Two full pieces and 7 more rows make three pieces, so the fill takes at least one further
    // turn after the first.
    const int count = 2 * TransactionListModel::kFillPiece + 7;
    QList<Sale> sales;
    for (int i = 0; i < count; ++i) {
        Sale sale;
        // Ids and dates fall as i rises, one minute apart, so the input is already newest first.
        sale.id = 50000 - i;
        sale.invoiceNumber = QStringLiteral("S-%1").arg(i);
        sale.saleDate = Timestamp::fromSecs(1700000000 - 60 * i);
        sale.totalAmount = i;
        sales.append(sale);
    }
    const auto numbersOf = [](const QList<Sale> &list) {
        QStringList numbers;
        for (const Sale &sale : list)
            numbers << sale.invoiceNumber;
        return numbers;
    };

    struct Case
    {
        const char *name;
        // Done while the fill runs; answers the numbers the list shows after it.
        std::function<QStringList(TransactionListModel &)> meanwhile;
        int resets;
    };
    // Case by case: doing nothing ends with all the documents; setting the same empty query again
    // neither finishes nor restarts the fill; a search takes the rest at once and resets once; a
    // new list with one more document ends equal to it without a reset.
    const Case cases[] = {
        {"nothing", [&](TransactionListModel &) { return numbersOf(sales); }, 0},
        {"the same empty query again",
         [&](TransactionListModel &model) {
             model.setQuery(QString());
             EXPECT_TRUE(model.isFilling());
             return numbersOf(sales);
         },
         0},
        {"a search",
         [&](TransactionListModel &model) {
             model.setQuery(QStringLiteral("S-800"));
             return numbersOf(sales).filter(QStringLiteral("S-800"));
         },
         1},
        {"a new sale",
         [&](TransactionListModel &model) {
             QList<Sale> more = sales;
             Sale newest = sales.first();
             newest.id = 60000;
             newest.invoiceNumber = QStringLiteral("S-new");
             more.prepend(newest);
             model.setDocuments(more);
             return numbersOf(more);
         },
         0},
    };
    // Each case gets a fresh model, so one case's fill cannot carry into the next.
    for (const Case &c : cases) {
        TransactionListModel model;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setDocuments(sales);
        // Right after setDocuments only the first piece is shown, while totalCount already counts
        // all the documents.
        EXPECT_EQ(model.rowCount(), TransactionListModel::kFillPiece) << c.name;
        EXPECT_EQ(model.totalCount(), count) << c.name;
        ASSERT_TRUE(model.isFilling()) << c.name;
        const QStringList expected = c.meanwhile(model);
        // At most 100 turns of the event loop, so a fill that never ends fails the test instead of
        // hanging it.
        for (int turn = 0; turn < 100 && model.isFilling(); ++turn)
            QCoreApplication::processEvents();
        EXPECT_FALSE(model.isFilling()) << c.name;
        EXPECT_EQ(shownNumbers(&model), expected) << c.name;
        EXPECT_EQ(resets.count(), c.resets) << c.name;
    }
}
