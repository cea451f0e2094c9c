#pragma once

#include "db/records.h"

#include <QList>
#include <QtGlobal>
#include <optional>

// One line of a sale with its product, looked up whatever its status; no product when the row is gone.
struct SaleItemWithProduct
{
    SaleItem item{};
    std::optional<Product> product{};

    friend bool operator==(const SaleItemWithProduct &, const SaleItemWithProduct &) = default;
};

// A sale with its customer (any status) and its lines, oldest first.
struct SaleWithDetails
{
    Sale sale{};
    std::optional<Party> customer{};
    QList<SaleItemWithProduct> items{};

    friend bool operator==(const SaleWithDetails &, const SaleWithDetails &) = default;
};

struct PurchaseItemWithProduct
{
    PurchaseItem item{};
    std::optional<Product> product{};

    friend bool operator==(const PurchaseItemWithProduct &, const PurchaseItemWithProduct &) = default;
};

struct PurchaseWithDetails
{
    Purchase purchase{};
    std::optional<Party> supplier{};
    QList<PurchaseItemWithProduct> items{};

    friend bool operator==(const PurchaseWithDetails &, const PurchaseWithDetails &) = default;
};

struct ProductReturnItemWithProduct
{
    ProductReturnItem item{};
    std::optional<Product> product{};

    friend bool operator==(const ProductReturnItemWithProduct &,
                           const ProductReturnItemWithProduct &) = default;
};

// What active returns against one document took back of one product at one unit price. A return
// line names no line of its document, only the product and the price it was returned at.
struct ReturnedQuantity
{
    qint64 productId = 0;
    double unitPrice = 0.0;
    double quantity = 0.0;

    friend bool operator==(const ReturnedQuantity &, const ReturnedQuantity &) = default;
};

// A return's party (any status) and its lines, oldest first.
struct ProductReturnWithDetails
{
    std::optional<Party> party{};
    QList<ProductReturnItemWithProduct> items{};

    friend bool operator==(const ProductReturnWithDetails &, const ProductReturnWithDetails &) = default;
};

// All-time totals of the active purchases and sales. A stored total already holds shipping, other
// cost, VAT and discount.
struct PurchaseSalesSummary
{
    double totalPurchases = 0.0;
    double purchaseDue = 0.0;
    double totalSales = 0.0;
    double salesDue = 0.0;
    double purchaseVat = 0.0;
    double salesVat = 0.0;

    friend bool operator==(const PurchaseSalesSummary &, const PurchaseSalesSummary &) = default;
};

// Sum of the current stock of the active products; negative stocks count with their sign.
struct StockSummary
{
    double totalStock = 0.0;

    friend bool operator==(const StockSummary &, const StockSummary &) = default;
};

// Figures of the current day, built by the buying-and-selling controller from its loaded lists.
// Quantities are whole numbers: each line's quantity is truncated toward zero before it is added.
struct TodayStatistics
{
    double totalPurchases = 0.0;
    double totalSales = 0.0;
    double purchaseDue = 0.0;
    double salesDue = 0.0;
    double netProfit = 0.0;
    qint64 soldQuantity = 0;
    qint64 purchasedQuantity = 0;
    qint64 allTimeSoldQuantity = 0;
    qint64 allTimePurchasedQuantity = 0;
    qint64 saleReturnQuantity = 0;
    qint64 purchaseReturnQuantity = 0;
    qint64 allTimeSaleReturnQuantity = 0;
    qint64 allTimePurchaseReturnQuantity = 0;
    double purchaseVat = 0.0;
    double salesVat = 0.0;
    double loss = 0.0;

    friend bool operator==(const TodayStatistics &, const TodayStatistics &) = default;
};

// Figures of the current month, built like TodayStatistics without the all-time quantities.
struct MonthStatistics
{
    double totalPurchases = 0.0;
    double totalSales = 0.0;
    double purchaseDue = 0.0;
    double salesDue = 0.0;
    double netProfit = 0.0;
    qint64 soldQuantity = 0;
    qint64 purchasedQuantity = 0;
    qint64 saleReturnQuantity = 0;
    qint64 purchaseReturnQuantity = 0;
    double purchaseVat = 0.0;
    double salesVat = 0.0;
    double loss = 0.0;

    friend bool operator==(const MonthStatistics &, const MonthStatistics &) = default;
};
