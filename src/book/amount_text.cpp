/*
 * Reads and writes amounts as plain decimal text, whatever the user's locale.
 */
#include "book/amount_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace AmountText {

std::optional<double> parsePlainDecimal(const QString &text)
{
    // Only an optional sign and digits with at most one point: the pattern lets "12." and ".5"
    // through and refuses "1e3", "." and "1,000".
    static const QRegularExpression plain(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    const QString trimmed = text.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString shortest(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Integral values gain ".0", so 5 gives "5.0".
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace AmountText
