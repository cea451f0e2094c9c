#pragma once

#include "core/controller.h"
#include "core/newest_first_list.h"
#include "db/book_changes.h"
#include "db/records.h"
#include "db/trade_results.h"
#include "trade/return_limits.h"
#include "trade/trade_figures.h"
#include "trade/trade_writer.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppDatabase;

// The party form's fields; null optional texts clear their column on update.
struct PartyFields
{
    std::optional<QString> address{};
    std::optional<QString> email{};
    std::optional<QString> imageUrl{};
    QString name{};
    std::optional<QString> phoneNumber{};
    // "customer" or "supplier"
    QString type{};
};

// The product form's fields. Stock is not among them: only postings, returns, restores and imports
// move stock, so a form that was open while a sale was posted cannot write an old stock back.
struct ProductFields
{
    std::optional<QString> imageUrl{};
    QString name{};
    std::optional<QString> sku{};
    QString unit{};
    double minimumStock = 0.0;
    double purchasePrice = 0.0;
    double sellingPrice = 0.0;
};

// The one controller of buying, selling and stock: every list and figure the trade screens show, and
// every write of the subsystem.
//
// Observable state: each accessor below has a change signal of the same name + "Changed"; a load
// replaces a whole list at once and then emits its signal. Lists hold active rows only:
//   customers, suppliers        active parties of that type, newest created first
//   products                    active products, newest created first
//   lowStockProducts            active products at or below their minimum stock, lowest stock first
//   purchases, sales            active documents, newest date first
//   saleReturns, purchaseReturns active returns, newest return date first
//   stockSummary, purchaseSalesSummary, todayStatistics, monthStatistics   null until the first load
//   totalProfit, totalLoss      all-time figures
//   isLoading                   true while loadAllData runs (cleared on every exit)
//   selectedPeriod              the dashboard's "today", "month" or "total"; the dashboard writes it
//
// Operations run synchronously on the UI thread. Writes go through TradeWriter, one transaction per
// operation; each catches every failure and reports it as "Failed to <operation>: <error>". A write
// that committed is reported as done even when the reload after it fails; that failure gets its own
// notice. After a change the lists follow at once; the summaries, today, month, profit and loss,
// which walk every document, follow on a worker thread once the lists are long (their signals come
// after the change's own, in the same order as ever; a walk that a later change overtook shows
// nothing).
class PurchaseSalesController : public Controller
{
    Q_OBJECT

public:
    explicit PurchaseSalesController(QObject *parent = nullptr);

    // Starts loadAllData; a failure of that first load becomes an error notice.
    void onInit() override;

    const QList<Party> &customers() const { return m_customers; }
    const QList<Party> &suppliers() const { return m_suppliers; }
    const QList<Product> &products() const { return m_products; }
    const QList<Product> &lowStockProducts() const { return m_lowStockProducts; }
    const QList<Purchase> &purchases() const { return m_purchases.rows(); }
    const QList<Sale> &sales() const { return m_sales.rows(); }
    double totalProfit() const { return m_totalProfit; }
    double totalLoss() const { return m_totalLoss; }
    const QList<ProductReturn> &saleReturns() const { return m_saleReturns; }
    const QList<ProductReturn> &purchaseReturns() const { return m_purchaseReturns; }
    const std::optional<StockSummary> &stockSummary() const { return m_stockSummary; }
    const std::optional<PurchaseSalesSummary> &purchaseSalesSummary() const { return m_purchaseSalesSummary; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<TodayStatistics> &todayStatistics() const { return m_todayStatistics; }
    const QString &selectedPeriod() const { return m_selectedPeriod; }
    void setSelectedPeriod(const QString &period);
    const std::optional<MonthStatistics> &monthStatistics() const { return m_monthStatistics; }

    // ---- loads (throw on failure; loadAllData clears isLoading first) ---------------------------------
    // Every list, then the summaries and figures from one read of all lines, then the loss.
    void loadAllData();
    // loadAllData() after a bulk rewrite, every list and figure read on a worker thread while the
    // event loop turns; the same lists, figures and signals in the same order, and the same failure
    // (thrown) when the book cannot be read.
    QCoro::Task<> reloadAllData();
    void loadCustomers();
    void loadSuppliers();
    void loadProducts();
    void loadPurchases();
    void loadSales();
    void loadSaleReturns();
    void loadPurchaseReturns();
    void loadSummaries();

    // ---- parties and products ------------------------------------------------------------------------
    // The party and its mirror person in the ledger are written together.
    bool addParty(const PartyFields &fields);
    // False with "Customer not found" (or "Supplier not found") when no party has the id.
    bool updateParty(qint64 id, const PartyFields &fields);
    void deleteParty(qint64 id, const QString &type);
    // A new product starts with stock 0.
    bool addProduct(const ProductFields &fields);
    // Keeps the stored stock; false with "Product not found" when no product has the id.
    bool updateProduct(qint64 id, const ProductFields &fields);
    void deleteProduct(qint64 id);

    // Rows of any status; null after an error notice when there is none.
    std::optional<SaleWithDetails> getSaleDetails(qint64 id);
    std::optional<PurchaseWithDetails> getPurchaseDetails(qint64 id);
    std::optional<ProductReturnWithDetails> getReturnDetails(qint64 id);

    // ---- sales and purchases ---------------------------------------------------------------------------
    // Posts the sale and opens its invoice; answers the new id, or null after an error notice.
    std::optional<qint64> createSale(const DocumentInput &sale);
    // Posts the sale without opening its invoice: the entry form opens it once it has closed.
    std::optional<qint64> postSale(const DocumentInput &sale);
    // Refuses a missing or deleted sale ("Sale not found") and an edit that lowers a product's lines
    // below what returns already took back.
    bool updateSale(qint64 saleId, const DocumentInput &sale);
    // A missing or deleted sale is ignored; one with active returns is refused.
    void deleteSale(qint64 id);
    // Opens the invoice view of the sale through the invoice opener port.
    void generateSaleInvoice(qint64 saleId);
    std::optional<qint64> createPurchase(const DocumentInput &purchase);
    bool updatePurchase(qint64 purchaseId, const DocumentInput &purchase);
    void deletePurchase(qint64 id);
    // Throws what the posting of the sale or purchase (new without an id, else an edit) would refuse,
    // as TradeWriter::checkPosting, before anything is drawn or written: the entry form asks this
    // before it closes.
    void checkSale(std::optional<qint64> saleId, const DocumentInput &sale) const;
    void checkPurchase(std::optional<qint64> purchaseId, const DocumentInput &purchase) const;

    // ---- what the entry forms read (each throws on a database failure) ------------------------------------
    // The VAT % a new document starts with; none before the invoice settings were first saved.
    std::optional<double> defaultVatRate() const;
    // The number the next sale or purchase would take, and the drawing of it, which advances its
    // series; the same for returns.
    QString nextNumber(DocumentKind kind) const;
    QString drawNumber(DocumentKind kind);
    QString nextReturnNumber() const;
    QString drawReturnNumber();
    std::optional<Wallet> defaultWallet() const;
    // The wallet whatever its status.
    std::optional<Wallet> wallet(qint64 id) const;
    // The ledger person that mirrors the party.
    std::optional<qint64> personOfParty(qint64 partyId) const;
    // The person of the stored document's own due entry in the ledger, if it still has one.
    std::optional<qint64> duePersonOf(DocumentKind kind, qint64 documentId) const;

    // ---- returns -----------------------------------------------------------------------------------------
    std::optional<qint64> createSaleReturn(const ReturnInput &saleReturn);
    std::optional<qint64> createPurchaseReturn(const ReturnInput &purchaseReturn);
    // A missing or deleted return is ignored without a notice.
    void deleteReturn(qint64 id);
    // How much of a document's line can still be returned: at most the line's own quantity, and
    // never more than the document's lines of that product hold beyond what active returns took.
    // So two lines of one product cannot both be returned in full twice over; the return posting
    // checks the sum of its lines per product. Throws on a database failure.
    double getReturnableQuantity(qint64 productId, const QString &transactionType, qint64 transactionId,
                                 double originalQuantity);
    // What a return against the document may still take, per product and per line, with the stock on
    // hand for a purchase. Throws on a database failure.
    ReturnLimits getReturnLimits(DocumentKind kind, qint64 documentId);

    // ---- figures
    // ------------------------------------------------------------------------------------------- Computed
    // from the lists and from the lines read by the last load (read now when there was none).
    double getActualPurchaseCost(qint64 productId);
    double calculateTotalProfit();
    // Stores the loss in totalLoss; 0 after a failure.
    void calculateTotalLoss();
    // Records of zeros after a failure.
    TodayStatistics calculateTodayStatistics();
    MonthStatistics calculateMonthStatistics();

signals:
    void customersChanged();
    void suppliersChanged();
    void productsChanged();
    void lowStockProductsChanged();
    // A change of a few documents: the steps it made to the list, announced just before its
    // purchasesChanged or salesChanged, so that a list can follow them row by row.
    void purchasesPatched(const QList<RowStep> &steps);
    void salesPatched(const QList<RowStep> &steps);
    void purchasesChanged();
    void salesChanged();
    void totalProfitChanged();
    void totalLossChanged();
    void saleReturnsChanged();
    void purchaseReturnsChanged();
    void stockSummaryChanged();
    void purchaseSalesSummaryChanged();
    void isLoadingChanged();
    void todayStatisticsChanged();
    void selectedPeriodChanged();
    void monthStatisticsChanged();

private:
    void setLoading(bool loading);
    // The first load after the window is on screen: reloadAllData, its failure a notice.
    QCoro::Task<> loadAtStart();
    const TradeFigures &figures();
    TradeLists lists() const
    {
        return {m_purchases.rows(), m_sales.rows(), m_saleReturns, m_purchaseReturns};
    }
    // What one of the controller's own writes touched, so that the reload after it reads only that.
    enum class Written
    {
        Sale,
        Purchase,
        Return,
        Product
    };
    // The reload after a committed write: the written document's row and lines (or the written
    // product's cost), the products, the stock and the summaries, and the figures recomputed in
    // memory. The result equals a full reload. A failure gets its own notice and does not undo the
    // report of the write.
    void refreshAfterWrite(Written what, qint64 id);
    static Written written(DocumentKind kind)
    {
        return kind == DocumentKind::Sale ? Written::Sale : Written::Purchase;
    }
    // What a write past the controller (another book, the trash) changed, read again row by row as
    // the hub names it; false, with nothing read, when it names rows it cannot place (too many, or
    // lines without their document), for a full load instead.
    bool patchWritten(const ChangedRows &rows);
    // The parties `rows` names, read again and put where a full load lists them (or taken out); both
    // lists read again whole when the write named too many.
    void followParties(const ChangedRows &rows);
    // The products the last own write named, read again in place; all of them when it named none.
    void reloadWrittenProducts();
    // Puts the documents read again by id where a full load lists them, and tells the screens; while
    // a walk on a worker still shares a list, that list's documents wait for the walk to end (placed
    // now, they would copy every row of it first).
    void placeDocuments(const QSet<qint64> &purchaseIds, const QSet<qint64> &saleIds);
    bool documentsWait() const;
    // What the walk over every document works out.
    struct WalkedFigures
    {
        PurchaseSalesSummary summary;
        TodayStatistics today;
        MonthStatistics month;
        double profit = 0.0;
        double loss = 0.0;
        // The local day today and the month were worked out for.
        QDate day;
        // Figures that could not be worked out, for the log.
        QStringList problems;
    };
    // Touches nothing but what it is given, so that it may run on a worker.
    static WalkedFigures walkFigures(const TradeFigures &figures, const TradeLists &lists,
                                     const QDateTime &now);
    // Where the walk runs: a load reads its lists here and walks them here too; after a change the
    // walk over long lists runs on a worker.
    enum class Walk
    {
        Here,
        ApartWhenLong
    };
    // The stock summary, then the summaries, today, month and profit from the lists and the lines read
    // so far, and the loss `withLoss`.
    void updateFigures(Walk where, bool withLoss);
    // Walks a copy of the lists and the figures on a worker, and reads the stock summary there; shows
    // what it found unless a later update overtook it.
    QCoro::Task<> walkApart(quint64 walk, bool withLoss);
    void showFigures(const WalkedFigures &walked, bool withLoss);
    // Today and the month are worked out for one day: a timer wakes at the next midnight (within an
    // hour, so that a clock set forward or a machine back from sleep is caught) and works them out
    // again once the day has turned.
    void watchForTheNextDay();
    void turnTheDay();
    // Runs a reload after a committed write, reporting its failure as "Failed to refresh: ...".
    void reloadReportingFailure(const std::function<void()> &reload);
    // An input whose date is not valid is refused before the writer sees it.
    std::optional<qint64> createDocument(DocumentKind kind, const DocumentInput &input,
                                         const char *operation);
    bool updateDocument(DocumentKind kind, qint64 id, const DocumentInput &input);
    void deleteDocument(DocumentKind kind, qint64 id);
    std::optional<qint64> createReturn(DocumentKind kind, const ReturnInput &input);

    AppDatabase &m_database;
    QList<Party> m_customers;
    QList<Party> m_suppliers;
    QList<Product> m_products;
    QList<Product> m_lowStockProducts;
    static qint64 purchaseSecs(const Purchase &purchase) { return purchase.purchaseDate.secs(); }
    static qint64 saleSecs(const Sale &sale) { return sale.saleDate.secs(); }
    NewestFirstList<Purchase> m_purchases{purchaseSecs};
    NewestFirstList<Sale> m_sales{saleSecs};
    double m_totalProfit = 0.0;
    double m_totalLoss = 0.0;
    QList<ProductReturn> m_saleReturns;
    QList<ProductReturn> m_purchaseReturns;
    std::optional<StockSummary> m_stockSummary;
    std::optional<PurchaseSalesSummary> m_purchaseSalesSummary;
    bool m_isLoading = false;
    // Above zero while one of the controller's own writes runs.
    int m_ownWrites = 0;
    // The rows the last own write named, kept for the refresh after it; none when it announced nothing.
    std::optional<ChangedRows> m_ownWriteRows;
    std::optional<TodayStatistics> m_todayStatistics;
    QString m_selectedPeriod = QStringLiteral("today");
    std::optional<MonthStatistics> m_monthStatistics;
    // The local day today and month statistics were worked out for.
    QDate m_statisticsDay;
    // The bulk read of lines and costs behind the figures, made once per load.
    std::optional<TradeFigures> m_figures;
    // Counts the updates of the figures: a walk on a worker shows what it found only when no later
    // update began meanwhile.
    quint64 m_walks = 0;
    // The walks on workers not yet back, and the documents written meanwhile whose lists they share.
    int m_walksOut = 0;
    QSet<qint64> m_waitingPurchases;
    QSet<qint64> m_waitingSales;
};
