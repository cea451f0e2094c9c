/*
 * Checks a write against its table's column rules and turns any failures into an
 * InvalidDataException. Each of the three validateIntegrity forms walks the table's columns with
 * forEachColumn and reduces one column's input to a Presence. That Presence records whether the
 * column is present, whether it is null, and its text or number, and check judges it. ensureValid
 * runs the same check and hands the failures to throwIfInvalid. The exception text lists every
 * value, with contact columns masked and the other values shortened.
 */
#include "db/validation.h"

#include "core/input_limits.h"
#include "db/record_tables.h"

namespace {

const QString kNotNullable = QStringLiteral(
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
const QString kRequired = QStringLiteral("This value was required, but isn't present");

// What the test of one column sees: whether it is present, whether it is null, and its text if any.
struct Presence
{
    bool present = false;
    bool null = false;
    // Only one of `text` and `number` is ever set, because a value is either a QString, a double
    // or neither. A column therefore gets at most the length test or the number test, never both.
    const QString *text = nullptr;
    const double *number = nullptr;
};

// The tests run in order and each early return ends the column. An absent column is judged only as
// required, and only when inserting. A null is judged only for nullability. Only a real value
// reaches the length and number tests. Example: a 120-character text with maxLength 100 gives one
// failure, while maxLength 0 turns the length test off.
template <class Column>
void check(const Column &column, const Presence &presence, bool isInserting, VerificationResult &result)
{
    if (!presence.present) {
        if (isInserting && column.required())
            result.push_back({QLatin1String(column.name), kRequired});
        return;
    }
    if (presence.null) {
        if (!Column::nullable)
            result.push_back({QLatin1String(column.name), kNotNullable});
        return;
    }
    const int maxLength = column.spec.maxLength;
    if (presence.text && maxLength > 0 && presence.text->size() > maxLength)
        result.push_back({QLatin1String(column.name),
                          QStringLiteral("Must at most be %1 characters long.").arg(maxLength)});
    // Every real column holds an amount, price, quantity or rate: an infinite or absurdly large one
    // would make balances and totals infinite for good.
    if (presence.number && !InputLimits::acceptsNumber(*presence.number))
        result.push_back({QLatin1String(column.name),
                          InputLimits::numberTooLargeText(QStringLiteral("The value")) + QLatin1Char('.')});
}

// Any type other than QString or double yields a present value with neither pointer set, so only
// the presence tests apply to it.
template <class T> Presence presenceOf(const T &value)
{
    if constexpr (std::is_same_v<T, QString>)
        return {true, false, &value, nullptr};
    else if constexpr (std::is_same_v<T, double>)
        return {true, false, nullptr, &value};
    else
        return {true, false, nullptr, nullptr};
}

// An empty optional is a present null. A filled one is judged as its inner value.
template <class T> Presence presenceOf(const std::optional<T> &value)
{
    if (!value)
        return {true, true, nullptr};
    return presenceOf(*value);
}

// One value of a refused write as the error text shows it: cut short, and contacts masked, since the
// text reaches notices and the console.
QString valueForError(const char *sqlName, const ColumnValue &value)
{
    // Masking applies only to text values whose SQL column name contains "phone", "email" or
    // "address". Every other value is only shortened.
    const QString text = columnValueText(value);
    const QLatin1String name(sqlName);
    if (std::holds_alternative<QString>(value) &&
        (name.contains(QLatin1String("phone")) || name.contains(QLatin1String("email")) ||
         name.contains(QLatin1String("address"))))
        return InputLimits::maskedContact(text);
    return InputLimits::shortValue(text);
}

// The value set or record in the form of its toString(), each value passed through valueForError.
template <ValueSet C> QString describeForError(const C &values)
{
    QString text = QLatin1String(TableOf<C>::type::valueSetName) + QLatin1Char('(');
    bool first = true;
    forEachColumn<C>([&](const auto &column) {
        // The `first` flag puts ", " before every column except the first.
        text += QLatin1String(first ? "" : ", ") + QLatin1String(column.name) + QLatin1String(": ");
        first = false;
        const auto &field = values.*column.value;
        // Absent columns print as Value.absent(), so the message shows which columns the write
        // left alone.
        text += field.present()
                    ? QLatin1String("Value(") + valueForError(column.sql, toColumnValue(field.value())) +
                          QLatin1Char(')')
                    : QStringLiteral("Value.absent()");
    });
    return text + QLatin1Char(')');
}

template <RowRecord R> QString describeForError(const R &record)
{
    QString text = QLatin1String(Table<R>::recordName) + QLatin1Char('(');
    bool first = true;
    forEachColumn<R>([&](const auto &column) {
        text += QLatin1String(first ? "" : ", ") + QLatin1String(column.name) + QLatin1String(": ") +
                valueForError(column.sql, toColumnValue(record.*column.field));
        first = false;
    });
    return text + QLatin1Char(')');
}

template <class X> void throwIfInvalid(const X &values, const VerificationResult &failures)
{
    // With no failures the function returns before building the message, so describeForError runs
    // only for a refused write.
    if (failures.empty())
        return;
    QString message = QStringLiteral("Sorry, ") + describeForError(values) +
                      QStringLiteral(" cannot be used for that because: \n");
    for (const VerificationFailure &failure : failures)
        message +=
            QStringLiteral("• ") + failure.field + QStringLiteral(": ") + failure.text + QLatin1Char('\n');
    throw InvalidDataException(message);
}

} // namespace

// The UTF-8 text is built once here, so what() returns a pointer that stays valid for the
// exception's whole life.
InvalidDataException::InvalidDataException(QString message)
    : m_message(std::move(message)), m_text((QStringLiteral("InvalidDataException: ") + m_message).toUtf8())
{
}

template <ValueSet C> VerificationResult validateIntegrity(const C &values, bool isInserting)
{
    VerificationResult result;
    forEachColumn<C>([&](const auto &column) {
        const auto &field = values.*column.value;
        // An absent field is passed as a default Presence, meaning not present.
        check(column, field.present() ? presenceOf(field.value()) : Presence(), isInserting, result);
    });
    return result;
}

template <RowRecord R> VerificationResult validateIntegrity(const R &record, bool isInserting)
{
    VerificationResult result;
    forEachColumn<R>([&](const auto &column) {
        // A null field takes no part, as in toColumns(skipNulls = true).
        const Presence presence = presenceOf(record.*column.field);
        // A null field turns into "not present". On insert, a required column left null therefore
        // reports kRequired and never kNotNullable.
        check(column, presence.null ? Presence() : presence, isInserting, result);
    });
    return result;
}

template <ValueSet C> VerificationResult validateIntegrity(const ColumnMap &columns, bool isInserting)
{
    VerificationResult result;
    forEachColumn<C>([&](const auto &column) {
        Presence presence;
        // The whole map is scanned without stopping, so if a column appears twice, the last entry
        // decides. Entries whose name matches none of C's columns are never looked at.
        for (const ColumnEntry &entry : columns) {
            if (qstrcmp(entry.name, column.sql) != 0)
                continue;
            presence.present = true;
            // A std::monostate value is how the map holds SQL NULL.
            presence.null = std::holds_alternative<std::monostate>(entry.value);
            presence.text = std::get_if<QString>(&entry.value);
            presence.number = std::get_if<double>(&entry.value);
        }
        check(column, presence, isInserting, result);
    });
    return result;
}

template <ValueSet C> void ensureValid(const C &values, bool isInserting)
{
    throwIfInvalid(values, validateIntegrity(values, isInserting));
}

template <RowRecord R> void ensureValid(const R &record, bool isInserting)
{
    throwIfInvalid(record, validateIntegrity(record, isInserting));
}

// validateIntegrity and ensureValid are instantiated for every value set and record the macros
// list. Any type outside those lists fails to link.
#define INSTANTIATE(X)                                                                                       \
    template VerificationResult validateIntegrity<X>(const X &, bool);                                       \
    template void ensureValid<X>(const X &, bool);
TOLVEN_FOR_EACH_VALUE_SET(INSTANTIATE)
TOLVEN_FOR_EACH_RECORD(INSTANTIATE)
#undef INSTANTIATE

#define INSTANTIATE_MAP(C) template VerificationResult validateIntegrity<C>(const ColumnMap &, bool);
TOLVEN_FOR_EACH_VALUE_SET(INSTANTIATE_MAP)
#undef INSTANTIATE_MAP
