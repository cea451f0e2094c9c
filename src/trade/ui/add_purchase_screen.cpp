/*
 * Opens the purchase entry form as an EntryFormScreen of the Purchase kind. When a purchase is
 * passed in, openStored loads it; otherwise the form starts empty through openNew.
 * fromRouteArguments asks the controller for the stored purchase only when the route carries a
 * purchaseId.
 */
#include "trade/ui/add_purchase_screen.h"

#include "trade/purchase_sales_controller.h"

AddPurchaseScreen::AddPurchaseScreen(PurchaseSalesController &shop, WalletController &wallets,
                                     const MadeFor<LedgerController> &ledger,
                                     const std::optional<PurchaseWithDetails> &purchase, QWidget *parent)
    : EntryFormScreen(DocumentEntryForm::Kind::Purchase, shop, wallets, ledger, parent)
{
    if (purchase)
        openStored(*purchase);
    else
        form()->openNew();
}

AddPurchaseScreen *AddPurchaseScreen::fromRouteArguments(const QVariantMap &arguments,
                                                         PurchaseSalesController &shop,
                                                         WalletController &wallets,
                                                         const MadeFor<LedgerController> &ledger)
{
    std::optional<PurchaseWithDetails> purchase;
    // The id is read with toLongLong, and the controller's purchase details are assigned to the
    // optional.
    if (arguments.contains(QStringLiteral("purchaseId")))
        purchase = shop.getPurchaseDetails(arguments.value(QStringLiteral("purchaseId")).toLongLong());
    return new AddPurchaseScreen(shop, wallets, ledger, purchase);
}
