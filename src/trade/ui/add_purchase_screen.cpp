#include "trade/ui/add_purchase_screen.h"

#include "core/controller_registry.h"
#include "trade/purchase_sales_controller.h"

AddPurchaseScreen::AddPurchaseScreen(const std::optional<PurchaseWithDetails> &purchase, QWidget *parent)
    : EntryFormScreen(DocumentEntryForm::Kind::Purchase, parent)
{
    if (purchase)
        openStored(*purchase);
    else
        form()->openNew();
}

AddPurchaseScreen *AddPurchaseScreen::fromRouteArguments(const QVariantMap &arguments)
{
    std::optional<PurchaseWithDetails> purchase;
    if (arguments.contains(QStringLiteral("purchaseId")))
        purchase = ControllerRegistry::instance().find<PurchaseSalesController>()->getPurchaseDetails(
            arguments.value(QStringLiteral("purchaseId")).toLongLong());
    return new AddPurchaseScreen(purchase);
}
