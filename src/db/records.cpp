#include "db/records.h"

#include "core/input_limits.h"
#include "db/record_tables.h"

#include <QHash>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace {

// The range of instants a timestamp can hold: 8,640,000,000,000 seconds either side of the epoch.
constexpr qint64 kMaxSeconds = 8'640'000'000'000LL;

[[noreturn]] void failRead(const char *column, const QString &why)
{
    throw FormatException(QStringLiteral("Cannot read column \"%1\": %2").arg(QLatin1String(column), why));
}

int columnIndex(const SQLite::Statement &row, const QByteArray &prefix, const char *column)
{
    try {
        return prefix.isEmpty() ? row.getColumnIndex(column)
                                : row.getColumnIndex((prefix + column).constData());
    } catch (const SQLite::Exception &) {
        return -1; // a missing column reads as NULL
    }
}

QString storedText(const SQLite::Column &value)
{
    const char *text = value.getText();
    return QString::fromUtf8(text, value.getBytes());
}

std::optional<qint64> parseDecimal(const QString &text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    if (begin != end && *begin == '+')
        ++begin;
    qint64 value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end)
        return std::nullopt;
    return value;
}

std::optional<qint64> readInteger(const SQLite::Column &value, const char *column)
{
    switch (value.getType()) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return value.getInt64();
    case SQLITE_FLOAT: {
        const double real = std::trunc(value.getDouble());
        if (!(real >= -9.2233720368547758e18 && real < 9.2233720368547758e18))
            failRead(column, QStringLiteral("%1 is not an integer").arg(formatReal(value.getDouble())));
        return qint64(real);
    }
    default: {
        const QString text = storedText(value);
        const std::optional<qint64> parsed = parseDecimal(text);
        if (!parsed)
            failRead(column,
                     QStringLiteral("\"%1\" is not a decimal integer").arg(InputLimits::shortValue(text)));
        return parsed;
    }
    }
}

template <class T> std::optional<T> readStored(const SQLite::Column &value, const char *column);

template <> std::optional<qint64> readStored<qint64>(const SQLite::Column &value, const char *column)
{
    return readInteger(value, column);
}

template <> std::optional<double> readStored<double>(const SQLite::Column &value, const char *column)
{
    switch (value.getType()) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return double(value.getInt64());
    case SQLITE_FLOAT:
        return value.getDouble();
    default:
        failRead(column,
                 QStringLiteral("\"%1\" is not a number").arg(InputLimits::shortValue(storedText(value))));
    }
}

template <> std::optional<bool> readStored<bool>(const SQLite::Column &value, const char *)
{
    switch (value.getType()) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return value.getInt64() != 0;
    case SQLITE_FLOAT:
        return value.getDouble() != 0.0;
    default:
        return true;
    }
}

template <> std::optional<QString> readStored<QString>(const SQLite::Column &value, const char *)
{
    if (value.getType() == SQLITE_NULL)
        return std::nullopt;
    return storedText(value);
}

template <> std::optional<Timestamp> readStored<Timestamp>(const SQLite::Column &value, const char *column)
{
    const std::optional<qint64> seconds = readInteger(value, column);
    if (!seconds)
        return std::nullopt;
    if (*seconds > kMaxSeconds || *seconds < -kMaxSeconds)
        failRead(column, QStringLiteral("%1 seconds is out of the range of a time").arg(*seconds));
    return Timestamp::fromSecs(*seconds);
}

// Whether the result column at index is named prefix + column.
bool columnNamed(const SQLite::Statement &row, int index, const QByteArray &prefix, const char *column)
{
    if (index < 0 || index >= row.getColumnCount())
        return false;
    const char *name = row.getColumnName(index);
    const auto prefixLength = size_t(prefix.size());
    return std::strncmp(name, prefix.constData(), prefixLength) == 0 &&
           std::strcmp(name + prefixLength, column) == 0;
}

// Where each column of a record type stood in the last row read. Looking a column up by name costs a
// map search per column and row; a long list would pay it hundreds of thousands of times. A cached
// position is trusted only while the row still has that column's name there.
struct ColumnPositions
{
    QByteArray prefix;
    std::vector<int> indices;
};

template <class R> R readRecord(const SQLite::Statement &row, const QString &tablePrefix)
{
    const QByteArray prefix =
        tablePrefix.isEmpty() ? QByteArray() : (tablePrefix + QLatin1Char('.')).toUtf8();
    thread_local ColumnPositions positions;
    if (positions.prefix != prefix) {
        positions.prefix = prefix;
        positions.indices.clear();
    }
    size_t position = 0;
    R record;
    forEachColumn<R>([&](const auto &column) {
        using Column = std::decay_t<decltype(column)>;
        using Base = typename Column::Base;
        if (positions.indices.size() <= position)
            positions.indices.push_back(-1);
        int &index = positions.indices[position++];
        if (!columnNamed(row, index, prefix, column.sql))
            index = columnIndex(row, prefix, column.sql);
        std::optional<Base> value;
        if (index >= 0)
            value = readStored<Base>(row.getColumn(index), column.sql);
        if constexpr (Column::nullable) {
            record.*column.field = std::move(value);
        } else {
            if (!value)
                failRead(column.sql, QStringLiteral("null in a column that cannot be null"));
            record.*column.field = std::move(*value);
        }
    });
    return record;
}

template <class R> QString recordText(const R &record)
{
    QString text = QLatin1String(Table<R>::recordName) + QLatin1Char('(');
    bool first = true;
    forEachColumn<R>([&](const auto &column) {
        if (!first)
            text += QLatin1String(", ");
        first = false;
        text += QLatin1String(column.name) + QLatin1String(": ") +
                columnValueText(toColumnValue(record.*column.field));
    });
    return text + QLatin1Char(')');
}

template <class R> bool recordsEqual(const R &a, const R &b)
{
    if (&a == &b)
        return true;
    bool equal = true;
    forEachColumn<R>([&](const auto &column) { equal = equal && a.*column.field == b.*column.field; });
    return equal;
}

template <class R> size_t recordHash(const R &record, size_t seed)
{
    forEachColumn<R>(
        [&](const auto &column) { seed = qHashMulti(seed, toColumnValue(record.*column.field)); });
    return seed;
}

template <class R> ColumnMap recordColumns(const R &record, bool skipNulls)
{
    ColumnMap columns;
    forEachColumn<R>([&](const auto &column) {
        using Column = std::decay_t<decltype(column)>;
        if constexpr (Column::nullable) {
            if (skipNulls && !(record.*column.field))
                return;
        }
        columns.push_back({column.sql, toColumnValue(record.*column.field)});
    });
    return columns;
}

// copyWith: a non-nullable argument replaces when set; a nullable one replaces when present.
template <class T> void change(T &field, const std::optional<T> &argument)
{
    if (argument)
        field = *argument;
}

template <class T> void change(std::optional<T> &field, const Value<std::optional<T>> &argument)
{
    if (argument.present())
        field = argument.value();
}

} // namespace

#define DEFINE_RECORD(X)                                                                                     \
    X X::fromRow(const SQLite::Statement &row, const QString &tablePrefix)                                   \
    {                                                                                                        \
        return readRecord<X>(row, tablePrefix);                                                              \
    }                                                                                                        \
    QString X::toString() const                                                                              \
    {                                                                                                        \
        return recordText(*this);                                                                            \
    }                                                                                                        \
    bool operator==(const X &a, const X &b)                                                                  \
    {                                                                                                        \
        return recordsEqual(a, b);                                                                           \
    }
TOLVEN_FOR_EACH_RECORD(DEFINE_RECORD)
#undef DEFINE_RECORD

#define DEFINE_HASH(X)                                                                                       \
    size_t qHash(const X &record, size_t seed) noexcept                                                      \
    {                                                                                                        \
        return recordHash(record, seed);                                                                     \
    }
TOLVEN_FOR_EACH_HASHED_RECORD(DEFINE_HASH)
#undef DEFINE_HASH

#define DEFINE_TO_COLUMNS(X)                                                                                 \
    ColumnMap X::toColumns(bool skipNulls) const                                                             \
    {                                                                                                        \
        return recordColumns(*this, skipNulls);                                                              \
    }
TOLVEN_FOR_EACH_WHOLE_ROW_RECORD(DEFINE_TO_COLUMNS)
#undef DEFINE_TO_COLUMNS

Party Party::copyWith(const Changes &changes) const
{
    Party copy = *this;
    change(copy.name, changes.name);
    change(copy.type, changes.type);
    change(copy.phoneNumber, changes.phoneNumber);
    change(copy.email, changes.email);
    change(copy.address, changes.address);
    change(copy.imageUrl, changes.imageUrl);
    return copy;
}

Person Person::copyWith(const Changes &changes) const
{
    Person copy = *this;
    change(copy.name, changes.name);
    change(copy.phoneNumber, changes.phoneNumber);
    change(copy.address, changes.address);
    change(copy.imageUrl, changes.imageUrl);
    return copy;
}

LedgerTransaction LedgerTransaction::copyWith(const Changes &changes) const
{
    LedgerTransaction copy = *this;
    change(copy.amount, changes.amount);
    change(copy.type, changes.type);
    change(copy.description, changes.description);
    change(copy.date, changes.date);
    change(copy.walletId, changes.walletId);
    return copy;
}

Product Product::copyWith(const Changes &changes) const
{
    Product copy = *this;
    change(copy.name, changes.name);
    change(copy.sku, changes.sku);
    change(copy.imageUrl, changes.imageUrl);
    change(copy.sellingPrice, changes.sellingPrice);
    change(copy.purchasePrice, changes.purchasePrice);
    change(copy.currentStock, changes.currentStock);
    change(copy.minimumStock, changes.minimumStock);
    change(copy.unit, changes.unit);
    return copy;
}

namespace {

// Purchase and Sale share their copyWith arguments but for the date and the party.
template <class Document, class Changes> void changeDocument(Document &copy, const Changes &changes)
{
    change(copy.invoiceNumber, changes.invoiceNumber);
    change(copy.totalAmount, changes.totalAmount);
    change(copy.discountAmount, changes.discountAmount);
    change(copy.paidAmount, changes.paidAmount);
    change(copy.dueAmount, changes.dueAmount);
    change(copy.shippingCost, changes.shippingCost);
    change(copy.otherCost, changes.otherCost);
    change(copy.vatAmount, changes.vatAmount);
    change(copy.paymentMethod, changes.paymentMethod);
    change(copy.walletId, changes.walletId);
    change(copy.notes, changes.notes);
}

} // namespace

Purchase Purchase::copyWith(const Changes &changes) const
{
    Purchase copy = *this;
    changeDocument(copy, changes);
    change(copy.purchaseDate, changes.purchaseDate);
    change(copy.supplierId, changes.supplierId);
    return copy;
}

Sale Sale::copyWith(const Changes &changes) const
{
    Sale copy = *this;
    changeDocument(copy, changes);
    change(copy.saleDate, changes.saleDate);
    change(copy.customerId, changes.customerId);
    return copy;
}
