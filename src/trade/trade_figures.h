#pragma once

#include "db/records.h"
#include "db/trade_lines.h"
#include "db/trade_results.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <array>
#include <optional>
#include <vector>

class AppDatabase;

// A local-time window of whole seconds; a document belongs to it when its date is at or after the
// first second and at or before the last.
struct TimeWindow
{
    qint64 first = 0;
    qint64 last = 0;

    bool contains(const Timestamp &t) const { return t.secs() >= first && t.secs() <= last; }

    // Today 00:00:00 to 23:59:59 of the local day of `now`.
    static TimeWindow dayOf(const QDateTime &now);
    // The 1st 00:00:00 to the last day 23:59:59 of the local month of `now`.
    static TimeWindow monthOf(const QDateTime &now);
};

// The documents the figures are made of: the controller's lists of active rows, the sales and the
// purchases newest date first (a day or a month is then one stretch of each list).
struct TradeLists
{
    const QList<Purchase> &purchases;
    const QList<Sale> &sales;
    const QList<ProductReturn> &saleReturns;
    const QList<ProductReturn> &purchaseReturns;
};

// Cost, profit, loss and quantity figures of buying and selling.
//
// The figures are defined line by line: each sale or return line's margin is (unit price − the
// product's average purchase cost) × quantity, where the cost is the quantity-weighted average unit
// price over the product's lines in active purchases, newest line first, net of each line's share of
// its purchase's discount. Reading that line by line costs several queries per line; this class reads
// every purchase, sale and return line once and keeps each product's cost, summing in the same order
// as the line-by-line definition, so the results are the same to the last bit.
class TradeFigures
{
public:
    // One read of every line and every product's purchase price.
    static TradeFigures read(AppDatabase &db);

    // The product's average purchase cost, read line by line: its purchase price when it was never
    // bought, 0 when it does not exist or was bought only in deleted purchases.
    static double actualPurchaseCost(AppDatabase &db, qint64 productId);

    // The same from the bulk read.
    double cost(qint64 productId) const;

    // Profit: each sale's line margins minus its discount, less the margins of the sale-return lines,
    // plus the refunds of purchase returns. Shipping, other cost and VAT do not enter it. With a
    // window, only documents dated inside it count.
    double profit(const TradeLists &lists, const std::optional<TimeWindow> &window = std::nullopt) const;
    // Loss: the magnitudes of the negative line margins of the sales; discounts and returns do not
    // enter it.
    double loss(const QList<Sale> &sales, const std::optional<TimeWindow> &window = std::nullopt) const;

    // Quantities as whole numbers: each line's quantity truncated toward zero, then added. Throw
    // std::range_error for a quantity that is not finite or beyond the integer range.
    qint64 soldQuantity(const QList<Sale> &sales,
                        const std::optional<TimeWindow> &window = std::nullopt) const;
    qint64 purchasedQuantity(const QList<Purchase> &purchases,
                             const std::optional<TimeWindow> &window = std::nullopt) const;
    qint64 returnedQuantity(const QList<ProductReturn> &returns,
                            const std::optional<TimeWindow> &window = std::nullopt) const;

    // The totals, dues and VAT of the listed purchases and sales, added in list order.
    static PurchaseSalesSummary summary(const TradeLists &lists);

    // The all-time figures above in one walk over the documents and their lines: each is summed in
    // the order of its own walk, so they are the same to the last bit, but a posting in a large shop
    // no longer walks every line four times while the window waits.
    struct Totals
    {
        PurchaseSalesSummary summary;
        double profit = 0.0;
        double loss = 0.0;
        // Null when a line's quantity cannot be made whole.
        std::optional<qint64> sold, purchased, saleReturned, purchaseReturned;
    };
    Totals totals(const TradeLists &lists) const;

    // The day and month records; throw on a quantity that cannot be made whole.
    TodayStatistics today(const TradeLists &lists, const QDateTime &now) const;
    // The same with the all-time quantities taken from `totals`, which were summed over `lists`.
    TodayStatistics today(const TradeLists &lists, const QDateTime &now, const Totals &totals) const;
    MonthStatistics month(const TradeLists &lists, const QDateTime &now) const;

    using Line = LineFigures;

    // The lines of one document, in the order the query layer lists them (oldest first).
    struct Range
    {
        const Line *first = nullptr;
        const Line *last = nullptr;
        const Line *begin() const { return first; }
        const Line *end() const { return last; }
    };
    Range saleLines(qint64 saleId) const { return range(m_saleLines, m_saleIndex, m_saleOverlay, saleId); }
    Range purchaseLines(qint64 purchaseId) const
    {
        return range(m_purchaseLines, m_purchaseIndex, m_purchaseOverlay, purchaseId);
    }
    Range returnLines(qint64 returnId) const
    {
        return range(m_returnLines, m_returnIndex, m_returnOverlay, returnId);
    }

    // After a posting, the lines of the documents it wrote are read again and the costs of the products
    // its purchase lines name are computed again (line by line, so the figures stay those of a full
    // read); everything else is kept.
    void rereadSale(AppDatabase &db, qint64 saleId);
    void rereadReturn(AppDatabase &db, qint64 returnId);
    // Also recomputes the cost of every product on the purchase's old or new lines, and answers
    // those products.
    QSet<qint64> rereadPurchase(AppDatabase &db, qint64 purchaseId);
    // The product's cost again, after its purchase price changed.
    void rereadCost(AppDatabase &db, qint64 productId);

    // Lists the sales of each product now: the first posting that moves a cost lists them otherwise,
    // which over a large shop is tens of milliseconds of a worker's time better spent at the load.
    void listSalesOfProducts();

    // A bulk-read line with what orders it.
    using BulkLine = DocumentLine;

private:
    // The figures a day and a month share, over the documents dated inside `window`.
    template <class Statistics> Statistics period(const TradeLists &lists, const TimeWindow &window) const;

    // Where each document's lines lie in the bulk vector: [first, last) by document id.
    class DocumentIndex
    {
    public:
        // `raw` is sorted by document; its lines are appended to `lines` in that order.
        void build(const std::vector<BulkLine> &raw, std::vector<Line> &lines);
        // [0, 0) for a document without lines.
        std::pair<qsizetype, qsizetype> find(qint64 id) const;
        // Calls `visit(id, first, last)` for each document with lines.
        template <class Visit> void forEach(Visit visit) const
        {
            for (const Entry &e : m_entries)
                visit(e.id, e.first, e.last);
        }

    private:
        struct Entry
        {
            qint64 id = 0;
            qsizetype first = 0;
            qsizetype last = 0;
        };
        std::vector<Entry> m_entries;
        qint64 m_first = 0;
        std::vector<qsizetype> m_dense;
    };
    using Index = DocumentIndex;
    // Lines read again after the bulk read; they stand in for the bulk lines of their document.
    // Every figure asks each document whether it has some, so the answer "no" is a bit by id.
    class Overlay
    {
    public:
        const std::vector<Line> *find(qint64 id) const
        {
            if (m_lines.isEmpty())
                return nullptr;
            if (id >= 0 && id < kMarkedIds && (id >= qint64(m_marked.size()) || !m_marked[std::size_t(id)]))
                return nullptr;
            const auto found = m_lines.constFind(id);
            return found == m_lines.cend() ? nullptr : &*found;
        }
        std::vector<Line> &operator[](qint64 id)
        {
            if (id >= 0 && id < kMarkedIds) {
                if (id >= qint64(m_marked.size()))
                    m_marked.resize(std::size_t(id) + 1 + m_marked.size() / 2);
                m_marked[std::size_t(id)] = true;
            }
            return m_lines[id];
        }
        // Calls `visit(id, lines)` for each document read again.
        template <class Visit> void forEach(Visit visit) const
        {
            for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
                visit(it.key(), it.value());
        }

    private:
        // Beyond this the ids are too sparse for a bit each.
        static constexpr qint64 kMarkedIds = qint64(1) << 24;
        QHash<qint64, std::vector<Line>> m_lines;
        std::vector<bool> m_marked;
    };
    // Each product's cost: products are few and their ids small, so a table by id answers the
    // lookup made for every line of every figure.
    class Costs
    {
    public:
        const double *find(qint64 id) const
        {
            if (id >= 0 && id < qint64(m_known.size()))
                return m_known[std::size_t(id)] ? &m_dense[std::size_t(id)] : nullptr;
            const auto found = m_sparse.constFind(id);
            return found == m_sparse.cend() ? nullptr : &*found;
        }
        bool contains(qint64 id) const { return find(id) != nullptr; }
        double value(qint64 id) const
        {
            const double *found = find(id);
            return found ? *found : 0.0;
        }
        void insert(qint64 id, double cost)
        {
            if (id >= 0 && id < kDenseIds) {
                if (id >= qint64(m_known.size())) {
                    m_known.resize(std::size_t(id) + 1, 0);
                    m_dense.resize(std::size_t(id) + 1, 0.0);
                }
                m_known[std::size_t(id)] = 1;
                m_dense[std::size_t(id)] = cost;
                return;
            }
            m_sparse.insert(id, cost);
        }

    private:
        static constexpr qint64 kDenseIds = qint64(1) << 20;
        std::vector<double> m_dense;
        std::vector<char> m_known;
        QHash<qint64, double> m_sparse;
    };
    static Range range(const std::vector<Line> &lines, const Index &index, const Overlay &overlay, qint64 id);
    double margin(const Line &line) const
    {
        return (line.unitPrice - m_costs.value(line.productId)) * line.quantity;
    }
    static void addWhole(qint64 &sum, const Range &lines);

    // What one sale adds to the all-time figures, kept between walks: a posting changes one sale,
    // so the walk after it reads the lines of that sale alone. Each part is summed as its own walk
    // sums it, so adding the parts sale by sale gives the same figures to the last bit.
    struct SaleFacts
    {
        // The line margins, added in line order.
        double margins = 0.0;
        // The negative margins in line order, as the loss adds them one by one; a sale with more of
        // them than are kept here has its lines read by the walk. (Reading every sale's lines again
        // for the loss was most of the walk's time.)
        static constexpr int kKeptNegatives = 4;
        std::array<double, kKeptNegatives> negative{};
        int negatives = 0;
        // The whole quantities, and whether each could be made whole.
        qint64 sold = 0;
        bool whole = true;
        bool known = false;
    };
    SaleFacts saleFacts(qint64 saleId) const;
    // Each sale's facts by id while the ids are dense enough for a table; a sale beyond it is read
    // line by line on every walk. Forgotten for a sale read again, and for the sales of a product
    // whose cost moves.
    static constexpr qint64 kFactIds = qint64(1) << 24;
    mutable std::vector<SaleFacts> m_saleFacts;
    // Forgets the facts of each sale with a line of the product, whose cost moved.
    void forgetSalesOf(qint64 productId);
    void noteSaleOf(qint64 productId, qint64 saleId);
    // The sales with a line of each product (a sale read again may stay listed under a product it
    // no longer names), made when a cost first moves: a purchase posting moves the cost of its
    // products, and the walk after it reads again the sales of those products alone.
    QHash<qint64, std::vector<qint64>> m_salesOfProduct;
    bool m_salesOfProductMade = false;

    std::vector<Line> m_saleLines, m_purchaseLines, m_returnLines;
    Index m_saleIndex, m_purchaseIndex, m_returnIndex;
    Overlay m_saleOverlay, m_purchaseOverlay, m_returnOverlay;
    Costs m_costs;
};
