#pragma once

// Small helpers of the trade, trash and number queries: statements with every value bound, rows read
// into records, and the aliased column lists that let one joined row fill two records.

#include "core/list_room.h"
#include "db/column_value.h"
#include "db/records.h"
#include "db/row_cursor.h"
#include "db/row_status.h"
#include "db/schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <optional>
#include <sqlite3.h>
#include <type_traits>
#include <variant>

// Binds one value in the stored form of column_value.h: booleans as 1 or 0, timestamps as whole
// seconds since the epoch, text as UTF-8.
inline void bindValue(SQLite::Statement &statement, int index, const ColumnValue &value)
{
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                statement.bind(index);
            else if constexpr (std::is_same_v<T, qint64>)
                statement.bind(index, int64_t(v));
            else if constexpr (std::is_same_v<T, double>)
                statement.bind(index, v);
            else if constexpr (std::is_same_v<T, bool>)
                statement.bind(index, v ? 1 : 0);
            else if constexpr (std::is_same_v<T, QString>)
                statement.bind(index, v.toStdString());
            else
                statement.bind(index, int64_t(v.secs()));
        },
        value);
}

// A statement whose '?' parameters are bound, in order, to `values` (every SQL value is bound: no value is
// ever spliced into the SQL text).
template <class... Args>
SQLite::Statement boundStatement(SQLite::Database &db, const QString &sql, const Args &...values)
{
    SQLite::Statement statement(db, sql.toStdString());
    int index = 1;
    (bindValue(statement, index++, toColumnValue(values)), ...);
    return statement;
}

// Runs a bound statement that returns no rows and answers the number of rows it changed.
template <class... Args> int execBound(SQLite::Database &db, const QString &sql, const Args &...values)
{
    SQLite::Statement statement = boundStatement(db, sql, values...);
    return statement.exec();
}

// A cursor over `sql` with its '?' parameters bound, in order, to `values`: the form for lists.
template <class... Args>
RowCursor boundCursor(SQLite::Database &db, const QString &sql, const Args &...values)
{
    RowCursor cursor(db, sql);
    int index = 1;
    (cursor.bind(index++, toColumnValue(values)), ...);
    return cursor;
}

template <class R, class... Args>
QList<R> selectRecords(SQLite::Database &db, const QString &sql, const Args &...values)
{
    RowCursor cursor = boundCursor(db, sql, values...);
    RecordReader<R> reader(cursor.statement());
    // A list is read again after every change; room for as many rows as last time spares growing
    // it step by step, each step a copy of every record read so far. A list that outgrew that (its
    // first read) or shrank far below it is fitted once, so that it has room at both ends.
    const QString countKey = rowCountKey(sql, values...);
    const qsizetype expected = expectedRowCount(countKey);
    QList<R> rows = ListRoom::forRows<R>(expected);
    while (cursor.next())
        reader.readInto(rows.emplaceBack());
    if (rows.size() > expected + ListRoom::spareFor(expected) || rows.size() < expected / 2)
        rows = ListRoom::refit(std::move(rows));
    noteRowCount(countKey, rows.size());
    return rows;
}

// The rows of `sql`, read one at a time into `take` in their order.
template <class R, class Take, class... Args>
void readRecords(SQLite::Database &db, const Take &take, const QString &sql, const Args &...values)
{
    RowCursor cursor = boundCursor(db, sql, values...);
    RecordReader<R> reader(cursor.statement());
    while (cursor.next())
        take(reader.read());
}

template <class R, class... Args>
std::optional<R> selectRecord(SQLite::Database &db, const QString &sql, const Args &...values)
{
    SQLite::Statement statement = boundStatement(db, sql, values...);
    if (!statement.executeStep())
        return std::nullopt;
    return R::fromRow(statement);
}

// The one real value of an aggregate query.
template <class... Args> double selectDouble(SQLite::Database &db, const QString &sql, const Args &...values)
{
    SQLite::Statement statement = boundStatement(db, sql, values...);
    statement.executeStep();
    return statement.getColumn(0).getDouble();
}

// `table."col" AS "table.col", ...` for every column of a schema table, so that a joined row can be
// read with Record::fromRow(row, table).
inline QString prefixedColumns(const QString &table)
{
    QStringList parts;
    for (const ColumnDef &column : schemaTable(table).columns)
        parts << QStringLiteral("%1.%2 AS %3")
                     .arg(quotedIdentifier(table), quotedIdentifier(column.name),
                          quotedIdentifier(table + QLatin1Char('.') + column.name));
    return parts.join(QStringLiteral(", "));
}

// The lines of one document with their products, in one joined read; a line whose product row is
// gone gets no product.
template <class ItemWithProduct>
QList<ItemWithProduct> itemsWithProducts(SQLite::Database &db, const QString &itemTable,
                                         const QString &parentColumn, qint64 parentId)
{
    using Item = decltype(ItemWithProduct::item);
    const QString sql =
        QStringLiteral("SELECT %1, %2 FROM %3 LEFT JOIN products ON products.id = %3.product_id"
                       " WHERE %3.%4 = ? ORDER BY %3.created_at, %3.id")
            .arg(prefixedColumns(itemTable), prefixedColumns(QStringLiteral("products")), itemTable,
                 parentColumn);
    RowCursor cursor = boundCursor(db, sql, parentId);
    RecordReader<Item> items(cursor.statement(), itemTable);
    RecordReader<Product> products(cursor.statement(), QStringLiteral("products"));
    const int productId = cursor.columnIndex("products.id");
    QList<ItemWithProduct> rows;
    while (cursor.next()) {
        std::optional<Product> product;
        if (sqlite3_column_type(cursor.statement(), productId) != SQLITE_NULL)
            product = products.read();
        rows.append({items.read(), std::move(product)});
    }
    return rows;
}
