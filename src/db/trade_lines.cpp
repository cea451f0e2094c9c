#include "db/trade_lines.h"

#include "db/app_database.h"
#include "db/row_cursor.h"

#include <QString>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <tuple>

namespace TradeLines {

namespace {

bool byDocument(const DocumentLine &a, const DocumentLine &b)
{
    return std::tie(a.document, a.createdAt, a.id) < std::tie(b.document, b.createdAt, b.id);
}

// The table's highest line id, which bounds the row count closely (few lines are removed for good);
// 0 for ids far beyond any real shop's line count (a file with gaps), which are no guide.
std::size_t expectedLines(SQLite::Database &db, const QString &highestId)
{
    RowCursor highest(db, highestId);
    if (highest.next())
        if (const qint64 n = sqlite3_column_int64(highest.statement(), 0); n > 0 && n <= 4'000'000)
            return std::size_t(n);
    return 0;
}

// Every line of one table (document id, creation time, id, product, quantity and unit price), in the
// order the table holds them, handed to `take`, which answers whether to go on. The rows are read
// through SQLite's own calls, without a column object per value.
template <class Take> void eachLine(SQLite::Database &db, const QString &sql, Take take)
{
    RowCursor cursor(db, sql);
    sqlite3_stmt *row = cursor.statement();
    while (cursor.next()) {
        const DocumentLine line{
            sqlite3_column_int64(row, 0),
            sqlite3_column_int64(row, 1),
            sqlite3_column_int64(row, 2),
            {sqlite3_column_int64(row, 3), sqlite3_column_double(row, 4), sqlite3_column_double(row, 5)}};
        if (!take(line))
            return;
    }
}

// Every line of one table in the order of the lists of a document's lines: allocated once for the
// count `highestId` bounds instead of a run of growing copies.
std::vector<DocumentLine> readLines(SQLite::Database &db, const QString &sql, const QString &highestId)
{
    std::vector<DocumentLine> lines;
    lines.reserve(expectedLines(db, highestId));
    eachLine(db, sql, [&](const DocumentLine &line) {
        lines.push_back(line);
        return true;
    });
    // Lines are mostly written in this order already; the check spares the sort.
    if (!std::is_sorted(lines.begin(), lines.end(), byDocument))
        std::sort(lines.begin(), lines.end(), byDocument);
    return lines;
}

const QString kSaleLines =
    QStringLiteral("SELECT sale_id, created_at, id, product_id, quantity, unit_price FROM sale_items");
const QString kHighestSaleLine = QStringLiteral("SELECT MAX(id) FROM sale_items");

} // namespace

std::vector<DocumentLine> sales(AppDatabase &db)
{
    return readLines(db.connection(), kSaleLines, kHighestSaleLine);
}

bool salesInOrder(AppDatabase &db, const std::function<void(std::size_t)> &expect,
                  const std::function<void(const DocumentLine &)> &take)
{
    expect(expectedLines(db.connection(), kHighestSaleLine));
    std::optional<DocumentLine> last;
    bool inOrder = true;
    eachLine(db.connection(), kSaleLines, [&](const DocumentLine &line) {
        inOrder = !last || !byDocument(line, *last);
        if (inOrder)
            take(line);
        last = line;
        return inOrder;
    });
    return inOrder;
}

std::vector<DocumentLine> purchases(AppDatabase &db)
{
    return readLines(
        db.connection(),
        QStringLiteral(
            "SELECT purchase_id, created_at, id, product_id, quantity, unit_price FROM purchase_items"),
        QStringLiteral("SELECT MAX(id) FROM purchase_items"));
}

std::vector<DocumentLine> returns(AppDatabase &db)
{
    return readLines(db.connection(),
                     QStringLiteral("SELECT return_id, created_at, id, product_id, quantity, unit_price FROM "
                                    "product_return_items"),
                     QStringLiteral("SELECT MAX(id) FROM product_return_items"));
}

QHash<qint64, double> activePurchaseDiscounts(AppDatabase &db)
{
    QHash<qint64, double> discounts;
    SQLite::Statement query(db.connection(),
                            "SELECT id, discount_amount FROM purchases WHERE status = 'active'");
    while (query.executeStep())
        discounts.insert(query.getColumn(0).getInt64(), query.getColumn(1).getDouble());
    return discounts;
}

QHash<qint64, double> purchasePrices(AppDatabase &db)
{
    QHash<qint64, double> prices;
    RowCursor cursor(db.connection(), QStringLiteral("SELECT id, purchase_price FROM products"));
    while (cursor.next())
        prices.insert(sqlite3_column_int64(cursor.statement(), 0),
                      sqlite3_column_double(cursor.statement(), 1));
    return prices;
}

std::vector<CostLine> costLines(AppDatabase &db, qint64 productId)
{
    QHash<qint64, double> subtotals;
    SQLite::Statement lines(
        db.connection(), "SELECT purchase_id, quantity, unit_price FROM purchase_items WHERE purchase_id IN "
                         "(SELECT purchase_id FROM purchase_items WHERE product_id = ?) "
                         "ORDER BY purchase_id, created_at, id");
    lines.bind(1, static_cast<int64_t>(productId));
    while (lines.executeStep())
        subtotals[lines.getColumn(0).getInt64()] +=
            lines.getColumn(1).getDouble() * lines.getColumn(2).getDouble();

    std::vector<CostLine> found;
    SQLite::Statement own(
        db.connection(),
        "SELECT i.purchase_id, i.quantity, i.unit_price, p.status = 'active', p.discount_amount "
        "FROM purchase_items i LEFT JOIN purchases p ON p.id = i.purchase_id "
        "WHERE i.product_id = ? ORDER BY i.created_at DESC, i.id DESC");
    own.bind(1, static_cast<int64_t>(productId));
    while (own.executeStep()) {
        CostLine line{.quantity = own.getColumn(1).getDouble(), .unitPrice = own.getColumn(2).getDouble()};
        if (!own.getColumn(3).isNull() && own.getColumn(3).getInt() != 0) {
            line.active = true;
            line.discount = own.getColumn(4).getDouble();
            line.subtotal = subtotals.value(own.getColumn(0).getInt64());
        }
        found.push_back(line);
    }
    return found;
}

} // namespace TradeLines
