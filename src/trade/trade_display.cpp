/*
 * Turns the controller's figures and documents into the texts, colours and invoice values the
 * trade screens show. statCards reads today's record, this month's record or the all-time summary,
 * profit and loss, and lays them out as cards through windowCards or allTimeCards. The Window
 * struct lets the day and month records, which carry the same field names, share one layout.
 * tileInvoice flattens a sale or purchase, with its lines and party, into an InvoiceViewData
 * through invoiceLine and invoiceOf. Dates go through a fixed month table or the C locale, so
 * their text never depends on the user's language.
 */
#include "trade/trade_display.h"

#include "core/app_colors.h"
#include "trade/purchase_sales_controller.h"

#include <QLocale>
#include <cmath>

namespace TradeDisplay {

namespace {

// English month abbreviations indexed by month minus one; tileDate uses them instead of the
// locale's names.
const QStringList kMonths{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                          QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                          QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                          QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};

// Rounds to the nearest integer with halves going away from zero: 1250.5 gives 1251 and -2.5 gives
// -3.
qint64 whole(double value)
{
    // Not-a-number and infinities cannot be stored, but a figure must never crash a card.
    if (!std::isfinite(value))
        return 0;
    return std::llround(value);
}

// Works for any line type whose product may be empty and whose item holds quantity and unitPrice;
// the map keys are the ones the invoice view reads.
template <class Line> QVariantMap invoiceLine(const Line &line)
{
    return {{QStringLiteral("name"), line.product ? line.product->name : QStringLiteral("Unknown Product")},
            {QStringLiteral("qty"), line.item.quantity},
            {QStringLiteral("unit"), line.product ? line.product->unit : QStringLiteral("pcs")},
            {QStringLiteral("price"), line.item.unitPrice}};
}

// Shared by both tileInvoice overloads. The sale and purchase records expose the same money fields
// under the same names, so only the date, the party and the invoice type differ.
template <class Document>
InvoiceViewData invoiceOf(const Document &document, const Timestamp &date, const std::optional<Party> &party,
                          const QList<QVariantMap> &lines, InvoiceType type, const QString &paymentMethod)
{
    InvoiceViewData invoice;
    invoice.invoiceNumber = document.invoiceNumber;
    // The C locale keeps the month name in English, matching tileDate.
    invoice.date = QLocale::c().toString(date.toDateTime(), QStringLiteral("dd MMM yyyy"));
    invoice.customerName = party ? party->name : QStringLiteral("N/A");
    // A party without a phone, e-mail or address shows an empty text here; only the name falls
    // back to "N/A".
    invoice.customerPhone = party ? party->phoneNumber.value_or(QString()) : QString();
    invoice.customerEmail = party ? party->email.value_or(QString()) : QString();
    invoice.customerAddress = party ? party->address.value_or(QString()) : QString();
    invoice.paymentMethod = paymentMethod;
    invoice.vatAmount = document.vatAmount;
    invoice.products = lines;
    invoice.invoiceType = type;
    invoice.paidAmount = document.paidAmount;
    invoice.dueAmount = document.dueAmount;
    invoice.shippingCost = document.shippingCost;
    invoice.otherCost = document.otherCost;
    invoice.discountAmount = document.discountAmount;
    return invoice;
}

} // namespace

QString wholeMoney(double value)
{
    // For example, 1250.4 gives "1250/-", and a non-finite figure gives "0/-".
    return QString::number(whole(value)) + QStringLiteral("/-");
}

QString itemCount(qint64 count)
{
    // There is no plural, so 3 reads "3 item".
    return QString::number(count) + QStringLiteral(" item");
}

QString tileDate(const QDateTime &date)
{
    const QDate day = date.date();
    // The day is padded to two digits, so the fifth of March 2025 reads "05 Mar 2025". A month
    // outside 1..12 would get an empty name from QStringList::value.
    return QStringLiteral("%1 %2 %3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(kMonths.value(day.month() - 1))
        .arg(day.year());
}

QString returnDate(const QDateTime &date)
{
    // AP adds the AM/PM marker and makes hh count the hour from 1 to 12, so 14:30 reads "02:30
    // PM".
    return QLocale::c().toString(date, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

namespace {

using Tap = StatCardData::Tap;

// The day and the month read the same fields of their own record.
struct Window
{
    // The period's money totals stay doubles until wholeMoney rounds them.
    double purchases, sales, purchaseDue, salesDue, netProfit, purchaseVat, salesVat, loss;
    // Whole unit counts; the Purchased and Sold cards show them with their returns taken off.
    qint64 purchased, sold, purchaseReturns, saleReturns;
    // Whether the record was present. When it was not, every figure is zero and no loss card is
    // added.
    bool hasRecord;
};

// `present` has to come from the optional the record was read from, because value_or has already
// replaced a missing record with zeros.
template <typename Record> Window window(const Record &record, bool present)
{
    return Window{record.totalPurchases,
                  record.totalSales,
                  record.purchaseDue,
                  record.salesDue,
                  record.netProfit,
                  record.purchaseVat,
                  record.salesVat,
                  record.loss,
                  record.purchasedQuantity,
                  record.soldQuantity,
                  record.purchaseReturnQuantity,
                  record.saleReturnQuantity,
                  present};
}

// The cards of one day or one month.
QList<StatCardData> windowCards(const Window &w, const QString &stock)
{
    // The cards appear in the grid in this order. Purchased and Sold net out their returns: 10
    // purchased with 3 returned reads "7 item".
    QList<StatCardData> cards{
        {QStringLiteral("Purchase"), wholeMoney(w.purchases), BookIcon::Purchase, AppColors::orange,
         Tap::Purchases},
        {QStringLiteral("Sale"), wholeMoney(w.sales), BookIcon::Sale, AppColors::appBrandColor, Tap::Sales},
        {QStringLiteral("Purchase Due"), wholeMoney(w.purchaseDue), BookIcon::Clock, AppColors::appRed},
        {QStringLiteral("Sale Due"), wholeMoney(w.salesDue), BookIcon::Clock, AppColors::blue},
        {QStringLiteral("Purchased"), itemCount(w.purchased - w.purchaseReturns), BookIcon::Import,
         AppColors::orange},
        {QStringLiteral("Sold"), itemCount(w.sold - w.saleReturns), BookIcon::Export,
         AppColors::appBrandColor},
        {QStringLiteral("Purchase Returns"), itemCount(w.purchaseReturns), BookIcon::Return,
         AppColors::purple},
        {QStringLiteral("Sale Returns"), itemCount(w.saleReturns), BookIcon::Return, AppColors::lightRed},
        {QStringLiteral("Current Stock"), stock, BookIcon::Product, AppColors::teal},
        {QStringLiteral("Net Profit"), wholeMoney(w.netProfit), BookIcon::Profit, AppColors::green},
        {QStringLiteral("Purchase VAT"), wholeMoney(w.purchaseVat), BookIcon::Percent, AppColors::deepOrange},
        {QStringLiteral("Sale VAT"), wholeMoney(w.salesVat), BookIcon::Percent, AppColors::darkerBlue},
    };
    // The loss card comes thirteenth, spans the full width (its last field is true) and has no tap
    // target.
    if (w.hasRecord && w.loss > 0)
        cards.append({QStringLiteral("Loss"), wholeMoney(w.loss), BookIcon::Loss, AppColors::darkRed,
                      Tap::None, true});
    // Both windows get the same twelve cards; only the record behind them differs.
    return cards;
}

// The cards over the whole book.
QList<StatCardData> allTimeCards(const PurchaseSalesController &shop, const TodayStatistics &today,
                                 const QString &stock)
{
    // A missing summary reads as zeros.
    const PurchaseSalesSummary summary = shop.purchaseSalesSummary().value_or(PurchaseSalesSummary{});
    QList<StatCardData> cards{
        {QStringLiteral("Total Purchases"), wholeMoney(summary.totalPurchases), BookIcon::Purchase,
         AppColors::orange, Tap::Purchases},
        {QStringLiteral("Total Sales"), wholeMoney(summary.totalSales), BookIcon::Sale,
         AppColors::appBrandColor, Tap::Sales},
        {QStringLiteral("Purchase Due"), wholeMoney(summary.purchaseDue), BookIcon::Clock, AppColors::appRed},
        {QStringLiteral("Sales Due"), wholeMoney(summary.salesDue), BookIcon::Clock, AppColors::blue},
        {QStringLiteral("Purchased"),
         itemCount(today.allTimePurchasedQuantity - today.allTimePurchaseReturnQuantity), BookIcon::Import,
         AppColors::orange},
        {QStringLiteral("Sold"), itemCount(today.allTimeSoldQuantity - today.allTimeSaleReturnQuantity),
         BookIcon::Export, AppColors::appBrandColor},
        {QStringLiteral("Purchase Returns"), itemCount(today.allTimePurchaseReturnQuantity), BookIcon::Return,
         AppColors::purple},
        {QStringLiteral("Sale Returns"), itemCount(today.allTimeSaleReturnQuantity), BookIcon::Return,
         AppColors::lightRed},
        {QStringLiteral("Current Stock"), stock, BookIcon::Product, AppColors::teal},
        {QStringLiteral("Net Profit"), wholeMoney(shop.totalProfit()), BookIcon::Profit, AppColors::green},
        {QStringLiteral("Total Purchase VAT"), wholeMoney(summary.purchaseVat), BookIcon::Percent,
         AppColors::deepOrange},
        {QStringLiteral("Total Sale VAT"), wholeMoney(summary.salesVat), BookIcon::Percent,
         AppColors::darkerBlue},
    };
    // Here profit and loss come from the controller's all-time figures, not from a day's record.
    if (shop.totalLoss() > 0)
        cards.append({QStringLiteral("Total Loss"), wholeMoney(shop.totalLoss()), BookIcon::Loss,
                      AppColors::darkRed, Tap::None, true});
    return cards;
}

} // namespace

QList<StatCardData> statCards(const PurchaseSalesController &shop, const QString &period)
{
    // A missing today record reads as zeros; its all-time quantities also feed the total cards.
    const TodayStatistics today = shop.todayStatistics().value_or(TodayStatistics{});
    // Stock is rounded to whole units; without a stock summary it reads "0 item".
    const QString stock = itemCount(whole(shop.stockSummary() ? shop.stockSummary()->totalStock : 0.0));
    // Any other period text, "total" included, takes the all-time branch.
    if (period == QStringLiteral("today") || period == QStringLiteral("month")) {
        const Window w = period == QStringLiteral("today")
                             ? window(today, shop.todayStatistics().has_value())
                             : window(shop.monthStatistics().value_or(MonthStatistics{}),
                                      shop.monthStatistics().has_value());
        return windowCards(w, stock);
    }
    return allTimeCards(shop, today, stock);
}

InvoiceViewData tileInvoice(const SaleWithDetails &sale, const QString &paymentMethod)
{
    // The lines keep the order of the document's items.
    QList<QVariantMap> lines;
    for (const SaleItemWithProduct &line : sale.items)
        lines << invoiceLine(line);
    // The sale's customer becomes the invoice party.
    return invoiceOf(sale.sale, sale.sale.saleDate, sale.customer, lines, InvoiceType::Sale, paymentMethod);
}

InvoiceViewData tileInvoice(const PurchaseWithDetails &purchase, const QString &paymentMethod)
{
    QList<QVariantMap> lines;
    for (const PurchaseItemWithProduct &line : purchase.items)
        lines << invoiceLine(line);
    // The supplier fills the invoice's customer fields.
    return invoiceOf(purchase.purchase, purchase.purchase.purchaseDate, purchase.supplier, lines,
                     InvoiceType::Purchase, paymentMethod);
}

} // namespace TradeDisplay
