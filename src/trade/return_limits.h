#pragma once

#include "trade/trade_writer.h"

#include <QHash>
#include <map>
#include <optional>
#include <utility>

class AppDatabase;

// What a return against one document may still take back, read at one moment. Every figure is 0
// or more:
//   per product  the document's lines of the product less what its active returns took back;
//   per line     the document's lines of the product at one unit price less what active returns took
//                back at that price (a return line records its product and price, not its line, so
//                lines of one product and price count as one), never more than per product;
//   stock        for a purchase return, the stock on hand: goods no longer there cannot go back.
class ReturnLimits
{
public:
    static ReturnLimits read(AppDatabase &db, DocumentKind kind, qint64 documentId);

    // What the document itself still holds for returns, stock aside.
    double documentProduct(qint64 productId) const;
    double documentLine(qint64 productId, double unitPrice) const;
    // The stock on hand of a product of a purchase; none for a sale, whose returns bring goods in.
    std::optional<double> stock(qint64 productId) const;

    // What may be returned: the document's figure, and for a purchase return at most the stock.
    double product(qint64 productId) const;
    double line(qint64 productId, double unitPrice) const;

private:
    double withinStock(qint64 productId, double left) const;

    QHash<qint64, double> m_productLeft;
    std::map<std::pair<qint64, double>, double> m_lineLeft;
    // Purchase returns only.
    QHash<qint64, double> m_stock;
};
