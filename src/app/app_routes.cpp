#include "app/app_routes.h"

#include "core/controller_registry.h"
#include "invoice/ui/invoice_settings_screen.h"
#include "shell/connectivity_controller.h"
#include "shell/standins/auth_controller.h"
#include "shell/ui/change_password_screen.h"
#include "shell/ui/home_screen.h"
#include "shell/ui/not_found_screen.h"
#include "shell/ui/placeholder_page.h"
#include "shell/ui/splash_screen.h"

namespace {

// Screens of the account and backup work reach their controllers through the registry at the
// moment the route opens, as the finished screens will.
QWidget *accountPage(const QString &title)
{
    ControllerRegistry::instance().find<AuthController>();
    return new PlaceholderPage(title, QStringLiteral("This screen comes with the account and sign-in work."));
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
        {QStringLiteral("/login"), [] { return accountPage(QStringLiteral("Login")); }},
        {QStringLiteral("/change-password"), [] { return new ChangePasswordScreen; }},
        {QStringLiteral("/forgot-password"),
         [account] { return placeholder(QStringLiteral("Forgot Password"), account); }},
        {QStringLiteral("/reset-password"),
         [account] { return placeholder(QStringLiteral("Reset Password"), account); }},
        {QStringLiteral("/register"), [] { return accountPage(QStringLiteral("Register")); }},
        {QStringLiteral("/beforeLogin"), [] { return accountPage(QStringLiteral("Welcome")); }},
        {QStringLiteral("/verify-otp"),
         [account] { return placeholder(QStringLiteral("Verify OTP"), account); }},
        {QStringLiteral("/profile"),
         [account] {
             ControllerRegistry::instance().find<ConnectivityController>();
             return placeholder(QStringLiteral("Profile"), account);
         }},
        {QStringLiteral("/auto-restore"),
         [] {
             return placeholder(QStringLiteral("Restoring"),
                                QStringLiteral("The restore screen comes with the backup work."));
         }},
        {QStringLiteral("/invoice-settings"), [] { return new InvoiceSettingsScreen; }},
    };
}

QWidget *AppRoutes::notFoundPage()
{
    return new NotFoundScreen;
}
