#pragma once

#include "db/app_database.h"

#include <initializer_list>

// One line of a stored sale or purchase; its total is the quantity times the unit price.
struct StoredLine
{
    qint64 productId{};
    double quantity{};
    double unitPrice{};
};

// A sale row and its lines written straight through the query layer: each line moves its product's
// stock, no wallet, entry or ledger row follows. The lines carry the sale's creation time. `lines` is
// any range of values with a productId, quantity and unitPrice (a braced list makes StoredLines).
template <class Lines = std::initializer_list<StoredLine>>
qint64 addSaleWithLines(AppDatabase &db, const SalesCompanion &sale, const Lines &lines)
{
    const qint64 id = db.addSale(sale);
    for (const auto &line : lines)
        db.addSaleItem(SaleItemsCompanion{.saleId = id,
                                          .productId = line.productId,
                                          .quantity = line.quantity,
                                          .unitPrice = line.unitPrice,
                                          .totalPrice = line.quantity * line.unitPrice,
                                          .createdAt = sale.createdAt});
    return id;
}

// The same for a purchase.
template <class Lines = std::initializer_list<StoredLine>>
qint64 addPurchaseWithLines(AppDatabase &db, const PurchasesCompanion &purchase, const Lines &lines)
{
    const qint64 id = db.addPurchase(purchase);
    for (const auto &line : lines)
        db.addPurchaseItem(PurchaseItemsCompanion{.purchaseId = id,
                                                  .productId = line.productId,
                                                  .quantity = line.quantity,
                                                  .unitPrice = line.unitPrice,
                                                  .totalPrice = line.quantity * line.unitPrice,
                                                  .createdAt = purchase.createdAt});
    return id;
}
