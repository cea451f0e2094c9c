#include "trade/return_limits.h"

#include "db/app_database.h"

#include <algorithm>

ReturnLimits ReturnLimits::read(AppDatabase &db, DocumentKind kind, qint64 documentId)
{
    ReturnLimits limits;
    const auto addLine = [&limits](qint64 productId, double unitPrice, double quantity) {
        limits.m_productLeft[productId] += quantity;
        limits.m_lineLeft[{productId, unitPrice}] += quantity;
    };
    if (kind == DocumentKind::Sale) {
        for (const SaleItem &item : db.getSaleItems(documentId))
            addLine(item.productId, item.unitPrice, item.quantity);
    } else {
        for (const PurchaseItem &item : db.getPurchaseItems(documentId))
            addLine(item.productId, item.unitPrice, item.quantity);
    }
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
