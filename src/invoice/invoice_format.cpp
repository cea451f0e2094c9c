/*
 * Formats invoice amounts, quantities and file names, and computes line, sub and grand totals
 * through DocumentTotals so that they follow the document's own summing. Invoice amounts print
 * whole or with two decimals. The settings sample instead rounds amounts and prints decimals with
 * their fraction. File names are built from the invoice number with unsafe characters replaced.
 */
#include "invoice/invoice_format.h"

#include "trade/document_totals.h"

#include <cmath>

namespace InvoiceFormat {

namespace {

bool isWhole(double value)
{
    // Infinity and NaN are never whole, so they take the two-decimal branch.
    return std::isfinite(value) && std::fmod(value, 1.0) == 0.0;
}

QString wholeOrTwoDecimals(double value)
{
    if (isWhole(value))
        return QString::number(value, 'f', 0);
    return QString::number(value, 'f', 2);
}

DocumentTotals totalsOf(const QList<QVariantMap> &lines)
{
    DocumentTotals totals;
    // Line worths are added in list order, the same order the document's own sums use.
    for (const QVariantMap &line : lines)
        totals.addWorth(lineTotal(line));
    return totals;
}

} // namespace

QString price(double amount, const QString &currency)
{
    return wholeOrTwoDecimals(amount) + QLatin1Char(' ') + currency;
}

QString quantity(const QVariantMap &line)
{
    return wholeOrTwoDecimals(line.value(QStringLiteral("qty")).toDouble()) + QLatin1Char(' ') +
           line.value(QStringLiteral("unit")).toString();
}

double lineTotal(const QVariantMap &line)
{
    return DocumentTotals::lineWorth(line.value(QStringLiteral("qty")).toDouble(),
                                     line.value(QStringLiteral("price")).toDouble());
}

double subTotal(const QList<QVariantMap> &lines)
{
    return totalsOf(lines).subtotal();
}

double grandTotal(const InvoiceViewData &invoice)
{
    return totalsOf(invoice.products)
        .grandTotal({.shipping = invoice.shippingCost,
                     .other = invoice.otherCost,
                     .vat = invoice.vatAmount,
                     .discount = invoice.discountAmount});
}

QString roundedAmount(double amount, const QString &currency)
{
    // floor(x + 0.5) rounds halves upward: 2.5 gives 3 and -2.5 gives -2. The zero test writes any
    // zero result as plain 0.0, so no minus sign shows.
    const double rounded = std::floor(amount + 0.5);
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0) + QLatin1Char(' ') + currency;
}

QString decimal(double value)
{
    if (isWhole(value))
        return QString::number(value, 'f', 1);
    // The 'g' format with 15 significant digits drops trailing zeros: 2.5 prints as "2.5". A whole
    // 500 takes the branch above and prints as "500.0".
    return QString::number(value, 'g', 15);
}

QString fileNamePart(const QString &invoiceNumber)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(invoiceNumber.size());
    for (const QChar c : invoiceNumber) {
        // Code units below 0x20, DEL, and any other Unicode control character all become "_".
        const bool control =
            c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
        out += (control || refused.contains(c)) ? QLatin1Char('_') : c;
    }
    // Cut at a character boundary so that no half of a surrogate pair remains.
    if (out.size() > maxFileNamePart) {
        int cut = maxFileNamePart;
        // Example: if a surrogate pair sits at indices 63 and 64, cutting at 64 would keep its
        // high half alone, so the cut moves to 63.
        if (out.at(cut - 1).isHighSurrogate())
            --cut;
        out.truncate(cut);
    }
    return out;
}

QString pdfFileName(const QString &invoiceNumber, qint64 epochMs)
{
    // Because epochMs follows the number, two files made from the same invoice number at different
    // milliseconds get different names.
    return QStringLiteral("invoice_") + fileNamePart(invoiceNumber) + QLatin1Char('_') +
           QString::number(epochMs) + QStringLiteral(".pdf");
}

} // namespace InvoiceFormat
