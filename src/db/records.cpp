#include "db/records.h"

#include "core/input_limits.h"
#include "db/record_tables.h"
#include "db/row_cursor.h"

#include <QAnyStringView>
#include <QHash>
#include <QUtf8StringView>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

// The texts one column of a list held lately, found again by a hash of their bytes. A long list
// repeats its statuses, units, methods and titles; an equal text is shared instead of decoded and
// allocated again, which also keeps a large book's lists smaller in memory.
class RecentTexts
{
public:
    QString text(const char *bytes, int size)
    {
        if (m_plain)
            return decode(bytes, size);
        // Lists are read by status and often by kind or method, so a column mostly repeats the
        // text of the row before: its bytes are compared before anything is hashed.
        if (m_last >= 0 && std::string_view(bytes, size_t(size)) == m_lastBytes) {
            count(true);
            return m_slots[m_last];
        }
        return remembered(bytes, size);
    }

private:
    Q_NEVER_INLINE QString remembered(const char *bytes, int size)
    {
        m_last = int(hash(bytes, size) % m_slots.size());
        m_lastBytes.assign(bytes, size_t(size));
        QString &slot = m_slots[m_last];
        const bool hit = !slot.isNull() && holds(slot, bytes, size);
        if (!hit)
            slot = decode(bytes, size);
        count(hit);
        return slot;
    }

    // A column of names or numbers hardly repeats: it is read plainly after a short trial.
    void count(bool hit)
    {
        m_hits += hit;
        if (++m_reads == kTrialReads && m_hits < kTrialReads / 8)
            m_plain = true;
    }

    static constexpr int kTrialReads = 64;

    // Stored texts are mostly ASCII, which widens byte by byte (Qt's Latin-1 widening does it
    // several bytes at a time); anything else goes through the UTF-8 decoder.
    static QString decode(const char *bytes, int size)
    {
        if (size == 0 || !isAscii(bytes, size))
            return QString::fromUtf8(bytes, size);
        return QString::fromLatin1(bytes, size);
    }

    static bool isAscii(const char *bytes, int size)
    {
        quint64 high = 0;
        int i = 0;
        for (; i + 8 <= size; i += 8) {
            quint64 word;
            std::memcpy(&word, bytes + i, sizeof word);
            high |= word;
        }
        for (; i < size; ++i)
            high |= static_cast<unsigned char>(bytes[i]);
        return (high & 0x8080808080808080ULL) == 0;
    }

    // Whether `text` equals the UTF-8 `bytes`: compared as ASCII while they are, decoded otherwise.
    static bool holds(const QString &text, const char *bytes, int size)
    {
        const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
        const qsizetype length = text.size();
        for (int i = 0; i < size; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte >= 0x80)
                return QAnyStringView::equal(QUtf8StringView(bytes, size), text);
            if (i >= length || chars[i] != byte)
                return false;
        }
        return length == size;
    }

    // FNV-1a over the length and the first bytes, enough to tell short repeated texts apart.
    static size_t hash(const char *bytes, int size)
    {
        quint32 h = 2166136261u ^ quint32(size);
        for (int i = 0, n = std::min(size, 24); i < n; ++i)
            h = (h ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
        return h;
    }

    std::array<QString, 16> m_slots;
    int m_last = -1;         // the slot of the text read last
    std::string m_lastBytes; // and its stored bytes
    int m_reads = 0;
    int m_hits = 0;
    bool m_plain = false;
};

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

// A value of the current row as SQLiteCpp hands it out (single reads by id, hand-written selects).
class ColumnCell
{
public:
    explicit ColumnCell(const SQLite::Column &value) : m_value(value) {}
    int type() const { return m_value.getType(); }
    qint64 integer() const { return m_value.getInt64(); }
    double real() const { return m_value.getDouble(); }
    QString text() const { return QString::fromUtf8(m_value.getText(), m_value.getBytes()); }

private:
    const SQLite::Column &m_value;
};

// A value of the current row read straight from the prepared statement (the lists), its text
// taken through the column's memo of recent texts.
class StatementCell
{
public:
    StatementCell(sqlite3_stmt *statement, int index, RecentTexts &texts)
        : m_value(sqlite3_column_value(statement, index)), m_texts(texts)
    {
    }
    int type() const { return sqlite3_value_type(m_value); }
    qint64 integer() const { return sqlite3_value_int64(m_value); }
    double real() const { return sqlite3_value_double(m_value); }
    QString text() const
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(m_value));
        return m_texts.text(bytes, sqlite3_value_bytes(m_value));
    }

private:
    sqlite3_value *m_value;
    RecentTexts &m_texts;
};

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

template <class Cell> std::optional<qint64> readInteger(const Cell &value, const char *column)
{
    switch (value.type()) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return value.integer();
    case SQLITE_FLOAT: {
        const double real = std::trunc(value.real());
        if (!(real >= -9.2233720368547758e18 && real < 9.2233720368547758e18))
            failRead(column, QStringLiteral("%1 is not an integer").arg(formatReal(value.real())));
        return qint64(real);
    }
    default: {
        const QString text = value.text();
        const std::optional<qint64> parsed = parseDecimal(text);
        if (!parsed)
            failRead(column,
                     QStringLiteral("\"%1\" is not a decimal integer").arg(InputLimits::shortValue(text)));
        return parsed;
    }
    }
}

template <class T, class Cell> std::optional<T> readStored(const Cell &value, const char *column)
{
    if constexpr (std::is_same_v<T, qint64>) {
        return readInteger(value, column);
    } else if constexpr (std::is_same_v<T, double>) {
        switch (value.type()) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return double(value.integer());
        case SQLITE_FLOAT:
            return value.real();
        default:
            failRead(column,
                     QStringLiteral("\"%1\" is not a number").arg(InputLimits::shortValue(value.text())));
        }
    } else if constexpr (std::is_same_v<T, bool>) {
        switch (value.type()) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return value.integer() != 0;
        case SQLITE_FLOAT:
            return value.real() != 0.0;
        default:
            return true;
        }
    } else if constexpr (std::is_same_v<T, QString>) {
        if (value.type() == SQLITE_NULL)
            return std::nullopt;
        return value.text();
    } else {
        static_assert(std::is_same_v<T, Timestamp>);
        const std::optional<qint64> seconds = readInteger(value, column);
        if (!seconds)
            return std::nullopt;
        if (*seconds > kMaxSeconds || *seconds < -kMaxSeconds)
            failRead(column, QStringLiteral("%1 seconds is out of the range of a time").arg(*seconds));
        return Timestamp::fromSecs(*seconds);
    }
}

// Stores one value read for a column in the record, refusing NULL where the field cannot hold it.
template <class Column, class R, class T>
void storeField(R &record, const Column &column, std::optional<T> value)
{
    if constexpr (Column::nullable) {
        record.*column.field = std::move(value);
    } else {
        if (!value)
            failRead(column.sql, QStringLiteral("null in a column that cannot be null"));
        record.*column.field = std::move(*value);
    }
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

QByteArray columnPrefix(const QString &tablePrefix)
{
    return tablePrefix.isEmpty() ? QByteArray() : (tablePrefix + QLatin1Char('.')).toUtf8();
}

// Where each column of a record type stood in the last row read. Looking a column up by name costs a
// map search per column and row; a long list would pay it hundreds of thousands of times. A cached
// position is trusted only for the same statement text and prefix, and while the row still has that
// column's name there (a name that appears twice would otherwise keep the earlier of the two).
struct ColumnPositions
{
    std::string query;
    QByteArray prefix;
    std::vector<int> indices;
};

template <class R> R readRecord(const SQLite::Statement &row, const QString &tablePrefix)
{
    const QByteArray prefix = columnPrefix(tablePrefix);
    thread_local ColumnPositions positions;
    if (positions.prefix != prefix || positions.query != row.getQuery()) {
        positions.query = row.getQuery();
        positions.prefix = prefix;
        positions.indices.clear();
    }
    size_t position = 0;
    R record;
    forEachColumn<R>([&](const auto &column) {
        using Base = typename std::decay_t<decltype(column)>::Base;
        if (positions.indices.size() <= position)
            positions.indices.push_back(-1);
        int &index = positions.indices[position++];
        if (!columnNamed(row, index, prefix, column.sql))
            index = columnIndex(row, prefix, column.sql);
        std::optional<Base> value;
        if (index >= 0)
            value = readStored<Base>(ColumnCell(row.getColumn(index)), column.sql);
        storeField(record, column, std::move(value));
    });
    return record;
}

} // namespace

template <class R>
RecordReader<R>::RecordReader(sqlite3_stmt *statement, const QString &tablePrefix) : m_statement(statement)
{
    const QByteArray prefix = columnPrefix(tablePrefix);
    forEachColumn<R>([&](const auto &column) {
        m_indices.push_back(resultColumn(statement, (prefix + column.sql).constData()));
    });
    m_texts.resize(m_indices.size());
}

template <class R> RecordReader<R>::~RecordReader() = default;

template <class R> R RecordReader<R>::read()
{
    R record;
    readInto(record);
    return record;
}

template <class R> void RecordReader<R>::readInto(R &record)
{
    size_t position = 0;
    forEachColumn<R>([&](const auto &column) {
        using Column = std::decay_t<decltype(column)>;
        using Base = typename Column::Base;
        const size_t at = position++;
        const int index = m_indices[at];
        if (index < 0) {
            storeField(record, column, std::optional<Base>());
            return;
        }
        // The stored type each field is written with goes straight into the field; anything else
        // (NULL, a number kept as text, an integer in a real column) takes the general conversion
        // with its errors.
        sqlite3_value *value = sqlite3_column_value(m_statement, index);
        const int type = sqlite3_value_type(value);
        auto &field = record.*column.field;
        if constexpr (Column::nullable) {
            if (type == SQLITE_NULL) {
                field.reset();
                return;
            }
        }
        if constexpr (std::is_same_v<Base, double>) {
            if (type == SQLITE_FLOAT) {
                field = sqlite3_value_double(value);
                return;
            }
        } else if constexpr (std::is_same_v<Base, qint64>) {
            if (type == SQLITE_INTEGER) {
                field = sqlite3_value_int64(value);
                return;
            }
        } else if constexpr (std::is_same_v<Base, QString>) {
            if (type == SQLITE_TEXT) {
                field = m_texts[at].text(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                         sqlite3_value_bytes(value));
                return;
            }
        } else if constexpr (std::is_same_v<Base, Timestamp>) {
            if (type == SQLITE_INTEGER) {
                const qint64 seconds = sqlite3_value_int64(value);
                if (seconds <= kMaxSeconds && seconds >= -kMaxSeconds) {
                    field = Timestamp::fromSecs(seconds);
                    return;
                }
            }
        }
        storeField(record, column,
                   readStored<Base>(StatementCell(m_statement, index, m_texts[at]), column.sql));
    });
}

#define INSTANTIATE_READER(X) template class RecordReader<X>;
TOLVEN_FOR_EACH_RECORD(INSTANTIATE_READER)
#undef INSTANTIATE_READER

namespace {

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

#define APPLY_CHANGE(field) change(copy.field, changes.field);
#define DEFINE_COPY_WITH(X, CHANGES)                                                                         \
    X X::copyWith(const Changes &changes) const                                                              \
    {                                                                                                        \
        X copy = *this;                                                                                      \
        CHANGES(APPLY_CHANGE)                                                                                \
        return copy;                                                                                         \
    }
DEFINE_COPY_WITH(Party, TOLVEN_PARTIES_CHANGES)
DEFINE_COPY_WITH(Person, TOLVEN_PERSONS_CHANGES)
DEFINE_COPY_WITH(LedgerTransaction, TOLVEN_LEDGER_TRANSACTIONS_CHANGES)
DEFINE_COPY_WITH(Product, TOLVEN_PRODUCTS_CHANGES)
DEFINE_COPY_WITH(Purchase, TOLVEN_PURCHASES_CHANGES)
DEFINE_COPY_WITH(Sale, TOLVEN_SALES_CHANGES)
#undef DEFINE_COPY_WITH
#undef APPLY_CHANGE
