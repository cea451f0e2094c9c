#pragma once

#include "core/book_icons.h"
#include "core/ports.h"
#include "db/trade_results.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

class PurchaseSalesController;

// How the buying-and-selling screens write their figures, and what they show, worked out without
// widgets so that the texts can be checked against a seeded shop.
namespace TradeDisplay {

// A figure rounded to a whole number, plain digits, then "/-" (1250.4 reads 1250/-).
QString wholeMoney(double value);
// A count of units: the integer, then " item" for one or many.
QString itemCount(qint64 count);
// A document's date on its tile: "05 Mar 2025" in every locale.
QString tileDate(const QDateTime &date);
// A return's date on its card and sheet: "05 Mar 2025, 02:30 PM".
QString returnDate(const QDateTime &date);

// One card of the dashboard's summary panel.
struct StatCardData
{
    enum class Tap
    {
        None,
        Purchases,
        Sales
    };

    QString title;
    QString value;
    BookIcon icon;
    QColor color;
    Tap tap = Tap::None;
    // The loss card spans the width of the grid.
    bool fullWidth = false;

    friend bool operator==(const StatCardData &, const StatCardData &) = default;
};

// The cards of `period` ("today", "month"; anything else reads as "total"), in grid order: twelve,
// and a thirteenth for the loss when it is above zero. Absent records count as zeros.
QList<StatCardData> statCards(const PurchaseSalesController &shop, const QString &period);

// The invoice view's values for a document opened from its tile. Lines of products that are gone
// are kept as "Unknown Product" in "pcs"; without a party the name is "N/A".
InvoiceViewData tileInvoice(const SaleWithDetails &sale, const QString &paymentMethod);
InvoiceViewData tileInvoice(const PurchaseWithDetails &purchase, const QString &paymentMethod);

} // namespace TradeDisplay
