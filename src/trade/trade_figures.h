#pragma once

#include "db/records.h"
#include "db/trade_lines.h"
#include "db/trade_results.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <memory>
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
//
// A copy is cheap and stands apart from the original: the bulk read is shared (it is never changed
// after it), and what a posting reads again is copied. So the figures after a posting can be worked
// out on a worker from a copy while the original takes the next posting.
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
    Range saleLines(qint64 saleId) const
    {
        return range(m_bulk->saleLines, m_bulk->saleIndex, m_saleOverlay, saleId);
    }
    Range purchaseLines(qint64 purchaseId) const
    {
        return range(m_bulk->purchaseLines, m_bulk->purchaseIndex, m_purchaseOverlay, purchaseId);
    }
    Range returnLines(qint64 returnId) const
    {
        return range(m_bulk->returnLines, m_bulk->returnIndex, m_returnOverlay, returnId);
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
        // build() a line at a time: each line in that order, then finish().
        void add(const BulkLine &raw, std::vector<Line> &lines);
        void finish();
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

    // Every line as the bulk read found it.
    struct Bulk
    {
        std::vector<Line> saleLines, purchaseLines, returnLines;
        Index saleIndex, purchaseIndex, returnIndex;
    };
    std::shared_ptr<const Bulk> m_bulk = std::make_shared<const Bulk>();
    Overlay m_saleOverlay, m_purchaseOverlay, m_returnOverlay;
    Costs m_costs;
};
