/*
 * Works out the trade figures: profit, loss, unit counts and money totals over a day, a month or
 * the whole book, and each product's average purchase cost. read loads every sale, return and
 * purchase line once into a shared bulk store, with one DocumentIndex per kind mapping a document
 * id to its stretch of lines. Later, rereadSale, rereadReturn and rereadPurchase replace one
 * document's lines through overlays, which range consults before the bulk. The period methods find
 * their documents with within on lists kept newest first. Whole-unit sums refuse any quantity that
 * no integer can hold.
 */
#include "trade/trade_figures.h"

#include "db/app_database.h"
#include "db/row_status.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace {

// The documents of a list kept newest date first that `window` holds (all without one), found by
// halving: a day or a month is a short stretch at the head of a long list.
template <class Document> struct Span
{
    // The span is half-open: it holds first up to, but not including, last.
    const Document *first = nullptr;
    const Document *last = nullptr;
    const Document *begin() const { return first; }
    const Document *end() const { return last; }
};

template <class Document, class DateOf>
Span<Document> within(const QList<Document> &list, const std::optional<TimeWindow> &window, DateOf dateOf)
{
    const Document *first = list.constData();
    const Document *last = first + list.size();
    if (!window)
        return {first, last};
    // The list is newest first, so documents later than window->last come first, and first lands
    // on the first document at or before that end. With a window of 100..199 and dates 250, 180,
    // 150 and 90, first lands on 180 and last on 90, which leaves 180 and 150.
    first =
        std::partition_point(first, last, [&](const Document &d) { return dateOf(d).secs() > window->last; });
    last = std::partition_point(first, last,
                                [&](const Document &d) { return dateOf(d).secs() >= window->first; });
    return {first, last};
}

Span<Sale> within(const QList<Sale> &sales, const std::optional<TimeWindow> &window)
{
    return within(sales, window, [](const Sale &s) { return s.saleDate; });
}

Span<Purchase> within(const QList<Purchase> &purchases, const std::optional<TimeWindow> &window)
{
    return within(purchases, window, [](const Purchase &p) { return p.purchaseDate; });
}

// Beyond ±2^63 the truncation has no integer to land on.
bool canBeWhole(double quantity)
{
    // 9.2e18 sits just under 2^63 (about 9.223e18), so every accepted value truncates into a
    // qint64.
    return std::isfinite(quantity) && std::abs(quantity) < 9.2e18;
}

void addWholeQuantity(qint64 &sum, double quantity)
{
    if (!canBeWhole(quantity))
        throw std::range_error("quantity is not a finite number");
    // Truncation goes toward zero: 2.7 adds 2 and -2.7 adds -2.
    sum += static_cast<qint64>(quantity);
}

// A running whole sum that becomes null at the first quantity that cannot be made whole.
void addWholeQuantity(std::optional<qint64> &sum, double quantity)
{
    if (!sum)
        return;
    // Once null, the sum stays null. One bad quantity then marks the whole total without aborting
    // the pass that builds it.
    if (!canBeWhole(quantity))
        sum.reset();
    else
        *sum += static_cast<qint64>(quantity);
}

qint64 wholeOrThrow(const std::optional<qint64> &sum)
{
    if (!sum)
        throw std::range_error("quantity is not a finite number");
    return *sum;
}

} // namespace

void TradeFigures::DocumentIndex::build(const std::vector<BulkLine> &raw, std::vector<Line> &lines)
{
    // Lines are appended to `lines`, and each entry points into it by position.
    lines.reserve(raw.size());
    m_entries.clear();
    for (const BulkLine &line : raw)
        add(line, lines);
    finish();
}

// The lines of one document must arrive together, because a new entry starts whenever the document
// changes and each line grows the current range by one. find searches the entries by id, so the
// documents must also come in ascending id order.
void TradeFigures::DocumentIndex::add(const BulkLine &raw, std::vector<Line> &lines)
{
    const auto at = qsizetype(lines.size());
    if (m_entries.empty() || m_entries.back().id != raw.document)
        m_entries.push_back({raw.document, at, at});
    m_entries.back().last = at + 1;
    lines.push_back(raw.line);
}

void TradeFigures::DocumentIndex::finish()
{
    // Document ids are mostly dense: a table by id finds them without a search.
    m_dense.clear();
    m_first = m_entries.empty() ? 0 : m_entries.front().id;
    // Suppose there are 1000 entries with ids from 1 to 3000. The span is 3000, under 1000 × 4 +
    // 1024 = 5024, so the table is built. If the ids reached 100000, the table would stay empty
    // and find would fall back to a binary search.
    const qint64 span = m_entries.empty() ? 0 : m_entries.back().id - m_first + 1;
    if (span > 0 && span <= qint64(m_entries.size()) * 4 + 1024) {
        // Ids that fall between entries and have no lines keep -1, which find treats as absent.
        m_dense.assign(std::size_t(span), -1);
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_dense[std::size_t(m_entries[i].id - m_first)] = qsizetype(i);
    }
}

std::pair<qsizetype, qsizetype> TradeFigures::DocumentIndex::find(qint64 id) const
{
    qsizetype at = -1;
    if (!m_dense.empty()) {
        if (id >= m_first && id - m_first < qint64(m_dense.size()))
            at = m_dense[std::size_t(id - m_first)];
    } else {
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                         [](const Entry &e, qint64 value) { return e.id < value; });
        if (it != m_entries.end() && it->id == id)
            at = it - m_entries.begin();
    }
    // An unknown id gives the empty range {0, 0}.
    if (at < 0)
        return {0, 0};
    return {m_entries[std::size_t(at)].first, m_entries[std::size_t(at)].last};
}

TimeWindow TimeWindow::dayOf(const QDateTime &now)
{
    // The day is taken in local time, and both ends are inclusive seconds, matching the
    // comparisons in within.
    const QDate day = now.toLocalTime().date();
    return {QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch(),
            QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch()};
}

TimeWindow TimeWindow::monthOf(const QDateTime &now)
{
    const QDate day = now.toLocalTime().date();
    const QDate first(day.year(), day.month(), 1);
    // daysInMonth gives the last day, so February of a leap year ends on the 29th.
    const QDate last(day.year(), day.month(), day.daysInMonth());
    return {QDateTime(first, QTime(0, 0, 0)).toSecsSinceEpoch(),
            QDateTime(last, QTime(23, 59, 59)).toSecsSinceEpoch()};
}

// Returns the average net cost per unit over the active cost lines. Each line counts at its value
// less its share of the document's discount, in proportion to its part of the subtotal. A line of
// 10 × 5 = 50 in a subtotal of 200 with a discount of 20 bears 5, so it costs 45. With no lines,
// the product's own purchase price is used (0 when the product is gone); with lines but none
// active, the cost is 0.
double TradeFigures::actualPurchaseCost(AppDatabase &db, qint64 productId)
{
    const std::vector<TradeLines::CostLine> lines = TradeLines::costLines(db, productId);
    if (lines.empty()) {
        const auto product = db.getProductById(productId);
        return product ? product->purchasePrice : 0.0;
    }
    double totalCost = 0.0;
    double totalQuantity = 0.0;
    for (const TradeLines::CostLine &line : lines) {
        if (!line.active)
            continue;
        const double lineValue = line.quantity * line.unitPrice;
        // A zero subtotal gives no share, which also avoids dividing by zero.
        const double share = line.subtotal > 0 ? lineValue / line.subtotal * line.discount : 0.0;
        totalQuantity += line.quantity;
        totalCost += lineValue - share;
    }
    return totalQuantity > 0 ? totalCost / totalQuantity : 0.0;
}

TradeFigures TradeFigures::read(AppDatabase &db)
{
    TradeFigures figures;
    auto bulk = std::make_shared<Bulk>();

    // The sale lines, a large shop's most, are indexed as they are read where the table holds them in
    // order: the lines read whole and sorted would be twice as wide.
    const bool inOrder = TradeLines::salesInOrder(
        db, [&](std::size_t expected) { bulk->saleLines.reserve(expected); },
        [&](const BulkLine &line) { bulk->saleIndex.add(line, bulk->saleLines); });
    // If the table was not in order, the partial lines and index are dropped and rebuilt from a
    // full read, which build indexes.
    if (inOrder) {
        bulk->saleIndex.finish();
    } else {
        bulk->saleLines = {};
        bulk->saleIndex = {};
        bulk->saleIndex.build(TradeLines::sales(db), bulk->saleLines);
    }
    const std::vector<BulkLine> returns = TradeLines::returns(db);
    bulk->returnIndex.build(returns, bulk->returnLines);
    const std::vector<BulkLine> purchases = TradeLines::purchases(db);
    bulk->purchaseIndex.build(purchases, bulk->purchaseLines);
    figures.m_bulk = std::move(bulk);

    // Discount of each active purchase and the subtotal of its lines, summed in line order.
    struct PurchaseFacts
    {
        double discount = 0.0;
        double subtotal = 0.0;
    };
    // Only purchases listed by activePurchaseDiscounts take part in costs; the lines of other
    // purchases are skipped below.
    QHash<qint64, PurchaseFacts> active;
    const QHash<qint64, double> discounts = TradeLines::activePurchaseDiscounts(db);
    for (auto it = discounts.cbegin(); it != discounts.cend(); ++it)
        active.insert(it.key(), {it.value(), 0.0});
    // The subtotal is quantity × unit price summed over the purchase's lines, the base its
    // discount is shared out over.
    for (const BulkLine &raw : purchases)
        if (auto it = active.find(raw.document); it != active.end())
            it->subtotal += raw.line.quantity * raw.line.unitPrice;

    // Each product's purchase lines newest first, as the cost walks them.
    std::vector<std::size_t> order(purchases.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Groups each product's lines together, newest createdAt first, with ties broken toward the
    // higher id.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const BulkLine &x = purchases[a];
        const BulkLine &y = purchases[b];
        if (x.line.productId != y.line.productId)
            return x.line.productId < y.line.productId;
        return std::tie(y.createdAt, y.id) < std::tie(x.createdAt, x.id);
    });
    // i advances inside the inner loop, which consumes one product's whole run before the outer
    // loop starts the next product.
    for (std::size_t i = 0; i < order.size();) {
        const qint64 productId = purchases[order[i]].line.productId;
        double totalCost = 0.0;
        double totalQuantity = 0.0;
        for (; i < order.size() && purchases[order[i]].line.productId == productId; ++i) {
            const BulkLine &raw = purchases[order[i]];
            const auto purchase = active.constFind(raw.document);
            if (purchase == active.cend())
                continue;
            const double lineValue = raw.line.quantity * raw.line.unitPrice;
            const double share =
                purchase->subtotal > 0 ? lineValue / purchase->subtotal * purchase->discount : 0.0;
            totalQuantity += raw.line.quantity;
            totalCost += lineValue - share;
        }
        // A product whose lines all belong to inactive purchases still gets an entry, with cost 0,
        // so the form price below does not replace it.
        figures.m_costs.insert(productId, totalQuantity > 0 ? totalCost / totalQuantity : 0.0);
    }

    // A product never bought costs what its form says.
    const QHash<qint64, double> prices = TradeLines::purchasePrices(db);
    for (auto it = prices.cbegin(); it != prices.cend(); ++it)
        if (!figures.m_costs.contains(it.key()))
            figures.m_costs.insert(it.key(), it.value());
    return figures;
}

double TradeFigures::cost(qint64 productId) const
{
    // An unknown product costs 0.
    return m_costs.value(productId);
}

TradeFigures::Range TradeFigures::range(const std::vector<Line> &lines, const Index &index,
                                        const Overlay &overlay, qint64 id)
{
    // A reread document's lines take precedence over the bulk read.
    if (const std::vector<Line> *reread = overlay.find(id))
        return {reread->data(), reread->data() + reread->size()};
    const auto [first, last] = index.find(id);
    return {lines.data() + first, lines.data() + last};
}

void TradeFigures::rereadCost(AppDatabase &db, qint64 productId)
{
    m_costs.insert(productId, actualPurchaseCost(db, productId));
}

void TradeFigures::rereadSale(AppDatabase &db, qint64 saleId)
{
    // operator[] creates the entry on the first reread, and clearing it drops the lines of any
    // earlier reread.
    std::vector<Line> &lines = m_saleOverlay[saleId];
    lines.clear();
    for (const SaleItem &item : db.getSaleItems(saleId)) {
        lines.push_back({item.productId, item.quantity, item.unitPrice});
        // A product added since the bulk read has no cost yet.
        if (!m_costs.contains(item.productId))
            rereadCost(db, item.productId);
    }
}

void TradeFigures::rereadReturn(AppDatabase &db, qint64 returnId)
{
    std::vector<Line> &lines = m_returnOverlay[returnId];
    lines.clear();
    for (const ProductReturnItem &item : db.getProductReturnItems(returnId)) {
        lines.push_back({item.productId, item.quantity, item.unitPrice});
        if (!m_costs.contains(item.productId))
            rereadCost(db, item.productId);
    }
}

QSet<qint64> TradeFigures::rereadPurchase(AppDatabase &db, qint64 purchaseId)
{
    QList<qint64> products;
    // The old lines are gathered before the overlay entry is reset, so a product that an edit
    // removed also gets its cost reread.
    for (const Line &line : purchaseLines(purchaseId))
        products << line.productId;
    std::vector<Line> &lines = m_purchaseOverlay[purchaseId];
    lines.clear();
    for (const PurchaseItem &item : db.getPurchaseItems(purchaseId)) {
        lines.push_back({item.productId, item.quantity, item.unitPrice});
        products << item.productId;
    }
    // Each product once: a product on both the old and the new lines has one cost.
    QSet<qint64> recosted;
    for (const qint64 productId : products)
        if (!recosted.contains(productId)) {
            rereadCost(db, productId);
            recosted.insert(productId);
        }
    // The caller learns which products' costs were reworked.
    return recosted;
}

double TradeFigures::profit(const TradeLists &lists, const std::optional<TimeWindow> &window) const
{
    double profit = 0.0;
    for (const Sale &sale : within(lists.sales, window)) {
        double margins = 0.0;
        for (const Line &line : saleLines(sale.id))
            margins += margin(line);
        // The sale's discount comes off its margins once per sale, not once per line.
        profit += margins - sale.discountAmount;
    }
    for (const ProductReturn &taken : lists.saleReturns) {
        // Returns are filtered one by one with contains, not through within.
        if (window && !window->contains(taken.returnDate))
            continue;
        for (const Line &line : returnLines(taken.id))
            profit -= margin(line);
    }
    for (const ProductReturn &given : lists.purchaseReturns) {
        if (window && !window->contains(given.returnDate))
            continue;
        // A purchase return adds its refund to profit, not a margin.
        profit += given.refundAmount;
    }
    return profit;
}

double TradeFigures::loss(const QList<Sale> &sales, const std::optional<TimeWindow> &window) const
{
    double loss = 0.0;
    for (const Sale &sale : within(sales, window)) {
        // Only active sales count toward loss, while profit above takes every sale in the list.
        if (sale.status != kStatusActive)
            continue;
        for (const Line &line : saleLines(sale.id)) {
            const double m = margin(line);
            if (m < 0)
                loss += std::abs(m);
        }
    }
    return loss;
}

void TradeFigures::addWhole(qint64 &sum, const Range &lines)
{
    for (const Line &line : lines)
        addWholeQuantity(sum, line.quantity);
}

qint64 TradeFigures::soldQuantity(const QList<Sale> &sales, const std::optional<TimeWindow> &window) const
{
    qint64 sum = 0;
    // addWhole throws std::range_error at the first quantity that cannot be made whole.
    for (const Sale &sale : within(sales, window))
        addWhole(sum, saleLines(sale.id));
    return sum;
}

qint64 TradeFigures::purchasedQuantity(const QList<Purchase> &purchases,
                                       const std::optional<TimeWindow> &window) const
{
    qint64 sum = 0;
    for (const Purchase &purchase : within(purchases, window))
        addWhole(sum, purchaseLines(purchase.id));
    return sum;
}

qint64 TradeFigures::returnedQuantity(const QList<ProductReturn> &returns,
                                      const std::optional<TimeWindow> &window) const
{
    qint64 sum = 0;
    for (const ProductReturn &r : returns)
        if (!window || window->contains(r.returnDate))
            addWhole(sum, returnLines(r.id));
    return sum;
}

template <class Statistics>
Statistics TradeFigures::period(const TradeLists &lists, const TimeWindow &window) const
{
    // Money totals come from the documents' own fields; the other figures come from their lines.
    Statistics s;
    for (const Purchase &p : within(lists.purchases, window)) {
        s.totalPurchases += p.totalAmount;
        s.purchaseDue += p.dueAmount;
        s.purchaseVat += p.vatAmount;
    }
    for (const Sale &sale : within(lists.sales, window)) {
        s.totalSales += sale.totalAmount;
        s.salesDue += sale.dueAmount;
        s.salesVat += sale.vatAmount;
    }
    s.netProfit = profit(lists, window);
    s.soldQuantity = soldQuantity(lists.sales, window);
    s.purchasedQuantity = purchasedQuantity(lists.purchases, window);
    s.saleReturnQuantity = returnedQuantity(lists.saleReturns, window);
    s.purchaseReturnQuantity = returnedQuantity(lists.purchaseReturns, window);
    s.loss = loss(lists.sales, window);
    return s;
}

// Covers the whole book, money only, and reads no lines.
PurchaseSalesSummary TradeFigures::summary(const TradeLists &lists)
{
    PurchaseSalesSummary s;
    for (const Purchase &p : lists.purchases) {
        s.totalPurchases += p.totalAmount;
        s.purchaseDue += p.dueAmount;
        s.purchaseVat += p.vatAmount;
    }
    for (const Sale &sale : lists.sales) {
        s.totalSales += sale.totalAmount;
        s.salesDue += sale.dueAmount;
        s.salesVat += sale.vatAmount;
    }
    return s;
}

TradeFigures::Totals TradeFigures::totals(const TradeLists &lists) const
{
    Totals t;
    // These are set to zero first, because an empty optional would read as a quantity that could
    // not be made whole.
    t.sold = t.purchased = t.saleReturned = t.purchaseReturned = 0;
    for (const Purchase &p : lists.purchases) {
        t.summary.totalPurchases += p.totalAmount;
        t.summary.purchaseDue += p.dueAmount;
        t.summary.purchaseVat += p.vatAmount;
        for (const Line &line : purchaseLines(p.id))
            addWholeQuantity(t.purchased, line.quantity);
    }
    for (const Sale &sale : lists.sales) {
        t.summary.totalSales += sale.totalAmount;
        t.summary.salesDue += sale.dueAmount;
        t.summary.salesVat += sale.vatAmount;
        const bool active = sale.status == kStatusActive;
        double margins = 0.0;
        for (const Line &line : saleLines(sale.id)) {
            const double m = margin(line);
            margins += m;
            // As in loss, only active sales add to the loss here, while profit takes every sale.
            if (active && m < 0)
                t.loss += std::abs(m);
            addWholeQuantity(t.sold, line.quantity);
        }
        t.profit += margins - sale.discountAmount;
    }
    for (const ProductReturn &taken : lists.saleReturns)
        for (const Line &line : returnLines(taken.id)) {
            t.profit -= margin(line);
            addWholeQuantity(t.saleReturned, line.quantity);
        }
    for (const ProductReturn &given : lists.purchaseReturns) {
        t.profit += given.refundAmount;
        for (const Line &line : returnLines(given.id))
            addWholeQuantity(t.purchaseReturned, line.quantity);
    }
    return t;
}

// Fills today's figures and takes the all-time quantities from totals already worked out, so the
// book is not walked again. A total that went null throws std::range_error here.
TodayStatistics TradeFigures::today(const TradeLists &lists, const QDateTime &now, const Totals &totals) const
{
    auto s = period<TodayStatistics>(lists, TimeWindow::dayOf(now));
    s.allTimeSoldQuantity = wholeOrThrow(totals.sold);
    s.allTimePurchasedQuantity = wholeOrThrow(totals.purchased);
    s.allTimeSaleReturnQuantity = wholeOrThrow(totals.saleReturned);
    s.allTimePurchaseReturnQuantity = wholeOrThrow(totals.purchaseReturned);
    return s;
}

// Gives the same result as the overload above, but sums the all-time quantities afresh and throws
// at the first quantity that cannot be made whole.
TodayStatistics TradeFigures::today(const TradeLists &lists, const QDateTime &now) const
{
    auto s = period<TodayStatistics>(lists, TimeWindow::dayOf(now));
    s.allTimeSoldQuantity = soldQuantity(lists.sales);
    s.allTimePurchasedQuantity = purchasedQuantity(lists.purchases);
    s.allTimeSaleReturnQuantity = returnedQuantity(lists.saleReturns);
    s.allTimePurchaseReturnQuantity = returnedQuantity(lists.purchaseReturns);
    return s;
}

MonthStatistics TradeFigures::month(const TradeLists &lists, const QDateTime &now) const
{
    // A month record carries no all-time quantities.
    return period<MonthStatistics>(lists, TimeWindow::monthOf(now));
}
