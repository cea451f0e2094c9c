/*
 * Turns typed amount text into a checked number, turns a stored amount back into editable text,
 * and reduces a typed phone number to a chat address.
 */
#include "ledger/ledger_input.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

std::optional<double> LedgerInput::parsePositiveAmount(const QString &text)
{
    static const QRegularExpression plainDecimal(QStringLiteral("^(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString trimmed = text.trimmed();
    if (!plainDecimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

QString LedgerInput::amountText(double amount)
{
    // Fixed format without a precision gives the shortest digits that read back the same; 400
    // bytes holds the longest such form of a finite double, about 309 digits.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString LedgerInput::chatNumber(const QString &phone)
{
    QString kept;
    for (const QChar c : phone) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+'))
            kept += c;
    }
    // A leading 0 is replaced by the country code, so "017 12" keeps "01712" and becomes
    // "+8801712"; a number already starting with the code only gains "+".
    if (kept.startsWith(QLatin1Char('+')))
        return kept;
    if (kept.startsWith(QLatin1Char('0')))
        return QStringLiteral("+880") + kept.mid(1);
    if (kept.startsWith(QStringLiteral("880")))
        return QLatin1Char('+') + kept;
    return QStringLiteral("+880") + kept;
}
