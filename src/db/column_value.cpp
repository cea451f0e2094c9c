/*
 * Binds, hashes and prints the typed column values that value sets and records hand to statements.
 * bindColumnValue turns each variant alternative into its stored SQLite form. formatRealInto
 * writes reals as the shortest text that reads back to the same value, and formatReal and
 * columnValueText reuse it. The qHash overloads fold a whole column map into one seed, taking the
 * name and the value of each entry.
 */
#include "db/column_value.h"

#include <QHash>
#include <SQLiteCpp/Exception.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

bool operator==(const ColumnEntry &a, const ColumnEntry &b)
{
    return qstrcmp(a.name, b.name) == 0 && a.value == b.value;
}

// Null hashes to the seed unchanged; every other alternative goes to the qHash overload for its
// own type.
size_t qHash(const ColumnValue &value, size_t seed) noexcept
{
    return std::visit(
        [seed](const auto &v) -> size_t {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return seed;
            else if constexpr (std::is_same_v<V, double>)
                return ::qHash(v == 0.0 ? 0.0 : v, seed); // 0.0 == -0.0 must hash alike
            else
                return ::qHash(v, seed);
        },
        value);
}

// Entries are folded in sequence, so the same entries in another order give another hash, just as
// vector equality is order-sensitive.
size_t qHash(const ColumnMap &columns, size_t seed) noexcept
{
    for (const ColumnEntry &entry : columns)
        seed = qHashMulti(seed, QByteArrayView(entry.name), entry.value);
    return seed;
}

void bindColumnValue(sqlite3_stmt *statement, int index, const ColumnValue &value)
{
    int rc = SQLITE_OK;
    // The case numbers follow the alternative order of ColumnValue: monostate, qint64, double,
    // bool, QString, Timestamp. Reordering the variant would bind values under the wrong cases.
    switch (value.index()) {
    case 0:
        rc = sqlite3_bind_null(statement, index);
        break;
    case 1:
        rc = sqlite3_bind_int64(statement, index, std::get<qint64>(value));
        break;
    case 2:
        rc = sqlite3_bind_double(statement, index, std::get<double>(value));
        break;
    case 3:
        rc = sqlite3_bind_int(statement, index, std::get<bool>(value) ? 1 : 0);
        break;
    case 4: {
        const QByteArray utf8 = std::get<QString>(value).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // at the end of this case.
        rc = sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    case 5:
        rc = sqlite3_bind_int64(statement, index, std::get<Timestamp>(value).secs());
        break;
    }
    if (rc != SQLITE_OK)
        throw SQLite::Exception(sqlite3_db_handle(statement), rc);
}

int formatRealInto(double value, char (&buffer)[32])
{
    const auto put = [&buffer](const char *text) {
        const int length = int(qstrlen(text));
        memcpy(buffer, text, size_t(length));
        return length;
    };
    if (std::isnan(value))
        return put("NaN");
    if (std::isinf(value))
        return put(value > 0 ? "Infinity" : "-Infinity");
    char *const end = buffer + sizeof buffer;
    const double magnitude = std::fabs(value);
    // Plain decimals between 1e-6 and 1e21, exponent form outside: the text that backup files have
    // always carried, so that a file written today reads the same in an older Tolven.
    if (magnitude != 0.0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
        // Example: 1e-7 and 2.5e21 take this branch. 0.0 does not, since zero is excluded, and it
        // prints in fixed form as "0.0" (or "-0.0").
        char *last = std::to_chars(buffer, end, value, std::chars_format::scientific).ptr;
        // to_chars pads the exponent to two digits ("1e-07"); the shortest form has none ("1e-7").
        char *digits = std::find(buffer, last, 'e') + 2;
        // digits starts two past 'e', skipping the sign that scientific to_chars always writes.
        // The loop keeps at least one exponent digit, so "1e-07" becomes "1e-7" and "1e+100" stays
        // as it is.
        while (digits < last - 1 && *digits == '0') {
            std::move(digits + 1, last, digits);
            --last;
        }
        return int(last - buffer);
    }
    char *last = std::to_chars(buffer, end, value, std::chars_format::fixed).ptr;
    // A whole number has no point in fixed form, so "1500" becomes "1500.0". Within the fixed
    // range the text stays under 25 characters, which leaves room for the two added bytes in the
    // 32-byte buffer.
    if (std::find(buffer, last, '.') == last) {
        *last++ = '.';
        *last++ = '0';
    }
    return int(last - buffer);
}

QString formatReal(double value)
{
    char buffer[32];
    return QString::fromLatin1(buffer, formatRealInto(value, buffer));
}

QString columnValueText(const ColumnValue &value)
{
    return std::visit(
        [](const auto &v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return QStringLiteral("null");
            else if constexpr (std::is_same_v<V, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<V, double>)
                return formatReal(v);
            else if constexpr (std::is_same_v<V, bool>)
                return v ? QStringLiteral("true") : QStringLiteral("false");
            else if constexpr (std::is_same_v<V, QString>)
                return v;
            else
                return v.toString();
        },
        value);
}

// Every message gets the "FormatException: " prefix before it reaches what().
FormatException::FormatException(const QString &message)
    : std::runtime_error(QStringLiteral("FormatException: %1").arg(message).toStdString())
{
}
