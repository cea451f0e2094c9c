/*
 * Formats amounts, days and screen-reader phrases in a fixed English (United States) locale,
 * whatever the system's; spokenAmount builds on toFormattedString, so both show one figure.
 */
#include "core/format.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <cmath>

QString toFormattedString(double value)
{
    if (std::isnan(value))
        return QStringLiteral("0");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");

    // Rounded through the two-decimal text, as the displayed figure must agree with it.
    double rounded = QString::number(value, 'f', 2).toDouble();
    if (rounded == 0.0)
        rounded = 0.0; // drops the sign of -0
    // Built once and reused for every call.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A value that is whole after rounding prints with no decimals: 1234.999 gives the text
    // 1235.00, then 1,235.
    if (rounded == std::trunc(rounded))
        return english.toString(rounded, 'f', 0);
    QString text = english.toString(rounded, 'f', 2);
    // Trailing zeros of the two decimals go: 12.50 becomes 12.5.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QLocale displayLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString spokenAmount(double value)
{
    return toFormattedString(value) + QStringLiteral(" Tk");
}

QString spokenDay(const QDate &day)
{
    return displayLocale().toString(day, QStringLiteral("d MMMM yyyy"));
}

QString spokenRow(const QStringList &parts)
{
    QStringList said;
    // Parts are trimmed and blank ones skipped, so " a ", "", "b" reads "a, b".
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            said << part.trimmed();
    return said.join(QStringLiteral(", "));
}
