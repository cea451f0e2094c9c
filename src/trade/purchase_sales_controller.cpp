#include "trade/purchase_sales_controller.h"

#include "core/app_snack_bar.h"
#include "core/first_frame_loads.h"
#include "core/guarded_call.h"
#include "core/input_limits.h"
#include "core/ports.h"
#include "core/worker_thread.h"
#include "db/app_database.h"
#include "db/book_changes.h"
#include "db/companions.h"
#include "db/entry_owners.h"
#include "db/read_apart.h"
#include "trade/trade_field_checks.h"

#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <utility>

namespace {

QString idText(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

Timestamp now()
{
    return Timestamp::fromDateTime(Ports::clock().now());
}

// "customer", "supplier", or "party" for a type that is neither.
QString partyKindText(const QString &type)
{
    if (type == QLatin1String("customer") || type == QLatin1String("supplier"))
        return type;
    return QStringLiteral("party");
}

// A date the forms cannot give; stored, an invalid one would read as the first second of 1970.
void checkDate(const QDateTime &date)
{
    if (!InputLimits::acceptsDate(date))
        throw TradeError(QStringLiteral("Enter a valid date"));
}

const char *lower(DocumentKind kind)
{
    return kind == DocumentKind::Sale ? "sale" : "purchase";
}

QString capitalised(DocumentKind kind)
{
    return kind == DocumentKind::Sale ? QStringLiteral("Sale") : QStringLiteral("Purchase");
}

// Replaces a list and tells its observers.
template <class T, class Signal>
void replace(PurchaseSalesController *controller, T &field, T value, Signal signal)
{
    dropList(std::exchange(field, std::move(value)));
    emit(controller->*signal)();
}

template <class Row, class Signal>
void replace(PurchaseSalesController *controller, NewestFirstList<Row> &field, NewestFirstList<Row> value,
             Signal signal)
{
    dropList(std::exchange(field, std::move(value)).replace({}));
    emit(controller->*signal)();
}

// Takes a reload's reading of a long list, read against the list as it stands; tells its observers.
template <class Row, class Signal>
void patch(PurchaseSalesController *controller, NewestFirstList<Row> &field, ListReading<Row> reading,
           Signal signal)
{
    [[maybe_unused]] const bool taken = field.take(std::move(reading));
    Q_ASSERT(taken);
    emit(controller->*signal)();
}

// A figure that cannot be worked out (a quantity that cannot be made whole) is empty; the reason,
// after `what`, goes to `problems`, which the caller logs on its own thread.
template <class Compute>
auto orNothing(QStringList &problems, const char *what, Compute compute) -> decltype(compute())
{
    try {
        return compute();
    } catch (const std::exception &e) {
        problems << QString::fromUtf8(what) + QString::fromUtf8(e.what());
        return {};
    }
}

const char *const kTodayProblem = "Error calculating today's statistics: ";
const char *const kMonthProblem = "Error calculating month statistics: ";
const char *const kLossProblem = "Error calculating total loss: ";

void logProblems(const QStringList &problems)
{
    for (const QString &problem : problems)
        qInfo().noquote() << problem;
}

// A detail look-up of the lists: its answer, or nothing with the notice "Failed to load <what> details: ...".
template <class Read> auto detailsOrNotice(const char *what, Read read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to load %1 details: ").arg(QLatin1String(what)), e);
        return std::nullopt;
    }
}

// Marks one of the controller's own writes while it runs: the hub announces it at the commit, but the
// targeted reload after the write answers it, so the announcement must not start a full load too.
class OwnWrite
{
public:
    explicit OwnWrite(int &depth) : m_depth(depth) { ++m_depth; }
    ~OwnWrite() { --m_depth; }
    OwnWrite(const OwnWrite &) = delete;
    OwnWrite &operator=(const OwnWrite &) = delete;

private:
    int &m_depth;
};

const QString kProductsTable = QStringLiteral("products");

// Lists of more documents than this are walked on a worker after a change: below it the walk takes
// a fraction of a millisecond, and the figures show with the change itself.
constexpr qsizetype kWalkHereAtMost = 2048;

// What the lists and figures are read from.
constexpr BookParts kShownParts =
    BookParts(BookPart::Parties) | BookPart::Products | BookPart::Documents | BookPart::Returns;

} // namespace

PurchaseSalesController::PurchaseSalesController(QObject *parent)
    : Controller(parent), m_database(AppDatabase::instance())
{
}

void PurchaseSalesController::onInit()
{
    // Bulk rewrites reach this controller through the application's reload table, not from here.
    connect(&m_database.changes(), &BookChanges::changed, this,
            [this](BookParts parts, const ChangedRows &rows) {
                if (m_ownWrites > 0) {
                    // The refresh after the write reads again only the products the write names.
                    m_ownWriteRows = rows;
                    return;
                }
                if (!(parts & kShownParts))
                    return;
                try {
                    if (!patchWritten(rows))
                        loadAllData();
                } catch (const std::exception &e) {
                    AppSnackBar::failure(QStringLiteral("Failed to refresh: "), e);
                }
            });
    watchForTheNextDay();
    // At start-up the lists are read once the window is on screen; the dashboard shows them as
    // loading until then.
    setLoading(true);
    // Queued behind the first page, the lists are read on a worker thread, so that the window
    // answers while a large shop loads; run at once (nothing holds loads), they are read here.
    const bool afterFirstPage = FirstFrameLoads::isHeld();
    FirstFrameLoads::run(this, [this, afterFirstPage] {
        if (afterFirstPage) {
            QCoro::Task<> loading = loadAtStart();
            return;
        }
        try {
            loadAllData();
        } catch (const std::exception &e) {
            AppSnackBar::failure(QStringLiteral("Failed to load data: "), e);
        }
    });
}

QCoro::Task<> PurchaseSalesController::loadAtStart()
{
    try {
        QCoro::Task<> loading = reloadAllData();
        co_await loading;
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to load data: "), e);
    }
}

void PurchaseSalesController::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void PurchaseSalesController::setSelectedPeriod(const QString &period)
{
    if (m_selectedPeriod == period)
        return;
    m_selectedPeriod = period;
    emit selectedPeriodChanged();
}

// ---- loads -------------------------------------------------------------------------------------------

void PurchaseSalesController::loadAllData()
{
    setLoading(true);
    try {
        loadCustomers();
        loadSuppliers();
        loadProducts();
        loadPurchases();
        loadSales();
        // The figures read the document lists, so every list is in before the summaries run.
        loadSaleReturns();
        loadPurchaseReturns();
        // One read of every line serves all figures of this load.
        m_figures = TradeFigures::read(m_database);
        updateFigures(Walk::Here, true);
    } catch (...) {
        setLoading(false);
        throw;
    }
    setLoading(false);
}

QCoro::Task<> PurchaseSalesController::reloadAllData()
{
    // What loadAllData reads, in one snapshot. The documents come as what changed in the lists held:
    // after a bulk change (the trash restored, a backup merged) a second list of every document
    // beside the first would double their memory.
    struct Book
    {
        QList<Party> customers, suppliers;
        QList<Product> products, lowStockProducts;
        ListReading<Purchase> purchases;
        ListReading<Sale> sales;
        QList<ProductReturn> saleReturns, purchaseReturns;
        std::optional<TradeFigures> figures;
        std::optional<StockSummary> stockSummary;
    };
    // The lists as they stand, which the read compares with. Let go before the patches apply: a list
    // still shared then would be copied whole to be patched.
    struct Held
    {
        QList<Purchase> purchases;
        QList<Sale> sales;
        quint64 purchasesVersion, salesVersion;
    };
    const QPointer<PurchaseSalesController> alive(this);
    // A document written while the read ran (or the lists loaded anew) is not in its patches: the
    // lists are read again, on the worker (here a long shop's read would hold the window), before
    // the reload is done, loading all along. The lists stay as their own changes left them meanwhile.
    bool again = false;
    do {
        again = false;
        auto held = std::make_shared<Held>(
            Held{m_purchases.rows(), m_sales.rows(), m_purchases.version(), m_sales.version()});
        QCoro::Task<> reading = GuardedCall::run(
            this,
            [&again](PurchaseSalesController *self, bool on) {
                if (on || !again)
                    self->setLoading(on);
            },
            [this, held] {
                return readApart(m_database, [held](AppDatabase &db) {
                    Book book;
                    book.customers = db.getCustomers();
                    book.suppliers = db.getSuppliers();
                    book.products = db.getAllProducts();
                    book.lowStockProducts = db.getLowStockProducts();
                    book.purchases = ListReading<Purchase>::of(
                        held->purchases, purchaseSecs, held->purchasesVersion,
                        [&] { return db.getAllPurchases(); },
                        [&](const auto &take) { db.readAllPurchases(take); });
                    book.sales = ListReading<Sale>::of(
                        held->sales, saleSecs, held->salesVersion, [&] { return db.getAllSales(); },
                        [&](const auto &take) { db.readAllSales(take); });
                    book.saleReturns = db.getSaleReturns();
                    book.purchaseReturns = db.getPurchaseReturns();
                    book.figures = TradeFigures::read(db);
                    book.stockSummary = db.getStockSummary();
                    return book;
                });
            },
            [this, held, &again](Book read) {
                // Only dropped here: the lists held are the controller's own, unless a change meanwhile
                // made them copies, which the patches then do not apply to.
                dropList(std::exchange(held->purchases, {}));
                dropList(std::exchange(held->sales, {}));
                if (m_purchases.version() != held->purchasesVersion ||
                    m_sales.version() != held->salesVersion) {
                    again = true;
                    return;
                }
                replace(this, m_customers, std::move(read.customers),
                        &PurchaseSalesController::customersChanged);
                replace(this, m_suppliers, std::move(read.suppliers),
                        &PurchaseSalesController::suppliersChanged);
                replace(this, m_products, std::move(read.products),
                        &PurchaseSalesController::productsChanged);
                replace(this, m_lowStockProducts, std::move(read.lowStockProducts),
                        &PurchaseSalesController::lowStockProductsChanged);
                patch(this, m_purchases, std::move(read.purchases),
                      &PurchaseSalesController::purchasesChanged);
                patch(this, m_sales, std::move(read.sales), &PurchaseSalesController::salesChanged);
                replace(this, m_saleReturns, std::move(read.saleReturns),
                        &PurchaseSalesController::saleReturnsChanged);
                replace(this, m_purchaseReturns, std::move(read.purchaseReturns),
                        &PurchaseSalesController::purchaseReturnsChanged);
                m_figures = std::move(read.figures);
                m_stockSummary = std::move(read.stockSummary);
                emit stockSummaryChanged();
                // The figures are walked over the lists as they now stand, those of a large shop on a
                // worker as after a posting (a walk still out walked the lists as they were, and is dropped).
                const quint64 walk = ++m_walks;
                if (m_sales.size() + m_purchases.size() > kWalkHereAtMost) {
                    setLoading(false);
                    QCoro::Task<> walking = walkApart(walk, true);
                    return;
                }
                showFigures(walkFigures(figures(), lists(), Ports::clock().now()), true);
                setLoading(false);
                // A read that ran past midnight worked out the day before.
                turnTheDay();
            },
            // Read again, on this thread, which throws what the book's reads throw.
            [this](const std::exception &) { loadAllData(); });
        co_await reading;
    } while (again && alive);
}

void PurchaseSalesController::loadCustomers()
{
    replace(this, m_customers, m_database.getCustomers(), &PurchaseSalesController::customersChanged);
}

void PurchaseSalesController::loadSuppliers()
{
    replace(this, m_suppliers, m_database.getSuppliers(), &PurchaseSalesController::suppliersChanged);
}

void PurchaseSalesController::loadProducts()
{
    replace(this, m_products, m_database.getAllProducts(), &PurchaseSalesController::productsChanged);
    replace(this, m_lowStockProducts, m_database.getLowStockProducts(),
            &PurchaseSalesController::lowStockProductsChanged);
}

void PurchaseSalesController::loadPurchases()
{
    replace(this, m_purchases, NewestFirstList<Purchase>(purchaseSecs, m_database.getAllPurchases()),
            &PurchaseSalesController::purchasesChanged);
}

void PurchaseSalesController::loadSales()
{
    replace(this, m_sales, NewestFirstList<Sale>(saleSecs, m_database.getAllSales()),
            &PurchaseSalesController::salesChanged);
}

void PurchaseSalesController::loadSaleReturns()
{
    replace(this, m_saleReturns, m_database.getSaleReturns(), &PurchaseSalesController::saleReturnsChanged);
}

void PurchaseSalesController::loadPurchaseReturns()
{
    replace(this, m_purchaseReturns, m_database.getPurchaseReturns(),
            &PurchaseSalesController::purchaseReturnsChanged);
}

void PurchaseSalesController::loadSummaries()
{
    // One read of every line serves all figures of this load.
    m_figures = TradeFigures::read(m_database);
    updateFigures(Walk::Here, false);
}

PurchaseSalesController::WalkedFigures PurchaseSalesController::walkFigures(const TradeFigures &figures,
                                                                            const TradeLists &lists,
                                                                            const QDateTime &now)
{
    WalkedFigures walked;
    // Summed from the lists, which hold the active documents: the same figures as a read of every
    // row, without one after each posting.
    const TradeFigures::Totals totals = figures.totals(lists);
    walked.summary = totals.summary;
    walked.today =
        orNothing(walked.problems, kTodayProblem, [&] { return figures.today(lists, now, totals); });
    walked.month = orNothing(walked.problems, kMonthProblem, [&] { return figures.month(lists, now); });
    walked.day = now.date();
    walked.profit = totals.profit;
    walked.loss = totals.loss;
    return walked;
}

void PurchaseSalesController::updateFigures(Walk where, bool withLoss)
{
    const quint64 walk = ++m_walks;
    if (where == Walk::ApartWhenLong && m_sales.size() + m_purchases.size() > kWalkHereAtMost) {
        // Documents waiting for the walks out are walked once they are placed.
        if (!documentsWait()) {
            QCoro::Task<> walking = walkApart(walk, withLoss);
        }
        return;
    }
    m_stockSummary = m_database.getStockSummary();
    emit stockSummaryChanged();
    showFigures(walkFigures(figures(), lists(), Ports::clock().now()), withLoss);
}

QCoro::Task<> PurchaseSalesController::walkApart(quint64 walk, bool withLoss)
{
    // Copies that share their rows with the controller's lists, and the figures their bulk read. A
    // document written meanwhile waits for the walk's end (placeDocuments), so the sharing never
    // turns into a copy of a long list; any change meanwhile makes this walk's answer stale.
    struct Walked
    {
        std::optional<TradeFigures> figures;
        QList<Purchase> purchases;
        QList<Sale> sales;
        QList<ProductReturn> saleReturns, purchaseReturns;
        std::optional<WalkedFigures> answer;
        std::optional<StockSummary> stock;
    };
    auto walked =
        std::make_shared<Walked>(Walked{figures(), m_purchases.rows(), m_sales.rows(), m_saleReturns,
                                        m_purchaseReturns, std::nullopt, std::nullopt});
    const QDateTime now = Ports::clock().now();
    // The stock is a sum over every product, read through a snapshot on the worker too; here where
    // a worker cannot see what this connection sees.
    const QString snapshotPath = m_database.inTransaction() ? QString() : m_database.snapshotPath();
    if (snapshotPath.isEmpty())
        walked->stock = m_database.getStockSummary();
    const QPointer<PurchaseSalesController> alive(this);
    ++m_walksOut;
    // Once the last walk out is back, the documents written meanwhile take their places and are walked.
    const auto back = [this] {
        if (--m_walksOut > 0 || !documentsWait())
            return;
        reloadReportingFailure([this] {
            placeDocuments(std::exchange(m_waitingPurchases, {}), std::exchange(m_waitingSales, {}));
            updateFigures(Walk::ApartWhenLong, true);
        });
    };
    try {
        QCoro::Task<> walking = runOnWorkerThread([walked, now, snapshotPath] {
            if (!snapshotPath.isEmpty()) {
                AppDatabase::Snapshot snapshot(snapshotPath);
                walked->stock = snapshot.book().getStockSummary();
            }
            walked->answer = walkFigures(
                *walked->figures,
                {walked->purchases, walked->sales, walked->saleReturns, walked->purchaseReturns}, now);
            // Let go here: once the controller has changed its lists, these copies are the last
            // holders of a hundred thousand rows, which the GUI thread would otherwise free.
            walked->figures.reset();
            walked->purchases = {};
            walked->sales = {};
            walked->saleReturns = {};
            walked->purchaseReturns = {};
        });
        co_await walking;
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        if (walk == m_walks)
            AppSnackBar::failure(QStringLiteral("Failed to refresh: "), e);
        back();
        co_return;
    }
    if (!alive)
        co_return;
    back();
    if (walk != m_walks)
        co_return;
    m_stockSummary = walked->stock;
    emit stockSummaryChanged();
    showFigures(*walked->answer, withLoss);
    // A walk that ran past midnight worked out the day before.
    turnTheDay();
}

void PurchaseSalesController::showFigures(const WalkedFigures &walked, bool withLoss)
{
    m_purchaseSalesSummary = walked.summary;
    emit purchaseSalesSummaryChanged();
    logProblems(walked.problems);
    m_todayStatistics = walked.today;
    emit todayStatisticsChanged();
    m_monthStatistics = walked.month;
    emit monthStatisticsChanged();
    m_statisticsDay = walked.day;
    m_totalProfit = walked.profit;
    emit totalProfitChanged();
    if (withLoss) {
        m_totalLoss = walked.loss;
        emit totalLossChanged();
    }
}

void PurchaseSalesController::watchForTheNextDay()
{
    const QDateTime now = Ports::clock().now();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    const qint64 hourMs = 60LL * 60 * 1000;
    const qint64 wait = std::clamp<qint64>(now.msecsTo(midnight), 1, hourMs);
    Ports::clock().singleShot(int(wait), this, [this] {
        turnTheDay();
        watchForTheNextDay();
    });
}

void PurchaseSalesController::turnTheDay()
{
    // Before the first load there is nothing to turn; a load under way works the day out itself.
    if (m_isLoading || !m_todayStatistics || Ports::clock().now().date() == m_statisticsDay)
        return;
    m_todayStatistics = calculateTodayStatistics();
    emit todayStatisticsChanged();
    m_monthStatistics = calculateMonthStatistics();
    emit monthStatisticsChanged();
    m_statisticsDay = Ports::clock().now().date();
}

const TradeFigures &PurchaseSalesController::figures()
{
    if (!m_figures)
        m_figures = TradeFigures::read(m_database);
    return *m_figures;
}

namespace {

// Puts the document read again after a write where a full load would list it (newest date first,
// then highest id), or takes it out when it is no longer active; appends the steps to `steps`.
template <class Document>
void place(NewestFirstList<Document> &list, qint64 id, const std::optional<Document> &row,
           QList<RowStep> &steps)
{
    const bool keep = row && row->status == QLatin1String("active");
    list.place(id, keep ? row : std::nullopt, steps);
}

// Places the documents `ids` names in `list` and tells its observers, or, while a figures walk still
// shares the list (patching it now would copy it whole), keeps them in `waiting` for the walk's end.
template <class Document, class Read, class Patched, class Changed>
void placeOrHold(PurchaseSalesController *controller, NewestFirstList<Document> &list, QSet<qint64> &waiting,
                 const QSet<qint64> &ids, bool walkOut, Read read, Patched patched, Changed changed)
{
    if (walkOut && !list.rows().isDetached()) {
        waiting.unite(ids);
        return;
    }
    if (ids.isEmpty())
        return;
    QList<RowStep> steps;
    for (const qint64 id : ids)
        place(list, id, read(id), steps);
    emit(controller->*patched)(steps);
    emit(controller->*changed)();
}

// Puts the product read after a write where a full load would list it (newest created first, then
// highest id), or takes it out when it is no longer active. A row that keeps its place is replaced
// where it stands: most writes change a product without moving it.
template <class Document, class DateOf>
void splice(QList<Document> &list, qint64 id, const std::optional<Document> &row, DateOf dateOf)
{
    const auto newerFirst = [&](const Document &a, const Document &b) {
        return std::pair(dateOf(a).secs(), a.id) > std::pair(dateOf(b).secs(), b.id);
    };
    const bool keep = row && row->status == QLatin1String("active");
    const auto found =
        std::find_if(list.cbegin(), list.cend(), [id](const Document &d) { return d.id == id; });
    if (found != list.cend()) {
        const qsizetype at = found - list.cbegin();
        const bool inPlace = keep && (at == 0 || newerFirst(list.at(at - 1), *row)) &&
                             (at + 1 == list.size() || newerFirst(*row, list.at(at + 1)));
        if (inPlace) {
            list[at] = *row;
            return;
        }
        list.remove(at);
    }
    if (keep)
        list.insert(std::lower_bound(list.begin(), list.end(), *row, newerFirst), *row);
}

using ReadProducts = std::vector<std::pair<qint64, std::optional<Product>>>;

ReadProducts readProducts(AppDatabase &db, const QSet<qint64> &ids)
{
    ReadProducts read;
    for (const qint64 id : ids)
        read.emplace_back(id, db.getProductById(id));
    return read;
}

// Follows the products read again in the low-stock list as a read of it would list them (active
// products at or below their minimum stock, lowest stock first, then lowest id): only a product
// that changed can come in, go or move, and a large shop has a thousand in the list.
void followLowStock(QList<Product> &lowStock, const ReadProducts &read)
{
    const auto before = [](const Product &a, const Product &b) {
        return std::pair(a.currentStock, a.id) < std::pair(b.currentStock, b.id);
    };
    for (const auto &[id, row] : read) {
        lowStock.removeIf([id](const Product &p) { return p.id == id; });
        if (row && row->status == QLatin1String("active") && row->currentStock <= row->minimumStock)
            lowStock.insert(
                std::lower_bound(lowStock.cbegin(), lowStock.cend(), *row, before) - lowStock.cbegin(), *row);
    }
}

} // namespace

void PurchaseSalesController::refreshAfterWrite(Written what, qint64 id)
{
    reloadReportingFailure([&] {
        if (!m_figures) {
            loadAllData();
            return;
        }
        switch (what) {
        case Written::Sale:
            placeDocuments({}, {id});
            m_figures->rereadSale(m_database, id);
            break;
        case Written::Purchase:
            placeDocuments({id}, {});
            m_figures->rereadPurchase(m_database, id);
            break;
        case Written::Return:
            loadSaleReturns();
            loadPurchaseReturns();
            m_figures->rereadReturn(m_database, id);
            break;
        case Written::Product:
            // A product never bought costs its purchase price, which the form may just have changed.
            m_figures->rereadCost(m_database, id);
            break;
        }
        reloadWrittenProducts();
        updateFigures(Walk::ApartWhenLong, true);
    });
}

void PurchaseSalesController::reloadWrittenProducts()
{
    const std::optional<ChangedRows> rows = std::exchange(m_ownWriteRows, std::nullopt);
    if (!rows || !rows->known(kProductsTable)) {
        loadProducts();
        return;
    }
    // A posting moves the stock of the products on its lines; the list keeps its order (newest
    // created first), and the low-stock list its own (by stock).
    const ReadProducts read = readProducts(m_database, rows->rowsOf(kProductsTable));
    for (const auto &[id, row] : read)
        splice(m_products, id, row, [](const Product &p) { return p.createdAt; });
    emit productsChanged();
    followLowStock(m_lowStockProducts, read);
    emit lowStockProductsChanged();
}

bool PurchaseSalesController::patchWritten(const ChangedRows &rows)
{
    static const QString sales = QStringLiteral("sales");
    static const QString purchases = QStringLiteral("purchases");
    static const QString saleItems = QStringLiteral("sale_items");
    static const QString purchaseItems = QStringLiteral("purchase_items");
    static const QString returns = QStringLiteral("product_returns");
    static const QString returnItems = QStringLiteral("product_return_items");
    if (!m_figures)
        return false;
    for (const QString &table :
         {sales, purchases, saleItems, purchaseItems, returns, returnItems, kProductsTable})
        if (!rows.known(table))
            return false;
    // Lines name their document only in their own row: lines written without their document
    // cannot be placed here.
    const QSet<qint64> saleIds = rows.rowsOf(sales);
    const QSet<qint64> purchaseIds = rows.rowsOf(purchases);
    const QSet<qint64> returnIds = rows.rowsOf(returns);
    const QSet<qint64> productIds = rows.rowsOf(kProductsTable);
    if ((saleIds.isEmpty() && !rows.rowsOf(saleItems).isEmpty()) ||
        (purchaseIds.isEmpty() && !rows.rowsOf(purchaseItems).isEmpty()) ||
        (returnIds.isEmpty() && !rows.rowsOf(returnItems).isEmpty()))
        return false;

    // In the order of a full load: parties, products, documents, returns, then the figures.
    followParties(rows);
    if (!productIds.isEmpty()) {
        const ReadProducts read = readProducts(m_database, productIds);
        for (const auto &[id, row] : read)
            splice(m_products, id, row, [](const Product &p) { return p.createdAt; });
        emit productsChanged();
        followLowStock(m_lowStockProducts, read);
        emit lowStockProductsChanged();
    }
    placeDocuments(purchaseIds, saleIds);
    QSet<qint64> recosted;
    for (const qint64 id : purchaseIds)
        recosted.unite(m_figures->rereadPurchase(m_database, id));
    // A product never bought costs its purchase price, which may just have changed; the products of
    // the purchases above have their costs read already (a purchase moves the stock of each).
    for (const qint64 id : productIds)
        if (!recosted.contains(id))
            m_figures->rereadCost(m_database, id);
    for (const qint64 id : saleIds)
        m_figures->rereadSale(m_database, id);
    if (!returnIds.isEmpty()) {
        loadSaleReturns();
        loadPurchaseReturns();
        for (const qint64 id : returnIds)
            m_figures->rereadReturn(m_database, id);
    }
    if (!productIds.isEmpty() || !saleIds.isEmpty() || !purchaseIds.isEmpty() || !returnIds.isEmpty())
        updateFigures(Walk::ApartWhenLong, true);
    return true;
}

void PurchaseSalesController::followParties(const ChangedRows &rows)
{
    static const QString parties = QStringLiteral("parties");
    // A write of too many parties to name them is read again whole.
    if (!rows.known(parties)) {
        loadCustomers();
        loadSuppliers();
        return;
    }
    const QSet<qint64> ids = rows.rowsOf(parties);
    if (ids.isEmpty())
        return;
    // Every named party is read before a list changes, so that a failed read leaves both whole.
    std::vector<std::pair<qint64, std::optional<Party>>> read;
    read.reserve(size_t(ids.size()));
    for (const qint64 id : ids)
        read.emplace_back(id, m_database.getPartyById(id));
    // Each party is put where a full load of its type lists it and taken out of the other list
    // (a write may have changed its type); only a list that held or takes one is told.
    const auto createdAt = [](const Party &p) { return p.createdAt; };
    bool customersMoved = false;
    bool suppliersMoved = false;
    for (const auto &[id, row] : read) {
        const auto listed = [id](const QList<Party> &list) {
            return std::any_of(list.cbegin(), list.cend(), [id](const Party &p) { return p.id == id; });
        };
        const auto ofType = [&row](const QString &type) {
            return row && row->type == type ? row : std::optional<Party>();
        };
        const std::optional<Party> customer = ofType(QStringLiteral("customer"));
        const std::optional<Party> supplier = ofType(QStringLiteral("supplier"));
        if (customer || listed(m_customers)) {
            splice(m_customers, id, customer, createdAt);
            customersMoved = true;
        }
        if (supplier || listed(m_suppliers)) {
            splice(m_suppliers, id, supplier, createdAt);
            suppliersMoved = true;
        }
    }
    if (customersMoved)
        emit customersChanged();
    if (suppliersMoved)
        emit suppliersChanged();
}

void PurchaseSalesController::placeDocuments(const QSet<qint64> &purchaseIds, const QSet<qint64> &saleIds)
{
    // A list no walk shares any more (its worker has let go) is patched at once.
    const bool walkOut = m_walksOut > 0;
    placeOrHold(
        this, m_purchases, m_waitingPurchases, purchaseIds, walkOut,
        [this](qint64 id) { return m_database.getPurchaseById(id); },
        &PurchaseSalesController::purchasesPatched, &PurchaseSalesController::purchasesChanged);
    placeOrHold(
        this, m_sales, m_waitingSales, saleIds, walkOut,
        [this](qint64 id) { return m_database.getSaleById(id); }, &PurchaseSalesController::salesPatched,
        &PurchaseSalesController::salesChanged);
}

bool PurchaseSalesController::documentsWait() const
{
    return !m_waitingPurchases.isEmpty() || !m_waitingSales.isEmpty();
}

void PurchaseSalesController::reloadReportingFailure(const std::function<void()> &reload)
{
    // The write is committed whatever happens here; a failed reload gets a notice of its own.
    try {
        reload();
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to refresh: "), e);
    }
}

// ---- parties and products ----------------------------------------------------------------------------

bool PurchaseSalesController::addParty(const PartyFields &fields)
{
    const bool customer = fields.type == QLatin1String("customer");
    try {
        if (const std::optional<QString> problem = TradeFieldChecks::partyProblem(fields))
            throw TradeError(*problem);
        const OwnWrite own(m_ownWrites);
        PartiesCompanion row{.name = fields.name, .type = fields.type, .createdAt = now()};
        if (fields.phoneNumber)
            row.phoneNumber = fields.phoneNumber;
        if (fields.email)
            row.email = fields.email;
        if (fields.address)
            row.address = fields.address;
        if (fields.imageUrl)
            row.imageUrl = fields.imageUrl;
        m_database.addPartyWithSync(row);
    } catch (const std::exception &e) {
        AppSnackBar::error(QStringLiteral("Failed to add %1: %2")
                               .arg(partyKindText(fields.type), QString::fromUtf8(e.what())));
        return false;
    }
    reloadReportingFailure([&] { customer ? loadCustomers() : loadSuppliers(); });
    AppSnackBar::success((customer ? QStringLiteral("Customer") : QStringLiteral("Supplier")) +
                         QStringLiteral(" added successfully"));
    return true;
}

bool PurchaseSalesController::updateParty(qint64 id, const PartyFields &fields)
{
    const bool customer = fields.type == QLatin1String("customer");
    try {
        if (const std::optional<QString> problem = TradeFieldChecks::partyProblem(fields))
            throw TradeError(*problem);
        const OwnWrite own(m_ownWrites);
        const auto stored = m_database.getPartyById(id);
        if (!stored) {
            // Removed for good while its form was open: the form stays, and says why.
            AppSnackBar::error(customer ? QStringLiteral("Customer not found")
                                        : QStringLiteral("Supplier not found"));
            return false;
        }
        Party changed = *stored;
        changed.name = fields.name;
        changed.type = fields.type;
        changed.address = fields.address;
        changed.email = fields.email;
        changed.imageUrl = fields.imageUrl;
        changed.phoneNumber = fields.phoneNumber;
        m_database.updatePartyWithSync(changed);
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to update: "), e);
        return false;
    }
    reloadReportingFailure([&] { customer ? loadCustomers() : loadSuppliers(); });
    AppSnackBar::success((customer ? QStringLiteral("Customer") : QStringLiteral("Supplier")) +
                         QStringLiteral(" updated successfully"));
    return true;
}

void PurchaseSalesController::deleteParty(qint64 id, const QString &type)
{
    try {
        const OwnWrite own(m_ownWrites);
        m_database.softDeleteParty(id);
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to delete: "), e);
        return;
    }
    reloadReportingFailure([&] { type == QLatin1String("customer") ? loadCustomers() : loadSuppliers(); });
    AppSnackBar::success(QStringLiteral("Deleted successfully"));
}

bool PurchaseSalesController::addProduct(const ProductFields &fields)
{
    qint64 id = 0;
    try {
        if (const std::optional<QString> problem = TradeFieldChecks::productProblem(fields))
            throw TradeError(*problem);
        const OwnWrite own(m_ownWrites);
        ProductsCompanion row{.name = fields.name,
                              .sellingPrice = fields.sellingPrice,
                              .purchasePrice = fields.purchasePrice,
                              .currentStock = 0.0,
                              .minimumStock = fields.minimumStock,
                              .unit = fields.unit,
                              .createdAt = now()};
        if (fields.sku)
            row.sku = fields.sku;
        if (fields.imageUrl)
            row.imageUrl = fields.imageUrl;
        id = m_database.addProduct(row);
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to add product: "), e);
        return false;
    }
    refreshAfterWrite(Written::Product, id);
    AppSnackBar::success(QStringLiteral("Product added successfully"));
    return true;
}

bool PurchaseSalesController::updateProduct(qint64 id, const ProductFields &fields)
{
    try {
        if (const std::optional<QString> problem = TradeFieldChecks::productProblem(fields))
            throw TradeError(*problem);
        const OwnWrite own(m_ownWrites);
        const bool written = m_database.transaction([&] {
            // Read and written in one transaction, so the stock written back is the stock on file.
            const auto stored = m_database.getProductById(id);
            if (!stored)
                return false;
            Product changed = *stored;
            changed.name = fields.name;
            changed.unit = fields.unit;
            changed.minimumStock = fields.minimumStock;
            changed.purchasePrice = fields.purchasePrice;
            changed.sellingPrice = fields.sellingPrice;
            changed.sku = fields.sku;
            changed.imageUrl = fields.imageUrl;
            m_database.updateProduct(changed);
            return true;
        });
        if (!written) {
            // Removed for good while its form was open: the form stays, and says why.
            AppSnackBar::error(QStringLiteral("Product not found"));
            return false;
        }
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to update product: "), e);
        return false;
    }
    refreshAfterWrite(Written::Product, id);
    AppSnackBar::success(QStringLiteral("Product updated successfully"));
    return true;
}

void PurchaseSalesController::deleteProduct(qint64 id)
{
    try {
        const OwnWrite own(m_ownWrites);
        m_database.softDeleteProduct(id);
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to delete product: "), e);
        return;
    }
    // Its stock leaves the shop's total with it.
    refreshAfterWrite(Written::Product, id);
    AppSnackBar::success(QStringLiteral("Product deleted successfully"));
}

std::optional<SaleWithDetails> PurchaseSalesController::getSaleDetails(qint64 id)
{
    return detailsOrNotice("sale", [&] { return m_database.getSaleWithDetails(id); });
}

std::optional<PurchaseWithDetails> PurchaseSalesController::getPurchaseDetails(qint64 id)
{
    return detailsOrNotice("purchase", [&] { return m_database.getPurchaseWithDetails(id); });
}

std::optional<ProductReturnWithDetails> PurchaseSalesController::getReturnDetails(qint64 id)
{
    return detailsOrNotice("return", [&] { return m_database.getProductReturnWithDetails(id); });
}

// ---- what the entry forms read -------------------------------------------------------------------------

std::optional<double> PurchaseSalesController::defaultVatRate() const
{
    if (const auto settings = m_database.getInvoiceSettings())
        return settings->defaultVatRate;
    return std::nullopt;
}

QString PurchaseSalesController::nextNumber(DocumentKind kind) const
{
    return kind == DocumentKind::Sale ? m_database.getNextSaleInvoiceNumber()
                                      : m_database.getNextPurchaseInvoiceNumber();
}

QString PurchaseSalesController::drawNumber(DocumentKind kind)
{
    return kind == DocumentKind::Sale ? m_database.generateAndIncrementSaleInvoiceNumber()
                                      : m_database.generateAndIncrementPurchaseInvoiceNumber();
}

QString PurchaseSalesController::nextReturnNumber() const
{
    return m_database.getNextReturnInvoiceNumber();
}

QString PurchaseSalesController::drawReturnNumber()
{
    return m_database.generateAndIncrementReturnInvoiceNumber();
}

std::optional<Wallet> PurchaseSalesController::defaultWallet() const
{
    return m_database.getDefaultWallet();
}

std::optional<Wallet> PurchaseSalesController::wallet(qint64 id) const
{
    return m_database.getWalletById(id);
}

std::optional<qint64> PurchaseSalesController::personOfParty(qint64 partyId) const
{
    if (const auto person = m_database.getPersonByPartyId(partyId))
        return person->id;
    return std::nullopt;
}

std::optional<qint64> PurchaseSalesController::duePersonOf(DocumentKind kind, qint64 documentId) const
{
    const DocumentMirrors own = EntryOwners::mirrorsOf(
        m_database, kind == DocumentKind::Sale ? OwningDocument::Kind::Sale : OwningDocument::Kind::Purchase,
        documentId);
    if (!own.ledgerEntryId)
        return std::nullopt;
    if (const auto entry = m_database.getLedgerTransactionById(*own.ledgerEntryId))
        return entry->personId;
    return std::nullopt;
}

// ---- sales and purchases -----------------------------------------------------------------------------

std::optional<qint64> PurchaseSalesController::createDocument(DocumentKind kind, const DocumentInput &input,
                                                              const char *operation)
{
    qInfo().noquote() << QStringLiteral("%1 called. Invoice: %2, WalletID: %3, LedgerPersonId: %4")
                             .arg(QLatin1String(operation), input.invoiceNumber, idText(input.walletId),
                                  idText(input.ledgerPersonId));
    qint64 id = 0;
    try {
        checkDate(input.date);
        const OwnWrite own(m_ownWrites);
        id = TradeWriter::createDocument(kind, input);
    } catch (const std::exception &e) {
        qInfo().noquote() << QLatin1String(operation) + QStringLiteral(" ERROR: ") +
                                 QString::fromUtf8(e.what());
        AppSnackBar::error(QStringLiteral("Failed to create %1: %2")
                               .arg(QLatin1String(lower(kind)), QString::fromUtf8(e.what())));
        return std::nullopt;
    }
    refreshAfterWrite(written(kind), id);
    AppSnackBar::success(capitalised(kind) + QStringLiteral(" created successfully"));
    return id;
}

bool PurchaseSalesController::updateDocument(DocumentKind kind, qint64 id, const DocumentInput &input)
{
    try {
        checkDate(input.date);
        const OwnWrite own(m_ownWrites);
        TradeWriter::updateDocument(kind, id, input);
    } catch (const TradeNotFound &e) {
        AppSnackBar::error(QString::fromUtf8(e.what()));
        return false;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("update%1 ERROR: ").arg(capitalised(kind)) +
                                 QString::fromUtf8(e.what());
        AppSnackBar::error(QStringLiteral("Failed to update %1: %2")
                               .arg(QLatin1String(lower(kind)), QString::fromUtf8(e.what())));
        return false;
    }
    refreshAfterWrite(written(kind), id);
    AppSnackBar::success(capitalised(kind) + QStringLiteral(" updated successfully"));
    return true;
}

void PurchaseSalesController::deleteDocument(DocumentKind kind, qint64 id)
{
    try {
        const OwnWrite own(m_ownWrites);
        if (!TradeWriter::deleteDocument(kind, id))
            return;
    } catch (const std::exception &e) {
        AppSnackBar::error(QStringLiteral("Failed to delete %1: %2")
                               .arg(QLatin1String(lower(kind)), QString::fromUtf8(e.what())));
        return;
    }
    refreshAfterWrite(written(kind), id);
    AppSnackBar::success(capitalised(kind) + QStringLiteral(" deleted successfully"));
}

std::optional<qint64> PurchaseSalesController::createSale(const DocumentInput &sale)
{
    const std::optional<qint64> id = postSale(sale);
    if (id)
        generateSaleInvoice(*id);
    return id;
}

std::optional<qint64> PurchaseSalesController::postSale(const DocumentInput &sale)
{
    return createDocument(DocumentKind::Sale, sale, "createSale");
}

bool PurchaseSalesController::updateSale(qint64 saleId, const DocumentInput &sale)
{
    return updateDocument(DocumentKind::Sale, saleId, sale);
}

void PurchaseSalesController::deleteSale(qint64 id)
{
    deleteDocument(DocumentKind::Sale, id);
}

std::optional<qint64> PurchaseSalesController::createPurchase(const DocumentInput &purchase)
{
    return createDocument(DocumentKind::Purchase, purchase, "createPurchase");
}

bool PurchaseSalesController::updatePurchase(qint64 purchaseId, const DocumentInput &purchase)
{
    return updateDocument(DocumentKind::Purchase, purchaseId, purchase);
}

void PurchaseSalesController::deletePurchase(qint64 id)
{
    deleteDocument(DocumentKind::Purchase, id);
}

void PurchaseSalesController::checkSale(std::optional<qint64> saleId, const DocumentInput &sale) const
{
    TradeWriter::checkPosting(DocumentKind::Sale, saleId, sale);
}

void PurchaseSalesController::checkPurchase(std::optional<qint64> purchaseId,
                                            const DocumentInput &purchase) const
{
    TradeWriter::checkPosting(DocumentKind::Purchase, purchaseId, purchase);
}

void PurchaseSalesController::generateSaleInvoice(qint64 saleId)
{
    try {
        const auto sale = m_database.getSaleById(saleId);
        if (!sale) {
            AppSnackBar::error(QStringLiteral("Sale not found"));
            return;
        }
        const QList<SaleItem> items = m_database.getSaleItems(saleId);
        const std::optional<Party> customer =
            sale->customerId ? m_database.getPartyById(*sale->customerId) : std::nullopt;
        // The wallet's name tells how it was paid; the stored payment method is the form's default.
        QString paymentMethod = QStringLiteral("Cash");
        if (sale->walletId)
            if (const auto wallet = m_database.getWalletById(*sale->walletId))
                paymentMethod = wallet->name;

        InvoiceViewData invoice;
        for (const SaleItem &item : items) {
            const auto product = m_database.getProductById(item.productId);
            if (!product)
                continue;
            invoice.products.append(QVariantMap{{QStringLiteral("name"), product->name},
                                                {QStringLiteral("qty"), item.quantity},
                                                {QStringLiteral("unit"), product->unit},
                                                {QStringLiteral("price"), item.unitPrice}});
        }
        invoice.invoiceNumber = sale->invoiceNumber;
        invoice.date = QLocale::c().toString(sale->saleDate.toDateTime(), QStringLiteral("dd MMMM yyyy"));
        invoice.customerName = customer ? customer->name : QStringLiteral("Walk-in Customer");
        invoice.customerPhone = customer ? customer->phoneNumber.value_or(QString()) : QString();
        invoice.customerEmail = customer ? customer->email.value_or(QString()) : QString();
        invoice.customerAddress = customer ? customer->address.value_or(QString()) : QString();
        invoice.paymentMethod = paymentMethod;
        invoice.vatAmount = sale->vatAmount;
        invoice.invoiceType = InvoiceType::Sale;
        invoice.paidAmount = sale->paidAmount;
        invoice.dueAmount = sale->dueAmount;
        invoice.shippingCost = sale->shippingCost;
        invoice.otherCost = sale->otherCost;
        invoice.discountAmount = sale->discountAmount;
        Ports::invoiceOpener().open(invoice);
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to generate invoice: "), e);
    }
}

// ---- returns -----------------------------------------------------------------------------------------

std::optional<qint64> PurchaseSalesController::createReturn(DocumentKind kind, const ReturnInput &input)
{
    const bool sale = kind == DocumentKind::Sale;
    qint64 id = 0;
    try {
        checkDate(input.date);
        const OwnWrite own(m_ownWrites);
        id = TradeWriter::createReturn(kind, input);
    } catch (const std::exception &e) {
        AppSnackBar::error((sale ? QStringLiteral("Failed to create sale return: ")
                                 : QStringLiteral("Failed to create purchase return: ")) +
                           QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    refreshAfterWrite(Written::Return, id);
    AppSnackBar::success(sale ? QStringLiteral("Sale return created successfully")
                              : QStringLiteral("Purchase return created successfully"));
    return id;
}

std::optional<qint64> PurchaseSalesController::createSaleReturn(const ReturnInput &saleReturn)
{
    return createReturn(DocumentKind::Sale, saleReturn);
}

std::optional<qint64> PurchaseSalesController::createPurchaseReturn(const ReturnInput &purchaseReturn)
{
    return createReturn(DocumentKind::Purchase, purchaseReturn);
}

void PurchaseSalesController::deleteReturn(qint64 id)
{
    try {
        const OwnWrite own(m_ownWrites);
        if (!TradeWriter::deleteReturn(id))
            return;
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to delete return: "), e);
        return;
    }
    refreshAfterWrite(Written::Return, id);
    AppSnackBar::success(QStringLiteral("Return deleted successfully"));
}

double PurchaseSalesController::getReturnableQuantity(qint64 productId, const QString &transactionType,
                                                      qint64 transactionId, double originalQuantity)
{
    const DocumentKind kind =
        transactionType == QLatin1String("sale") ? DocumentKind::Sale : DocumentKind::Purchase;
    return std::min(originalQuantity, TradeWriter::returnableQuantity(productId, kind, transactionId));
}

ReturnLimits PurchaseSalesController::getReturnLimits(DocumentKind kind, qint64 documentId)
{
    return ReturnLimits::read(m_database, kind, documentId);
}

// ---- figures -----------------------------------------------------------------------------------------

double PurchaseSalesController::getActualPurchaseCost(qint64 productId)
{
    // Read afresh: one product's lines are few, and a caller may ask between loads.
    return TradeFigures::actualPurchaseCost(m_database, productId);
}

double PurchaseSalesController::calculateTotalProfit()
{
    return figures().profit(lists());
}

void PurchaseSalesController::calculateTotalLoss()
{
    QStringList problems;
    m_totalLoss = orNothing(problems, kLossProblem, [this] { return figures().loss(m_sales.rows()); });
    logProblems(problems);
    emit totalLossChanged();
}

TodayStatistics PurchaseSalesController::calculateTodayStatistics()
{
    QStringList problems;
    TodayStatistics today =
        orNothing(problems, kTodayProblem, [this] { return figures().today(lists(), Ports::clock().now()); });
    logProblems(problems);
    return today;
}

MonthStatistics PurchaseSalesController::calculateMonthStatistics()
{
    QStringList problems;
    MonthStatistics month =
        orNothing(problems, kMonthProblem, [this] { return figures().month(lists(), Ports::clock().now()); });
    logProblems(problems);
    return month;
}
