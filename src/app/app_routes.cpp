#include "app/app_routes.h"

#include "account/auth_controller.h"
#include "account/ui/before_login_screen.h"
#include "account/ui/login_screen.h"
#include "account/ui/register_screen.h"
#include "account/ui/verify_otp_screen.h"
#include "backup/ui/auto_restore_screen.h"
#include "core/controller_registry.h"
#include "invoice/ui/invoice_settings_screen.h"
#include "shell/connectivity_controller.h"
#include "shell/ui/change_password_screen.h"
#include "shell/ui/home_screen.h"
#include "shell/ui/not_found_screen.h"
#include "shell/ui/placeholder_page.h"
#include "shell/ui/splash_screen.h"

namespace {

AuthController *authController()
{
    return ControllerRegistry::instance().find<AuthController>();
}

QWidget *placeholder(const QString &title, const QString &note)
{
    return new PlaceholderPage(title, note);
}

} // namespace

QList<Route> AppRoutes::pages()
{
    const QString account = QStringLiteral("This screen comes with the account and sign-in work.");
    return {
        {QStringLiteral("/"), [] { return new HomeScreen; }},
        {QStringLiteral("/splash"), [] { return new SplashScreen; }},
        {QStringLiteral("/settings"),
         [] {
             return placeholder(QStringLiteral("Settings"),
                                QStringLiteral("Settings come with the settings work."));
         }},
        {QStringLiteral("/login"), [] { return new LoginScreen(authController()); }},
        {QStringLiteral("/change-password"), [] { return new ChangePasswordScreen; }},
        {QStringLiteral("/forgot-password"),
         [account] { return placeholder(QStringLiteral("Forgot Password"), account); }},
        {QStringLiteral("/reset-password"),
         [account] { return placeholder(QStringLiteral("Reset Password"), account); }},
        {QStringLiteral("/register"), [] { return new RegisterScreen(authController()); }},
        {QStringLiteral("/beforeLogin"), [] { return new BeforeLoginScreen(authController()); }},
        {QStringLiteral("/verify-otp"), [] { return new VerifyOtpScreen; }},
        {QStringLiteral("/profile"),
         [account] {
             ControllerRegistry::instance().find<ConnectivityController>();
             return placeholder(QStringLiteral("Profile"), account);
         }},
        {QStringLiteral("/auto-restore"), [] { return new AutoRestoreScreen; }},
        {QStringLiteral("/invoice-settings"), [] { return new InvoiceSettingsScreen; }},
    };
}

QWidget *AppRoutes::notFoundPage()
{
    return new NotFoundScreen;
}
