/*
 * Builds the route table the navigator uses. Each entry pairs a route name with a lambda that
 * constructs a new page widget when that route is opened, taking its controllers from
 * AppControllers at that moment. Pages that make their own controller receive an AppControllers
 * accessor as a function pointer instead of an instance, and the trade forms read the navigator's
 * route arguments. The two return routes share returnScreen, which falls back to the not-found
 * page when no document is found.
 */
#include "app/app_routes.h"

#include "account/auth_controller.h"
#include "account/profile_controller.h"
#include "account/ui/before_login_screen.h"
#include "account/ui/login_screen.h"
#include "account/ui/password_screens.h"
#include "account/ui/profile_screen.h"
#include "account/ui/register_screen.h"
#include "account/ui/verify_otp_screen.h"
#include "app/app_controllers.h"
#include "backup/online_backup_service.h"
#include "backup/ui/auto_restore_screen.h"
#include "book/wallet_controller.h"
#include "core/ports.h"
#include "invoice/ui/invoice_settings_screen.h"
#include "services/connectivity_controller.h"
#include "services/settings_controller.h"
#include "shell/ui/home_screen.h"
#include "shell/ui/not_found_screen.h"
#include "shell/ui/settings_screen.h"
#include "shell/ui/splash_screen.h"
#include "trade/purchase_sales_controller.h"
#include "trade/ui/add_party_screen.h"
#include "trade/ui/add_product_screen.h"
#include "trade/ui/add_purchase_screen.h"
#include "trade/ui/add_sale_screen.h"
#include "trade/ui/all_returns_screen.h"
#include "trade/ui/low_stock_alert_screen.h"
#include "trade/ui/parties_list_screen.h"
#include "trade/ui/products_list_screen.h"
#include "trade/ui/return_entry_screen.h"
#include "trade/ui/transaction_list_screen.h"

namespace {

AuthController *authController()
{
    return AppControllers::auth();
}

PurchaseSalesController &shop()
{
    return *AppControllers::shop();
}

WalletController &wallets()
{
    return *AppControllers::wallets();
}

// A return screen for the document in the route's arguments: its details as the menu loaded them,
// else read afresh by id; the not-found page when the document cannot be read.
template <class Screen, class Details>
QWidget *returnScreen(const QString &idKey, std::optional<Details> (PurchaseSalesController::*load)(qint64))
{
    const QVariantMap arguments = Ports::navigator().arguments();
    std::optional<Details> details;
    // A "details" value of the right type is used first and skips the load. Otherwise the id key
    // is read, so {"saleId": 42} calls getSaleDetails(42) on the shop controller.
    if (arguments.value(QStringLiteral("details")).template canConvert<Details>())
        details = arguments.value(QStringLiteral("details")).template value<Details>();
    else if (arguments.contains(idKey))
        details = (shop().*load)(arguments.value(idKey).toLongLong());
    // When neither argument is present, or the load returned nothing, the not-found page is
    // returned instead of the screen.
    if (!details)
        return AppRoutes::notFoundPage();
    return new Screen(shop(), wallets(), *details);
}

} // namespace

QList<Route> AppRoutes::pages()
{
    // The password routes get accessors rather than controllers. /change-password and
    // /reset-password use password, which reuses a registered controller, and /forgot-password
    // uses freshPassword, which replaces it. So a reset page opened over the forgot-password page
    // shares its controller, and /verify-otp receives the otp accessor in the same way.
    return {
        {QStringLiteral("/"), [] { return new HomeScreen(AppControllers::homeParts()); }},
        {QStringLiteral("/splash"), [] { return new SplashScreen; }},
        {QStringLiteral("/settings"),
         [] {
             return new SettingsScreen(*AppControllers::settings(), *authController(),
                                       *AppControllers::backup());
         }},
        {QStringLiteral("/login"), [] { return new LoginScreen(authController()); }},
        {QStringLiteral("/change-password"),
         [] { return new ChangePasswordScreen(&AppControllers::password); }},
        {QStringLiteral("/forgot-password"),
         [] { return new ForgotPasswordScreen(&AppControllers::freshPassword); }},
        {QStringLiteral("/reset-password"),
         [] { return new ResetPasswordScreen(&AppControllers::password); }},
        {QStringLiteral("/register"), [] { return new RegisterScreen(authController()); }},
        {QStringLiteral("/beforeLogin"), [] { return new BeforeLoginScreen(authController()); }},
        {QStringLiteral("/verify-otp"), [] { return new VerifyOtpScreen(&AppControllers::otp); }},
        {QStringLiteral("/profile"),
         [] { return new ProfileScreen(AppControllers::profile(), AppControllers::connectivity()); }},
        {QStringLiteral("/auto-restore"),
         [] { return new AutoRestoreScreen(authController()->restoreProgress()); }},
        {QStringLiteral("/invoice-settings"),
         [] { return new InvoiceSettingsScreen(*AppControllers::invoiceSettings()); }},
        {QStringLiteral("/all-sales"), [] { return new AllSalesScreen(shop()); }},
        {QStringLiteral("/all-purchases"), [] { return new AllPurchasesScreen(shop()); }},
        {QStringLiteral("/all-returns"),
         [] { return new AllReturnsScreen(shop(), *AppControllers::allReturns(shop())); }},
        {QStringLiteral("/sale-return"),
         [] {
             // Sale returns take their details from "details" or load them by "saleId".
             return returnScreen<AddSaleReturnScreen, SaleWithDetails>(
                 QStringLiteral("saleId"), &PurchaseSalesController::getSaleDetails);
         }},
        {QStringLiteral("/purchase-return"),
         [] {
             // Purchase returns follow the same rule with "purchaseId".
             return returnScreen<AddPurchaseReturnScreen, PurchaseWithDetails>(
                 QStringLiteral("purchaseId"), &PurchaseSalesController::getPurchaseDetails);
         }},
        {QStringLiteral("/products"), [] { return new ProductsListScreen(shop()); }},
        {QStringLiteral("/add-product"),
         [] { return AddProductScreen::fromRouteArguments(Ports::navigator().arguments(), shop()); }},
        {QStringLiteral("/low-stock"), [] { return new LowStockAlertScreen(shop()); }},
        {QStringLiteral("/parties"),
         [] { return new PartiesListScreen(shop(), *AppControllers::partiesList()); }},
        {QStringLiteral("/add-party"),
         [] { return AddPartyScreen::fromRouteArguments(Ports::navigator().arguments(), shop()); }},
        {QStringLiteral("/add-sale"),
         [] {
             // The ledger accessor goes along as a function pointer, so the form itself makes the
             // ledger controller and passes itself as holder.
             return AddSaleScreen::fromRouteArguments(Ports::navigator().arguments(), shop(), wallets(),
                                                      &AppControllers::ledger);
         }},
        {QStringLiteral("/add-purchase"),
         [] {
             return AddPurchaseScreen::fromRouteArguments(Ports::navigator().arguments(), shop(), wallets(),
                                                          &AppControllers::ledger);
         }},
    };
}

QWidget *AppRoutes::notFoundPage()
{
    // Makes a new widget on each call, so the navigator's fallback for unknown names and
    // returnScreen's fallback for missing documents each get their own page.
    return new NotFoundScreen;
}
