#include "trade/trade_figures.h"

#include "db/app_database.h"
#include "db/query_helpers.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <sqlite3.h>
#include <stdexcept>

namespace {

using RawLine = TradeFigures::BulkLine;

// Runs `sql` and hands each row's statement to `row`. The bulk reads run over hundreds of thousands of
// rows; the plain interface skips the per-column objects of the wrapper.
template <class Row> void forEachRow(SQLite::Database &db, const char *sql, Row row)
{
    sqlite3 *handle = db.getHandle();
    sqlite3_stmt *raw = nullptr;
    if (const int rc = sqlite3_prepare_v2(handle, sql, -1, &raw, nullptr); rc != SQLITE_OK)
        throw SQLite::Exception(handle, rc);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(raw, sqlite3_finalize);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        row(raw);
    if (rc != SQLITE_DONE)
        throw SQLite::Exception(handle, rc);
}

// Every line of one table: document id, creation time, id, product, quantity and unit price, in the
// order of the query layer's lists of a document's lines. `highestId` answers the table's highest id,
// which bounds the row count closely (few lines are removed for good): one allocation instead of a run
// of growing copies over hundreds of thousands of lines.
std::vector<RawLine> readLines(SQLite::Database &db, const char *sql, const char *highestId)
{
    std::vector<RawLine> raw;
    forEachRow(db, highestId, [&](sqlite3_stmt *row) {
        // Ids far beyond any real shop's line count (a file with gaps) are no guide.
        if (const qint64 highest = sqlite3_column_int64(row, 0); highest > 0 && highest <= 4'000'000)
            raw.reserve(std::size_t(highest));
    });
    forEachRow(db, sql, [&](sqlite3_stmt *row) {
        raw.push_back(
            {sqlite3_column_int64(row, 0),
             sqlite3_column_int64(row, 1),
             sqlite3_column_int64(row, 2),
             {sqlite3_column_int64(row, 3), sqlite3_column_double(row, 4), sqlite3_column_double(row, 5)}});
    });
    const auto byDocument = [](const RawLine &a, const RawLine &b) {
        return std::tie(a.document, a.createdAt, a.id) < std::tie(b.document, b.createdAt, b.id);
    };
    // Lines are mostly written in this order already; the check spares the sort.
    if (!std::is_sorted(raw.begin(), raw.end(), byDocument))
        std::sort(raw.begin(), raw.end(), byDocument);
    return raw;
}

// The documents of a list kept newest date first that `window` holds (all without one), found by
// halving: a day or a month is a short stretch at the head of a long list.
template <class Document> struct Span
{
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

void addWholeQuantity(qint64 &sum, double quantity)
{
    // Beyond ±2^63 the truncation has no integer to land on.
    if (!std::isfinite(quantity) || std::abs(quantity) >= 9.2e18)
        throw std::range_error("quantity is not a finite number");
    sum += static_cast<qint64>(quantity);
}

} // namespace

void TradeFigures::DocumentIndex::build(const std::vector<BulkLine> &raw, std::vector<Line> &lines)
{
    lines.reserve(raw.size());
    m_entries.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (i == 0 || raw[i].document != raw[i - 1].document)
            m_entries.push_back({raw[i].document, qsizetype(i), qsizetype(i)});
        m_entries.back().last = qsizetype(i + 1);
        lines.push_back(raw[i].line);
    }
    // Document ids are mostly dense: a table by id finds them without a search.
    m_dense.clear();
    m_first = m_entries.empty() ? 0 : m_entries.front().id;
    const qint64 span = m_entries.empty() ? 0 : m_entries.back().id - m_first + 1;
    if (span > 0 && span <= qint64(m_entries.size()) * 4 + 1024) {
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
    if (at < 0)
        return {0, 0};
    return {m_entries[std::size_t(at)].first, m_entries[std::size_t(at)].last};
}

TimeWindow TimeWindow::dayOf(const QDateTime &now)
{
    const QDate day = now.toLocalTime().date();
    return {QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch(),
            QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch()};
}

TimeWindow TimeWindow::monthOf(const QDateTime &now)
{
    const QDate day = now.toLocalTime().date();
    const QDate first(day.year(), day.month(), 1);
    const QDate last(day.year(), day.month(), day.daysInMonth());
    return {QDateTime(first, QTime(0, 0, 0)).toSecsSinceEpoch(),
            QDateTime(last, QTime(23, 59, 59)).toSecsSinceEpoch()};
}

double TradeFigures::actualPurchaseCost(AppDatabase &db, qint64 productId)
{
    const QList<PurchaseItem> lines = db.getPurchaseItemsByProductId(productId);
    if (lines.isEmpty()) {
        const auto product = db.getProductById(productId);
        return product ? product->purchasePrice : 0.0;
    }
    double totalCost = 0.0;
    double totalQuantity = 0.0;
    for (const PurchaseItem &line : lines) {
        const auto purchase = db.getPurchaseById(line.purchaseId);
        if (!purchase || purchase->status != kStatusActive)
            continue;
        double subtotal = 0.0;
        for (const PurchaseItem &item : db.getPurchaseItems(purchase->id))
            subtotal += item.quantity * item.unitPrice;
        const double lineValue = line.quantity * line.unitPrice;
        const double share = subtotal > 0 ? lineValue / subtotal * purchase->discountAmount : 0.0;
        totalQuantity += line.quantity;
        totalCost += lineValue - share;
    }
    return totalQuantity > 0 ? totalCost / totalQuantity : 0.0;
}

TradeFigures TradeFigures::read(AppDatabase &db)
{
    SQLite::Database &connection = db.connection();
    TradeFigures figures;

    const std::vector<RawLine> sales = readLines(
        connection, "SELECT sale_id, created_at, id, product_id, quantity, unit_price FROM sale_items",
        "SELECT MAX(id) FROM sale_items");
    figures.m_saleIndex.build(sales, figures.m_saleLines);
    const std::vector<RawLine> returns = readLines(
        connection,
        "SELECT return_id, created_at, id, product_id, quantity, unit_price FROM product_return_items",
        "SELECT MAX(id) FROM product_return_items");
    figures.m_returnIndex.build(returns, figures.m_returnLines);
    const std::vector<RawLine> purchases =
        readLines(connection,
                  "SELECT purchase_id, created_at, id, product_id, quantity, unit_price FROM purchase_items",
                  "SELECT MAX(id) FROM purchase_items");
    figures.m_purchaseIndex.build(purchases, figures.m_purchaseLines);

    // Discount of each active purchase and the subtotal of its lines, summed in line order.
    struct PurchaseFacts
    {
        double discount = 0.0;
        double subtotal = 0.0;
    };
    QHash<qint64, PurchaseFacts> active;
    {
        SQLite::Statement query(connection,
                                "SELECT id, discount_amount FROM purchases WHERE status = 'active'");
        while (query.executeStep())
            active.insert(query.getColumn(0).getInt64(), {query.getColumn(1).getDouble(), 0.0});
    }
    for (const RawLine &raw : purchases)
        if (auto it = active.find(raw.document); it != active.end())
            it->subtotal += raw.line.quantity * raw.line.unitPrice;

    // Each product's purchase lines newest first, as the cost walks them.
    std::vector<std::size_t> order(purchases.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const RawLine &x = purchases[a];
        const RawLine &y = purchases[b];
        if (x.line.productId != y.line.productId)
            return x.line.productId < y.line.productId;
        return std::tie(y.createdAt, y.id) < std::tie(x.createdAt, x.id);
    });
    for (std::size_t i = 0; i < order.size();) {
        const qint64 productId = purchases[order[i]].line.productId;
        double totalCost = 0.0;
        double totalQuantity = 0.0;
        for (; i < order.size() && purchases[order[i]].line.productId == productId; ++i) {
            const RawLine &raw = purchases[order[i]];
            const auto purchase = active.constFind(raw.document);
            if (purchase == active.cend())
                continue;
            const double lineValue = raw.line.quantity * raw.line.unitPrice;
            const double share =
                purchase->subtotal > 0 ? lineValue / purchase->subtotal * purchase->discount : 0.0;
            totalQuantity += raw.line.quantity;
            totalCost += lineValue - share;
        }
        figures.m_costs.insert(productId, totalQuantity > 0 ? totalCost / totalQuantity : 0.0);
    }

    // A product never bought costs what its form says.
    forEachRow(connection, "SELECT id, purchase_price FROM products", [&](sqlite3_stmt *row) {
        const qint64 id = sqlite3_column_int64(row, 0);
        if (!figures.m_costs.contains(id))
            figures.m_costs.insert(id, sqlite3_column_double(row, 1));
    });
    return figures;
}

double TradeFigures::cost(qint64 productId) const
{
    return m_costs.value(productId);
}

TradeFigures::Range TradeFigures::range(const std::vector<Line> &lines, const Index &index,
                                        const Overlay &overlay, qint64 id)
{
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

void TradeFigures::rereadPurchase(AppDatabase &db, qint64 purchaseId)
{
    QList<qint64> products;
    for (const Line &line : purchaseLines(purchaseId))
        products << line.productId;
    std::vector<Line> &lines = m_purchaseOverlay[purchaseId];
    lines.clear();
    for (const PurchaseItem &item : db.getPurchaseItems(purchaseId)) {
        lines.push_back({item.productId, item.quantity, item.unitPrice});
        products << item.productId;
    }
    for (const qint64 productId : products)
        rereadCost(db, productId);
}

double TradeFigures::profit(const TradeLists &lists, const std::optional<TimeWindow> &window) const
{
    double profit = 0.0;
    for (const Sale &sale : within(lists.sales, window)) {
        double margins = 0.0;
        for (const Line &line : saleLines(sale.id))
            margins += margin(line);
        profit += margins - sale.discountAmount;
    }
    for (const ProductReturn &taken : lists.saleReturns) {
        if (window && !window->contains(taken.returnDate))
            continue;
        for (const Line &line : returnLines(taken.id))
            profit -= margin(line);
    }
    for (const ProductReturn &given : lists.purchaseReturns) {
        if (window && !window->contains(given.returnDate))
            continue;
        profit += given.refundAmount;
    }
    return profit;
}

double TradeFigures::loss(const QList<Sale> &sales, const std::optional<TimeWindow> &window) const
{
    double loss = 0.0;
    for (const Sale &sale : within(sales, window)) {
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
    return period<MonthStatistics>(lists, TimeWindow::monthOf(now));
}
