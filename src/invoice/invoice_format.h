#pragma once

#include "core/ports.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// Texts and sums of an invoice. Invoice amounts carry no thousands separators: whole amounts show
// without decimals, others with exactly two, followed by a blank and the currency text.
namespace InvoiceFormat {

// "1200 Tk", "12.50 Tk", "-3 Tk"; 99.999 is not whole and shows "100.00 Tk".
QString price(double amount, const QString &currency);
// The line's "qty" (whole: no decimals, else two) and its "unit": "3 pcs", "2.50 kg".
QString quantity(const QVariantMap &line);
// "qty" × "price"; any "total" key of the line is disregarded.
double lineTotal(const QVariantMap &line);
// The lines' totals added in their order, as the document's own sums add them.
double subTotal(const QList<QVariantMap> &lines);
// The sub total with the invoice's costs, VAT and discount, as the document stores its total.
double grandTotal(const InvoiceViewData &invoice);

// The sample invoice of the settings screen writes amounts rounded to whole numbers (halves
// upwards) and prices and quantities as decimals with their fractional digit ("500.0", "2.0").
QString roundedAmount(double amount, const QString &currency);
QString decimal(double value);

// The invoice number made fit for a file name: path separators, control characters and the
// characters that Windows refuses become "_", and the result is at most maxFileNamePart long.
inline constexpr int maxFileNamePart = 64;
QString fileNamePart(const QString &invoiceNumber);
// "invoice_" + the sanitised number + "_" + epochMs + ".pdf".
QString pdfFileName(const QString &invoiceNumber, qint64 epochMs);

} // namespace InvoiceFormat
