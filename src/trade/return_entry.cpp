/*
 * Holds the editable state of one sale or purchase return and checks it before posting. The
 * constructors copy the document's lines into rows, and the three load calls fill in a preview
 * number, the ReturnLimits and a default wallet from the controller. Every row limit is read from
 * m_limits, so all rows count as 0 until loadReturnableQuantities() has succeeded. prepare()
 * checks the ticked rows one by one and then summed per product and per product-and-price, and
 * stores m_posting. post() sends whatever prepare() last stored to the sale or purchase call,
 * chosen by m_kind.
 */
#include "trade/return_entry.h"

#include "core/input_limits.h"
#include "core/ports.h"
#include "trade/document_totals.h"
#include "trade/purchase_sales_controller.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>

// Both constructors call this, and both detail types expose items, item and product under the same
// names. Each document line becomes one row in document order, so a row index names the same line
// in returnable(), setSelected() and prepare(). Two lines of one product stay separate rows.
template <class Details> void ReturnEntry::fillRows(const Details &details)
{
    for (const auto &line : details.items)
        m_rows.append({.productId = line.item.productId,
                       .productName = line.product ? line.product->name : QStringLiteral("Unknown"),
                       .unitPrice = line.item.unitPrice,
                       .unit = line.product ? line.product->unit : QStringLiteral("pcs"),
                       .lineQuantity = line.item.quantity});
}

// The return date starts at the clock's current time and can later be replaced through
// setReturnDate(). With no customer row, m_partyName stays empty, so partyName() falls back to the
// walk-in label.
ReturnEntry::ReturnEntry(PurchaseSalesController &shop, const SaleWithDetails &sale)
    : refundText(QStringLiteral("0")), m_shop(shop), m_kind(DocumentKind::Sale), m_documentId(sale.sale.id),
      m_documentNumber(sale.sale.invoiceNumber), m_documentDate(sale.sale.saleDate.toDateTime()),
      m_partyId(sale.sale.customerId), m_documentTotal(sale.sale.totalAmount),
      m_returnDate(Ports::clock().now())
{
    if (sale.customer)
        m_partyName = sale.customer->name;
    fillRows(sale);
}

ReturnEntry::ReturnEntry(PurchaseSalesController &shop, const PurchaseWithDetails &purchase)
    : refundText(QStringLiteral("0")), m_shop(shop), m_kind(DocumentKind::Purchase),
      m_documentId(purchase.purchase.id), m_documentNumber(purchase.purchase.invoiceNumber),
      m_documentDate(purchase.purchase.purchaseDate.toDateTime()), m_partyId(purchase.purchase.supplierId),
      m_documentTotal(purchase.purchase.totalAmount), m_returnDate(Ports::clock().now())
{
    if (purchase.supplier)
        m_partyName = purchase.supplier->name;
    fillRows(purchase);
}

QString ReturnEntry::partyName() const
{
    if (m_partyName)
        return *m_partyName;
    return m_kind == DocumentKind::Sale ? QStringLiteral("Walk-in Customer")
                                        : QStringLiteral("Walk-in Supplier");
}

void ReturnEntry::loadNextReturnNumber()
{
    try {
        m_returnNumber = m_shop.nextReturnNumber();
    } catch (const std::exception &) {
        // The preview stays empty; the save takes its number afresh anyway.
    }
}

void ReturnEntry::loadReturnableQuantities()
{
    try {
        m_limits = m_shop.getReturnLimits(m_kind, m_documentId);
    } catch (const std::exception &e) {
        Ports::notices().error(QStringLiteral("Failed to load returnable quantities: ") +
                               QString::fromUtf8(e.what()));
    }
}

void ReturnEntry::loadDefaultWallet()
{
    try {
        if (const auto wallet = m_shop.defaultWallet())
            m_walletId = wallet->id;
    } catch (const std::exception &) {
        // No wallet is chosen; the user may pick one.
    }
}

// The row's own quantity caps a limit that ReturnLimits::line() has already cut to the product's
// remainder and to stock. For example, a line of 5 with 2 returned earlier and 1 in stock gives 1.
double ReturnEntry::returnable(int row) const
{
    if (!m_limits)
        return 0.0;
    const ReturnItemInput &input = m_rows.at(row);
    return std::min(input.lineQuantity, m_limits->line(input.productId, input.unitPrice));
}

double ReturnEntry::productReturnable(qint64 productId) const
{
    return m_limits ? m_limits->product(productId) : 0.0;
}

// The comparison uses documentLine(), which ignores stock, because line() already includes stock.
// A sale has no stock entry, so a sale row is never bound by stock. For example, 3 left on the
// document and 2 on hand gives true.
bool ReturnEntry::boundByStock(int row) const
{
    if (!m_limits)
        return false;
    const ReturnItemInput &input = m_rows.at(row);
    const std::optional<double> stock = m_limits->stock(input.productId);
    return stock &&
           *stock < std::min(input.lineQuantity, m_limits->documentLine(input.productId, input.unitPrice));
}

QString ReturnEntry::limitText(int row) const
{
    return QStringLiteral("Max: ") + figureText(returnable(row)) +
           (boundByStock(row) ? QStringLiteral(" (in stock)") : QString());
}

QString ReturnEntry::unavailableText(int row) const
{
    return boundByStock(row) ? QStringLiteral("Out of stock") : QStringLiteral("Already fully returned");
}

// Ticking a row with nothing returnable is ignored, and the row stays unticked. The fill goes
// through figureText(), which reads back as the exact limit, so quantityError() never flags it.
void ReturnEntry::setSelected(int row, bool selected)
{
    ReturnItemInput &input = m_rows[row];
    if (selected && returnable(row) <= 0)
        return;
    input.isSelected = selected;
    input.quantityText = selected ? figureText(returnable(row)) : QStringLiteral("0");
}

int ReturnEntry::selectedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const ReturnItemInput &row) { return row.isSelected; }));
}

void ReturnEntry::toggleWallet(qint64 walletId)
{
    if (m_walletId == walletId)
        m_walletId.reset();
    else
        m_walletId = walletId;
}

// Ticked rows with a blank quantity are skipped, and text that does not parse adds 0.
double ReturnEntry::returnTotal() const
{
    DocumentTotals total;
    for (const ReturnItemInput &row : m_rows)
        if (row.isSelected && !row.quantityText.trimmed().isEmpty())
            total.addLine(parseNumber(row.quantityText).value_or(0.0), row.unitPrice);
    return total.subtotal();
}

double ReturnEntry::refundAmount() const
{
    return parseNumber(refundText).value_or(0.0);
}

QString ReturnEntry::quantityError(int row) const
{
    const ReturnItemInput &input = m_rows.at(row);
    if (!input.isSelected)
        return {};
    if (input.quantityText.trimmed().isEmpty())
        return QStringLiteral("Required");
    const auto quantity = parseNumber(input.quantityText);
    if (!quantity || *quantity <= 0)
        return QStringLiteral("Invalid");
    // The limit itself stands above the field already (limitText).
    if (*quantity > returnable(row))
        return overLimitText;
    return {};
}

// A blank refund is accepted here, and refundAmount() then reads it as 0. Without loaded limits,
// only the format and bound checks apply. The summed quantity is passed on so that refundProblem()
// can share the total by quantity when every price is 0.
QString ReturnEntry::refundError() const
{
    if (refundText.trimmed().isEmpty())
        return {};
    const auto refund = parseNumber(refundText);
    if (!refund)
        return QStringLiteral("Invalid");
    if (*refund < 0)
        return QStringLiteral("The refund cannot be negative");
    if (!InputLimits::acceptsNumber(*refund))
        return InputLimits::numberTooLargeText(QStringLiteral("The refund"));
    if (!m_limits)
        return {};
    double quantity = 0;
    for (const ReturnItemInput &row : m_rows)
        if (row.isSelected)
            quantity += parseNumber(row.quantityText).value_or(0.0);
    return m_limits->refundProblem(*refund, returnTotal(), quantity).value_or(QString());
}

std::optional<QString> ReturnEntry::prepare()
{
    // The number is taken before the rows are checked: a refused save still uses it up.
    const QString number = m_shop.drawReturnNumber();
    QList<ReturnItemData> items;
    // The first ticked row that is out of range, or whose text does not parse (read as 0), ends
    // the save with a notice naming that row's limit.
    for (int i = 0; i < m_rows.size(); ++i) {
        const ReturnItemInput &row = m_rows.at(i);
        if (!row.isSelected)
            continue;
        const double quantity = parseNumber(row.quantityText).value_or(0.0);
        const double limit = returnable(i);
        if (quantity <= 0 || quantity > limit)
            return row.productName + QStringLiteral(": সঠিক পরিমাণ দিন (সর্বোচ্চ ") + figureText(limit) +
                   QStringLiteral(")");
        items.append({row.productId, quantity, row.unitPrice});
    }
    // The save is refused when no row is ticked.
    if (items.isEmpty())
        return QStringLiteral("অন্তত একটি প্রোডাক্ট সিলেক্ট করুন");
    // Rows of one product share what that product allows, and rows of one product and price what
    // their line allows: the sums are checked too, so the posting never refuses what the screen let
    // through.
    QHash<qint64, double> perProduct;
    // The key is the exact product id and unit price, as in ReturnLimits, so rows are summed only
    // when their prices are equal as doubles.
    std::map<std::pair<qint64, double>, double> perLine;
    for (const ReturnItemData &item : items) {
        perProduct[item.productId] += item.quantity;
        perLine[{item.productId, item.unitPrice}] += item.quantity;
    }
    // Each row can pass alone while the sum does not. Two rows of product 7 at price 10 holding 3
    // each pass a line limit of 4 one at a time, but their sum of 6 is refused.
    for (const ReturnItemInput &row : m_rows) {
        if (!row.isSelected)
            continue;
        const double productLimit = productReturnable(row.productId);
        const double lineLimit = m_limits ? m_limits->line(row.productId, row.unitPrice) : 0.0;
        if (perProduct.value(row.productId) > productLimit)
            return row.productName + QStringLiteral(": সঠিক পরিমাণ দিন (সর্বোচ্চ ") + figureText(productLimit) +
                   QStringLiteral(")");
        if (perLine[{row.productId, row.unitPrice}] > lineLimit)
            return row.productName + QStringLiteral(": সঠিক পরিমাণ দিন (সর্বোচ্চ ") + figureText(lineLimit) +
                   QStringLiteral(")");
    }

    // An empty reason or empty notes are posted as absent rather than as empty text.
    const std::optional<QString> reasonText = reason.isEmpty() ? std::nullopt : std::optional(reason);
    const std::optional<QString> notesText = notes.isEmpty() ? std::nullopt : std::optional(notes);
    m_posting = {.documentId = m_documentId,
                 .partyId = m_partyId,
                 .items = items,
                 .notes = notesText,
                 .reason = reasonText,
                 .refundAmount = refundAmount(),
                 .date = m_returnDate,
                 .returnNumber = number,
                 .walletId = m_walletId};
    return std::nullopt;
}

std::optional<qint64> ReturnEntry::post()
{
    // m_posting holds default values until prepare() has returned no notice.
    return m_kind == DocumentKind::Sale ? m_shop.createSaleReturn(m_posting)
                                        : m_shop.createPurchaseReturn(m_posting);
}

std::optional<double> ReturnEntry::parseNumber(const QString &text)
{
    // The pattern admits "12", "12.", ".5" and "-3", and rejects exponents, signs other than a
    // leading minus, and inner blanks. The text is trimmed first, so "  5 " reads as 5.
    static const QRegularExpression plain(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // Text that passed the pattern can still fail conversion or give a non-finite value, and such
    // text is treated as unparsed.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString ReturnEntry::figureText(double value)
{
    // A non-finite value is shown as "0" rather than as "inf" or "nan".
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The shortest text that reads back as the same number: the fill of a ticked row equals the
    // limit it is checked against.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
