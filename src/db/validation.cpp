#include "db/validation.h"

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
    const QString *text = nullptr;
};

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
    if (presence.text && column.maxLength > 0 && presence.text->size() > column.maxLength)
        result.push_back({QLatin1String(column.name),
                          QStringLiteral("Must at most be %1 characters long.").arg(column.maxLength)});
}

template <class T> Presence presenceOf(const T &value)
{
    if constexpr (std::is_same_v<T, QString>)
        return {true, false, &value};
    else
        return {true, false, nullptr};
}

template <class T> Presence presenceOf(const std::optional<T> &value)
{
    if (!value)
        return {true, true, nullptr};
    return presenceOf(*value);
}

template <class X> void throwIfInvalid(const X &values, const VerificationResult &failures)
{
    if (failures.empty())
        return;
    QString message = QStringLiteral("Sorry, ") + values.toString() +
                      QStringLiteral(" cannot be used for that because: \n");
    for (const VerificationFailure &failure : failures)
        message +=
            QStringLiteral("• ") + failure.field + QStringLiteral(": ") + failure.text + QLatin1Char('\n');
    throw InvalidDataException(message);
}

} // namespace

InvalidDataException::InvalidDataException(QString message)
    : m_message(std::move(message)), m_text((QStringLiteral("InvalidDataException: ") + m_message).toUtf8())
{
}

template <ValueSet C> VerificationResult validateIntegrity(const C &values, bool isInserting)
{
    VerificationResult result;
    forEachColumn<C>([&](const auto &column) {
        const auto &field = values.*column.value;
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
        check(column, presence.null ? Presence() : presence, isInserting, result);
    });
    return result;
}

template <ValueSet C> VerificationResult validateIntegrity(const ColumnMap &columns, bool isInserting)
{
    VerificationResult result;
    forEachColumn<C>([&](const auto &column) {
        Presence presence;
        for (const ColumnEntry &entry : columns) {
            if (qstrcmp(entry.name, column.sql) != 0)
                continue;
            presence.present = true;
            presence.null = std::holds_alternative<std::monostate>(entry.value);
            presence.text = std::get_if<QString>(&entry.value);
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

#define INSTANTIATE(X)                                                                                       \
    template VerificationResult validateIntegrity<X>(const X &, bool);                                       \
    template void ensureValid<X>(const X &, bool);
TOLVEN_FOR_EACH_VALUE_SET(INSTANTIATE)
TOLVEN_FOR_EACH_RECORD(INSTANTIATE)
#undef INSTANTIATE

#define INSTANTIATE_MAP(C) template VerificationResult validateIntegrity<C>(const ColumnMap &, bool);
TOLVEN_FOR_EACH_VALUE_SET(INSTANTIATE_MAP)
#undef INSTANTIATE_MAP
