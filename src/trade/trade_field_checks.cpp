/*
 * Validates the product and party form fields; each check returns the message to show, or an empty
 * string when the value is accepted. productProblem and partyProblem run every field check in form
 * order and keep the first refusal. labelled puts the field name before the amount messages, which
 * do not name their field. Name limits are read from the database schema; the other limits come
 * from the header's constants.
 */
#include "trade/trade_field_checks.h"

#include "core/input_limits.h"
#include "db/schema.h"
#include "trade/purchase_sales_controller.h"

#include <cmath>

namespace TradeFieldChecks {

namespace {

int nameLimit(const char *table)
{
    // Uses the column's maxLength from the schema, so the form and the stored table agree on the
    // bound.
    return schemaTable(QString::fromLatin1(table)).column(QStringLiteral("name")).maxLength;
}

QString optionalLength(const QString &label, const std::optional<QString> &text, int limit)
{
    // An absent text is accepted; only a present one is measured.
    return text ? length(label, *text, limit) : QString();
}

// The first non-empty message of a list, in form order.
std::optional<QString> first(std::initializer_list<QString> messages)
{
    // The messages are all built before this loop runs; it only picks the first one that is not
    // empty.
    for (const QString &message : messages)
        if (!message.isEmpty())
            return message;
    return std::nullopt;
}

QString labelled(const QString &label, const QString &message)
{
    // An accepted value stays empty, so first skips it instead of finding a bare "Label: ".
    return message.isEmpty() ? message : label + QStringLiteral(": ") + message;
}

} // namespace

QString productName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Product name is required");
    // QString::size counts UTF-16 units, so a character outside the basic plane counts as two.
    if (name.size() > nameLimit("products"))
        return QStringLiteral("Product name can be at most %1 characters").arg(nameLimit("products"));
    return {};
}

QString partyName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Name is required");
    if (name.size() > nameLimit("parties"))
        return QStringLiteral("Name can be at most %1 characters").arg(nameLimit("parties"));
    return {};
}

QString length(const QString &label, const QString &text, int limit)
{
    return text.size() > limit ? QStringLiteral("%1 can be at most %2 characters").arg(label).arg(limit)
                               : QString();
}

QString email(const QString &text)
{
    // The only shape checked is the presence of "@". An empty text passes both this check and the
    // length check.
    if (!text.isEmpty() && !text.contains(QLatin1Char('@')))
        return QStringLiteral("Invalid email");
    return length(QStringLiteral("Email"), text, maxEmailLength);
}

QString amount(double value)
{
    // This is checked first. A NaN fails every comparison, and negative infinity reads "Invalid"
    // rather than "Cannot be negative".
    if (!std::isfinite(value))
        return QStringLiteral("Invalid");
    if (!InputLimits::acceptsNumber(value))
        return InputLimits::numberTooLargeText();
    if (value < 0)
        return QStringLiteral("Cannot be negative");
    return {};
}

std::optional<QString> productProblem(const ProductFields &fields)
{
    // A negative selling price gives "Selling Price: Cannot be negative". The name and length
    // messages already name their field, so they are not labelled.
    return first({productName(fields.name), optionalLength(QStringLiteral("SKU"), fields.sku, maxSkuLength),
                  optionalLength(QStringLiteral("Image URL"), fields.imageUrl, maxImageUrlLength),
                  labelled(QStringLiteral("Selling Price"), amount(fields.sellingPrice)),
                  labelled(QStringLiteral("Purchase Price"), amount(fields.purchasePrice)),
                  length(QStringLiteral("Unit"), fields.unit, maxUnitLength),
                  labelled(QStringLiteral("Minimum Stock Alert"), amount(fields.minimumStock))});
}

std::optional<QString> partyProblem(const PartyFields &fields)
{
    // The type is checked first and must match exactly, in lower case.
    const bool knownType =
        fields.type == QLatin1String("customer") || fields.type == QLatin1String("supplier");
    return first({knownType ? QString() : QStringLiteral("A party is a customer or a supplier"),
                  partyName(fields.name),
                  optionalLength(QStringLiteral("Phone number"), fields.phoneNumber, maxPhoneLength),
                  fields.email ? email(*fields.email) : QString(),
                  optionalLength(QStringLiteral("Address"), fields.address, maxAddressLength),
                  optionalLength(QStringLiteral("Image URL"), fields.imageUrl, maxImageUrlLength)});
}

} // namespace TradeFieldChecks
