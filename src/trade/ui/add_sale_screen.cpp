#include "trade/ui/add_sale_screen.h"

#include "core/controller_registry.h"
#include "trade/purchase_sales_controller.h"

AddSaleScreen::AddSaleScreen(const std::optional<SaleWithDetails> &sale, QWidget *parent)
    : EntryFormScreen(DocumentEntryForm::Kind::Sale, parent)
{
    if (sale)
        openStored(*sale);
    else
        form()->openNew();
}

AddSaleScreen *AddSaleScreen::fromRouteArguments(const QVariantMap &arguments)
{
    std::optional<SaleWithDetails> sale;
    if (arguments.contains(QStringLiteral("saleId")))
        sale = ControllerRegistry::instance().find<PurchaseSalesController>()->getSaleDetails(
            arguments.value(QStringLiteral("saleId")).toLongLong());
    return new AddSaleScreen(sale);
}
