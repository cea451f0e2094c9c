#include "trade/trade_display.h"

#include "shell/app_colors.h"
#include "trade/purchase_sales_controller.h"

#include <QLocale>
#include <cmath>

namespace TradeDisplay {

namespace {

const QStringList kMonths{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                          QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                          QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                          QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};

qint64 whole(double value)
{
    // Not-a-number and infinities cannot be stored, but a figure must never crash a card.
    if (!std::isfinite(value))
        return 0;
    return std::llround(value);
}

template <class Line> QVariantMap invoiceLine(const Line &line)
{
    return {{QStringLiteral("name"), line.product ? line.product->name : QStringLiteral("Unknown Product")},
            {QStringLiteral("qty"), line.item.quantity},
            {QStringLiteral("unit"), line.product ? line.product->unit : QStringLiteral("pcs")},
            {QStringLiteral("price"), line.item.unitPrice}};
}

template <class Document>
InvoiceViewData invoiceOf(const Document &document, const Timestamp &date, const std::optional<Party> &party,
                          const QList<QVariantMap> &lines, InvoiceType type, const QString &paymentMethod)
{
    InvoiceViewData invoice;
    invoice.invoiceNumber = document.invoiceNumber;
    invoice.date = QLocale::c().toString(date.toDateTime(), QStringLiteral("dd MMM yyyy"));
    invoice.customerName = party ? party->name : QStringLiteral("N/A");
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
    return QString::number(whole(value)) + QStringLiteral("/-");
}

QString itemCount(qint64 count)
{
    return QString::number(count) + QStringLiteral(" item");
}

QString tileDate(const QDateTime &date)
{
    const QDate day = date.date();
    return QStringLiteral("%1 %2 %3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(kMonths.value(day.month() - 1))
        .arg(day.year());
}

QString returnDate(const QDateTime &date)
{
    return QLocale::c().toString(date, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

namespace Colors {
QColor brand()
{
    return AppColors::appBrandColor;
}
QColor orange()
{
    return QColor(0xFB, 0x8C, 0x00);
}
QColor red()
{
    return QColor(0xE5, 0x39, 0x35);
}
QColor blue()
{
    return QColor(0x1E, 0x88, 0xE5);
}
QColor purple()
{
    return QColor(0x8E, 0x24, 0xAA);
}
QColor lightRed()
{
    return QColor(0xEF, 0x53, 0x50);
}
QColor teal()
{
    return QColor(0x00, 0x89, 0x7B);
}
QColor green()
{
    return QColor(0x43, 0xA0, 0x47);
}
QColor deepOrange()
{
    return QColor(0xF4, 0x51, 0x1E);
}
QColor darkerBlue()
{
    return QColor(0x15, 0x65, 0xC0);
}
QColor darkRed()
{
    return QColor(0xB7, 0x1C, 0x1C);
}
} // namespace Colors

QList<StatCardData> statCards(const PurchaseSalesController &shop, const QString &period)
{
    using Tap = StatCardData::Tap;
    const TodayStatistics today = shop.todayStatistics().value_or(TodayStatistics{});
    const QString stock = itemCount(whole(shop.stockSummary() ? shop.stockSummary()->totalStock : 0.0));

    // The day and the month read the same fields of their own record.
    struct Window
    {
        double purchases, sales, purchaseDue, salesDue, netProfit, purchaseVat, salesVat, loss;
        qint64 purchased, sold, purchaseReturns, saleReturns;
        bool hasRecord;
    };
    auto window = [](const auto &record, bool present) {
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
    };

    if (period == QStringLiteral("today") || period == QStringLiteral("month")) {
        const Window w = period == QStringLiteral("today")
                             ? window(today, shop.todayStatistics().has_value())
                             : window(shop.monthStatistics().value_or(MonthStatistics{}),
                                      shop.monthStatistics().has_value());
        QList<StatCardData> cards{
            {QStringLiteral("Purchase"), wholeMoney(w.purchases), QStringLiteral("purchase"),
             Colors::orange(), Tap::Purchases},
            {QStringLiteral("Sale"), wholeMoney(w.sales), QStringLiteral("sale"), Colors::brand(),
             Tap::Sales},
            {QStringLiteral("Purchase Due"), wholeMoney(w.purchaseDue), QStringLiteral("due"), Colors::red()},
            {QStringLiteral("Sale Due"), wholeMoney(w.salesDue), QStringLiteral("due"), Colors::blue()},
            {QStringLiteral("Purchased"), itemCount(w.purchased - w.purchaseReturns),
             QStringLiteral("inbound"), Colors::orange()},
            {QStringLiteral("Sold"), itemCount(w.sold - w.saleReturns), QStringLiteral("outbound"),
             Colors::brand()},
            {QStringLiteral("Purchase Returns"), itemCount(w.purchaseReturns), QStringLiteral("return"),
             Colors::purple()},
            {QStringLiteral("Sale Returns"), itemCount(w.saleReturns), QStringLiteral("return"),
             Colors::lightRed()},
            {QStringLiteral("Current Stock"), stock, QStringLiteral("stock"), Colors::teal()},
            {QStringLiteral("Net Profit"), wholeMoney(w.netProfit), QStringLiteral("profit"),
             Colors::green()},
            {QStringLiteral("Purchase VAT"), wholeMoney(w.purchaseVat), QStringLiteral("vat"),
             Colors::deepOrange()},
            {QStringLiteral("Sale VAT"), wholeMoney(w.salesVat), QStringLiteral("vat"), Colors::darkerBlue()},
        };
        if (w.hasRecord && w.loss > 0)
            cards.append({QStringLiteral("Loss"), wholeMoney(w.loss), QStringLiteral("loss"),
                          Colors::darkRed(), Tap::None, true});
        return cards;
    }

    const PurchaseSalesSummary summary = shop.purchaseSalesSummary().value_or(PurchaseSalesSummary{});
    QList<StatCardData> cards{
        {QStringLiteral("Total Purchases"), wholeMoney(summary.totalPurchases), QStringLiteral("purchase"),
         Colors::orange(), Tap::Purchases},
        {QStringLiteral("Total Sales"), wholeMoney(summary.totalSales), QStringLiteral("sale"),
         Colors::brand(), Tap::Sales},
        {QStringLiteral("Purchase Due"), wholeMoney(summary.purchaseDue), QStringLiteral("due"),
         Colors::red()},
        {QStringLiteral("Sales Due"), wholeMoney(summary.salesDue), QStringLiteral("due"), Colors::blue()},
        {QStringLiteral("Purchased"),
         itemCount(today.allTimePurchasedQuantity - today.allTimePurchaseReturnQuantity),
         QStringLiteral("inbound"), Colors::orange()},
        {QStringLiteral("Sold"), itemCount(today.allTimeSoldQuantity - today.allTimeSaleReturnQuantity),
         QStringLiteral("outbound"), Colors::brand()},
        {QStringLiteral("Purchase Returns"), itemCount(today.allTimePurchaseReturnQuantity),
         QStringLiteral("return"), Colors::purple()},
        {QStringLiteral("Sale Returns"), itemCount(today.allTimeSaleReturnQuantity), QStringLiteral("return"),
         Colors::lightRed()},
        {QStringLiteral("Current Stock"), stock, QStringLiteral("stock"), Colors::teal()},
        {QStringLiteral("Net Profit"), wholeMoney(shop.totalProfit()), QStringLiteral("profit"),
         Colors::green()},
        {QStringLiteral("Total Purchase VAT"), wholeMoney(summary.purchaseVat), QStringLiteral("vat"),
         Colors::deepOrange()},
        {QStringLiteral("Total Sale VAT"), wholeMoney(summary.salesVat), QStringLiteral("vat"),
         Colors::darkerBlue()},
    };
    if (shop.totalLoss() > 0)
        cards.append({QStringLiteral("Total Loss"), wholeMoney(shop.totalLoss()), QStringLiteral("loss"),
                      Colors::darkRed(), Tap::None, true});
    return cards;
}

InvoiceViewData tileInvoice(const SaleWithDetails &sale, const QString &paymentMethod)
{
    QList<QVariantMap> lines;
    for (const SaleItemWithProduct &line : sale.items)
        lines << invoiceLine(line);
    return invoiceOf(sale.sale, sale.sale.saleDate, sale.customer, lines, InvoiceType::Sale, paymentMethod);
}

InvoiceViewData tileInvoice(const PurchaseWithDetails &purchase, const QString &paymentMethod)
{
    QList<QVariantMap> lines;
    for (const PurchaseItemWithProduct &line : purchase.items)
        lines << invoiceLine(line);
    return invoiceOf(purchase.purchase, purchase.purchase.purchaseDate, purchase.supplier, lines,
                     InvoiceType::Purchase, paymentMethod);
}

} // namespace TradeDisplay
