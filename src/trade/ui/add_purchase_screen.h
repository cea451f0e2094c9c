#pragma once

#include "trade/ui/entry_form_screen.h"

// The purchase entry form: new, or editing a stored purchase and its lines. No stock rules.
class AddPurchaseScreen : public EntryFormScreen
{
    Q_OBJECT

public:
    AddPurchaseScreen(PurchaseSalesController &shop, WalletController &wallets,
                      const MadeFor<LedgerController> &ledger,
                      const std::optional<PurchaseWithDetails> &purchase = std::nullopt,
                      QWidget *parent = nullptr);
    static AddPurchaseScreen *fromRouteArguments(const QVariantMap &arguments, PurchaseSalesController &shop,
                                                 WalletController &wallets,
                                                 const MadeFor<LedgerController> &ledger);
};
