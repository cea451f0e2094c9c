/*
 * Writes and reads the numbers of the buying-and-selling screens: whole, plain and two-decimal
 * texts, checked user numbers with their field messages, the low-stock test, the margin text and a
 * person chip's name and badge. The whole and two-decimal texts, the margin percent and the badge
 * amount go through fixed(), so none of them shows a minus sign on a value that rounds to zero.
 */
#include "trade/trade_text.h"

#include "core/amount_text.h"
#include "core/input_limits.h"

#include <cmath>

namespace TradeText {

namespace {

QString fixed(double value, int decimals)
{
    // For example -0.004 with 2 decimals first gives "-0.00", which reads back as 0 and becomes
    // "0.00"; -0.006 gives "-0.01" and keeps its sign.
    QString text = QString::number(value, 'f', decimals);
    // A value that rounds to zero reads as zero, whichever side it came from.
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0.0)
        text.remove(0, 1);
    return text;
}

} // namespace

QString whole(double value)
{
    return fixed(value, 0);
}

QString plain(double value)
{
    return AmountText::shortest(value);
}

QString twoDecimals(double value)
{
    return fixed(value, 2);
}

std::optional<double> readNumber(const QString &text)
{
    const auto value = AmountText::parsePlainDecimal(text);
    if (!value || !InputLimits::acceptsNumber(*value))
        return std::nullopt;
    return value;
}

QString numberProblem(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Required");
    // A plain decimal that readNumber still refused can only have failed the magnitude limit, so
    // it gets the limit's message.
    if (AmountText::parsePlainDecimal(text))
        return InputLimits::numberTooLargeText();
    return QStringLiteral("Invalid");
}

bool isLowStock(const Product &product)
{
    return product.currentStock <= product.minimumStock;
}

QString profitMargin(const QString &sellingText, const QString &purchaseText)
{
    const double selling = readNumber(sellingText).value_or(0.0);
    const double purchase = readNumber(purchaseText).value_or(0.0);
    // A zero purchase price, which an unreadable text also gives, would divide by zero, so it
    // answers the fixed "0%".
    if (purchase == 0.0)
        return QStringLiteral("0%");
    const double margin = (selling - purchase) / purchase * 100.0;
    // For example selling 120 and purchase 100: (120 − 100) / 100 × 100 = 20, written "20.0%" with
    // the difference "20.00".
    return fixed(margin, 1) + QStringLiteral("% (৳ ") + twoDecimals(selling - purchase) + QLatin1Char(')');
}

QString chipName(const QString &name)
{
    return name.size() <= 12 ? name : name.left(12) + QStringLiteral("...");
}

QString balanceBadge(double balance)
{
    if (balance == 0.0)
        return {};
    return (balance > 0 ? QStringLiteral("৳") : QStringLiteral("-৳")) + whole(std::abs(balance));
}

} // namespace TradeText
