#include "core/amount_text.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace AmountText {

std::optional<double> parsePlainDecimal(const QString &text)
{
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
    if (!std::isfinite(value))
        return QString::number(value);
    // Fixed notation, as few digits as read back the same value; fast enough to run over a whole
    // book on every keystroke of the search.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace AmountText
