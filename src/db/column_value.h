#pragma once

// Typed column values: what a record or a value set hands to a statement, one per column, together with
// the helpers that bind them and print them.

#include "db/timestamp.h"

#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3_stmt;

enum class ColumnKind
{
    Integer,
    Real,
    Boolean,
    Text,
    Timestamp,
};

// std::monostate is SQL NULL. The kind of the column decides the alternative; a value set never converts.
using ColumnValue = std::variant<std::monostate, qint64, double, bool, QString, Timestamp>;

struct ColumnEntry
{
    const char *name; // SQL column name, e.g. "is_income"
    ColumnValue value;

    friend bool operator==(const ColumnEntry &a, const ColumnEntry &b);
};

// The result of toColumns: SQL column name to typed value, in the table's column order.
using ColumnMap = std::vector<ColumnEntry>;

size_t qHash(const ColumnValue &value, size_t seed = 0) noexcept;
size_t qHash(const ColumnMap &columns, size_t seed = 0) noexcept;

// Conversions of anything a caller may pass as a bound parameter (the `bindings...` of updateWhere).
inline ColumnValue toColumnValue(std::monostate)
{
    return {};
}
inline ColumnValue toColumnValue(std::nullopt_t)
{
    return {};
}
inline ColumnValue toColumnValue(bool v)
{
    return v;
}
inline ColumnValue toColumnValue(int v)
{
    return qint64(v);
}
inline ColumnValue toColumnValue(long v)
{
    return qint64(v);
}
inline ColumnValue toColumnValue(long long v)
{
    return qint64(v);
}
inline ColumnValue toColumnValue(double v)
{
    return v;
}
inline ColumnValue toColumnValue(const QString &v)
{
    return v;
}
inline ColumnValue toColumnValue(const char *v)
{
    return QString::fromUtf8(v);
}
inline ColumnValue toColumnValue(const Timestamp &v)
{
    return v;
}
inline ColumnValue toColumnValue(const ColumnValue &v)
{
    return v;
}
template <class T> ColumnValue toColumnValue(const std::optional<T> &v)
{
    return v ? toColumnValue(*v) : ColumnValue();
}

// Binds one value at a 1-based parameter index in the stored form: booleans as 1 or 0, timestamps as
// whole seconds since the epoch (truncated), text as UTF-8, NULL as NULL. Throws SQLite::Exception.
void bindColumnValue(sqlite3_stmt *statement, int index, const ColumnValue &value);

// A real in the shortest form that reads back to the same value, with ".0" after a whole number
// ("1500.0", "0.1", "1e+21", "NaN").
QString formatReal(double value);
// The same text written into a buffer (no allocation, for the JSON writer); answers its length.
int formatRealInto(double value, char (&buffer)[32]);
// The diagnostic text of a value: integers in decimal, reals as formatReal, true/false, text unchanged,
// null as "null", timestamps as Timestamp::toString.
QString columnValueText(const ColumnValue &value);

// A value that cannot be turned into a field: a row read from the database or a row object of JSON.
class FormatException : public std::runtime_error
{
public:
    explicit FormatException(const QString &message);
};
