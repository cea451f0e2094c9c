/*
 * Computes how much of a sale or purchase can still be returned, and how much may still be
 * refunded. read() sums the document's lines per product and per product-and-price, subtracts
 * every quantity already returned, and for a purchase records the stock on hand of each product.
 * The queries clamp these remainders at 0 and, where stock is known, at the stock. refundProblem()
 * tests a refund against the returned goods' proportional share of the invoice total, and against
 * what earlier refunds have left.
 */
#include "trade/return_limits.h"

#include "db/app_database.h"

#include <algorithm>

ReturnLimits ReturnLimits::read(AppDatabase &db, DocumentKind kind, qint64 documentId)
{
    ReturnLimits limits;
    // Lines with the same product and price add into one line entry, and all lines of a product
    // add into its product entry. The worth and quantity totals feed refundShare().
    const auto addLine = [&limits](qint64 productId, double unitPrice, double quantity) {
        limits.m_productLeft[productId] += quantity;
        limits.m_lineLeft[{productId, unitPrice}] += quantity;
        limits.m_documentWorth += quantity * unitPrice;
        limits.m_documentQuantity += quantity;
    };
    if (kind == DocumentKind::Sale) {
        for (const SaleItem &item : db.getSaleItems(documentId))
            addLine(item.productId, item.unitPrice, item.quantity);
        if (const std::optional<Sale> sale = db.getSaleById(documentId))
            limits.m_documentTotal = sale->totalAmount;
    } else {
        for (const PurchaseItem &item : db.getPurchaseItems(documentId))
            addLine(item.productId, item.unitPrice, item.quantity);
        if (const std::optional<Purchase> purchase = db.getPurchaseById(documentId))
            limits.m_documentTotal = purchase->totalAmount;
    }
    for (const ProductReturn &earlier : db.getReturnsByTransaction(TradeWriter::kindText(kind), documentId))
        limits.m_earlierRefunds += earlier.refundAmount;
    // A remainder can fall below 0 here, and documentProduct() and documentLine() clamp it when it
    // is read.
    for (const ReturnedQuantity &returned :
         db.getReturnedQuantitiesByLine(TradeWriter::kindText(kind), documentId)) {
        if (const auto product = limits.m_productLeft.find(returned.productId);
            product != limits.m_productLeft.end())
            *product -= returned.quantity;
        // A return at a price that no line has (the document was edited since) still counts for its
        // product above; it takes nothing from any line.
        if (const auto line = limits.m_lineLeft.find({returned.productId, returned.unitPrice});
            line != limits.m_lineLeft.end())
            line->second -= returned.quantity;
    }
    // Only a purchase fills m_stock, so for a sale stock() returns nothing and withinStock()
    // leaves limits as they are.
    if (kind == DocumentKind::Purchase) {
        for (auto it = limits.m_productLeft.cbegin(); it != limits.m_productLeft.cend(); ++it) {
            // A product row that is gone holds no stock to send back.
            const std::optional<Product> product = db.getProductById(it.key());
            limits.m_stock.insert(it.key(), product ? product->currentStock : 0.0);
        }
    }
    return limits;
}

double ReturnLimits::documentProduct(qint64 productId) const
{
    return std::max(m_productLeft.value(productId, 0.0), 0.0);
}

// A line is bounded by its own remainder and by its product's remainder. For example, a line with
// 4 left of a product with 3 left across all its lines gives 3.
double ReturnLimits::documentLine(qint64 productId, double unitPrice) const
{
    const auto found = m_lineLeft.find({productId, unitPrice});
    const double left = found == m_lineLeft.end() ? 0.0 : found->second;
    return std::max(std::min(left, documentProduct(productId)), 0.0);
}

std::optional<double> ReturnLimits::stock(qint64 productId) const
{
    if (const auto found = m_stock.constFind(productId); found != m_stock.cend())
        return *found;
    return std::nullopt;
}

double ReturnLimits::withinStock(qint64 productId, double left) const
{
    // Negative stock clamps to 0. For example, left 7 with 4 on hand gives 4, and with -2 on hand
    // gives 0.
    if (const std::optional<double> onHand = stock(productId))
        return std::max(std::min(left, *onHand), 0.0);
    return left;
}

double ReturnLimits::product(qint64 productId) const
{
    return withinStock(productId, documentProduct(productId));
}

double ReturnLimits::line(qint64 productId, double unitPrice) const
{
    return withinStock(productId, documentLine(productId, unitPrice));
}

// The share is proportional to worth. For example, an invoice total of 90 over lines worth 100,
// returning goods worth 30, gives a part of 0.3 and a share of 27. The part is clamped to 0..1,
// and a negative total counts as 0.
double ReturnLimits::refundShare(double worth, double quantity) const
{
    // Lines all at price 0 (goods given away with a shipping charge) share the total by quantity.
    double part = 0.0;
    if (m_documentWorth > 0)
        part = worth / m_documentWorth;
    else if (m_documentQuantity > 0)
        part = quantity / m_documentQuantity;
    return std::max(m_documentTotal, 0.0) * std::clamp(part, 0.0, 1.0);
}

double ReturnLimits::refundLeft() const
{
    return std::max(m_documentTotal - m_earlierRefunds, 0.0);
}

std::optional<QString> ReturnLimits::refundProblem(double refund, double worth, double quantity) const
{
    // Half a paisa: a refund typed as the figure the screen shows (30.30 for 3 x 10.10) is that figure.
    const auto above = [refund](double bound) { return refund > bound + 0.005; };
    const double share = refundShare(worth, quantity);
    if (above(share))
        return QStringLiteral(
                   "The refund cannot be more than ৳%1, the returned goods' share of the invoice total")
            .arg(share, 0, 'f', 2);
    // The share test runs first, so its message wins when both bounds are exceeded.
    if (above(refundLeft()))
        return QStringLiteral("The refund cannot be more than ৳%1, the invoice total less earlier refunds")
            .arg(refundLeft(), 0, 'f', 2);
    return std::nullopt;
}
