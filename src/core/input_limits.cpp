#include "core/input_limits.h"

#include <cmath>

namespace InputLimits {

bool acceptsNumber(double value)
{
    return std::isfinite(value) && std::fabs(value) < maxMagnitude;
}

QString numberTooLargeText(const QString &subject)
{
    return subject + QStringLiteral(" is too large (the limit is 10,000,000,000,000)");
}

QString shortValue(const QString &value, int maxLength)
{
    if (value.size() <= maxLength)
        return value;
    int cut = maxLength;
    // Never split a surrogate pair: half a character would print as a replacement box.
    if (cut > 0 && value.at(cut - 1).isHighSurrogate())
        --cut;
    return value.left(cut) + QStringLiteral("… (%1 characters)").arg(value.size());
}

QString maskedContact(const QString &value)
{
    if (value.isEmpty())
        return value;
    // A short contact would be half given away by its first characters.
    return value.size() > 6 ? value.left(2) + QStringLiteral("***") : QStringLiteral("***");
}

} // namespace InputLimits
