/*
 * Opens the sale entry form as an EntryFormScreen of the Sale kind. When a sale is passed in,
 * openStored loads it; otherwise openNew starts an empty form. fromRouteArguments fetches the sale
 * only when the route carries a saleId.
 */
#include "trade/ui/add_sale_screen.h"

#include "trade/purchase_sales_controller.h"

AddSaleScreen::AddSaleScreen(PurchaseSalesController &shop, WalletController &wallets,
                             const MadeFor<LedgerController> &ledger,
                             const std::optional<SaleWithDetails> &sale, QWidget *parent)
    : EntryFormScreen(DocumentEntryForm::Kind::Sale, shop, wallets, ledger, parent)
{
    if (sale)
        openStored(*sale);
    else
        form()->openNew();
}

AddSaleScreen *AddSaleScreen::fromRouteArguments(const QVariantMap &arguments, PurchaseSalesController &shop,
                                                 WalletController &wallets,
                                                 const MadeFor<LedgerController> &ledger)
{
    std::optional<SaleWithDetails> sale;
    if (arguments.contains(QStringLiteral("saleId")))
        sale = shop.getSaleDetails(arguments.value(QStringLiteral("saleId")).toLongLong());
    return new AddSaleScreen(shop, wallets, ledger, sale);
}
