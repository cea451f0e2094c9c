#pragma once

#include "trade/trade_writer.h"

#include <QHash>
#include <QString>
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
//   stock        for a purchase return, the stock on hand: goods no longer there cannot go back;
//   refund       what was paid for the goods returned: their share of the document's total (its VAT,
//                shipping, other costs and discount shared out by line worth), never more than
//                that total less what its earlier active returns refunded.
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

    // Why `refund` is more than a return of goods worth `worth` (the sum of quantity × unit price of
    // its lines), `quantity` in all, may pay back, beyond what the screens show as the same amount;
    // nothing when it is not.
    std::optional<QString> refundProblem(double refund, double worth, double quantity) const;

private:
    double withinStock(qint64 productId, double left) const;
    double refundShare(double worth, double quantity) const;
    double refundLeft() const;

    QHash<qint64, double> m_productLeft;
    std::map<std::pair<qint64, double>, double> m_lineLeft;
    // Purchase returns only.
    QHash<qint64, double> m_stock;
    // The document's total and what its lines are worth and hold; refunds of its active returns.
    double m_documentTotal = 0.0;
    double m_documentWorth = 0.0;
    double m_documentQuantity = 0.0;
    double m_earlierRefunds = 0.0;
};
