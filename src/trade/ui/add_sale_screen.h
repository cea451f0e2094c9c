#pragma once

#include "trade/ui/entry_form_screen.h"

// The sale entry form: new (no arguments) or editing a stored sale and its lines.
class AddSaleScreen : public EntryFormScreen
{
    Q_OBJECT

public:
    AddSaleScreen(PurchaseSalesController &shop, WalletController &wallets,
                  const MadeFor<LedgerController> &ledger,
                  const std::optional<SaleWithDetails> &sale = std::nullopt, QWidget *parent = nullptr);
    // The route's page: "saleId" opens that sale for editing.
    static AddSaleScreen *fromRouteArguments(const QVariantMap &arguments, PurchaseSalesController &shop,
                                             WalletController &wallets,
                                             const MadeFor<LedgerController> &ledger);
};
