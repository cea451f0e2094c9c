#include "core/input_limits.h"

#include <algorithm>
#include <cmath>

namespace InputLimits {

bool acceptsNumber(double value)
{
    return std::isfinite(value) && std::fabs(value) < maxMagnitude;
}

bool showsAsPositive(double amount)
{
    // Half a paisa and more rounds to 0.01 on screen.
    return std::isfinite(amount) && amount >= 0.005;
}

bool acceptsDate(const QDateTime &date)
{
    return date.isValid() && date.date().year() >= 1900 && date.date().year() <= 9999;
}

bool hasControlCharacters(const QString &text, bool lineBreaks)
{
    return std::any_of(text.cbegin(), text.cend(), [lineBreaks](QChar c) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return !lineBreaks;
        return c.category() == QChar::Other_Control;
    });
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
