#pragma once

#include "trade/purchase_sales_controller.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

// The actions that every tile of a sale or purchase carries, on the dashboard and in the lists:
// open its invoice, return against it, edit it, delete it after a confirmation. They load the
// document's details through the controller and hand over to the invoice opener and the navigator.
class TradeDocumentActions
{
public:
    // The routes of the screens the actions open. Each takes {"<kind>Id": id, "details": the
    // document's SaleWithDetails or PurchaseWithDetails as a QVariant}.
    static inline const QString saleEntryRoute = QStringLiteral("/add-sale");
    static inline const QString purchaseEntryRoute = QStringLiteral("/add-purchase");
    static inline const QString saleReturnRoute = QStringLiteral("/sale-return");
    static inline const QString purchaseReturnRoute = QStringLiteral("/purchase-return");

    explicit TradeDocumentActions(PurchaseSalesController *shop);

    // Opens the invoice view of the document. A second activation of the same document while its
    // invoice is still being put together is ignored, so the invoice opens once.
    void openInvoice(DocumentKind kind, qint64 id);
    void openReturn(DocumentKind kind, qint64 id);
    void openEdit(DocumentKind kind, qint64 id);
    // Asks "Delete Sale" / "Delete Purchase" and deletes on "Delete". A document that still has
    // active returns cannot be deleted: the refusal is shown at once instead of a confirmation that
    // would promise a deletion.
    void confirmDelete(DocumentKind kind, qint64 id);

    // Whether an active return stands against the document, in the controller's lists.
    bool hasActiveReturns(DocumentKind kind, qint64 id) const;

    // The argument map of the entry and return routes for the document, or nothing when its details
    // cannot be loaded (the controller has shown why).
    std::optional<QVariantMap> routeArguments(DocumentKind kind, qint64 id);

private:
    QPointer<PurchaseSalesController> m_shop;
    QSet<QString> m_opening;
};
