#pragma once

#include <QObject>

class AllReturnsController;
class AuthController;
class CalculatorController;
class ConnectivityController;
class HomeController;
class InvoiceSettingsController;
class LedgerController;
class OnlineBackupService;
class OtpController;
class PartiesListController;
class PasswordController;
class PersonDetailController;
class ProfileController;
class PurchaseSalesController;
class SettingsController;
class TransactionController;
class TrashController;
class UnifiedImportExportController;
class WalletController;
struct HomeParts;
struct PersonWithBalance;

// The one place each controller is made. The registry keeps it for as long as it lives: the first
// call registers it and later calls (or a test's double registered before) answer that instance. The
// routes and the start-up hand what these make to the screens; no screen looks a controller up.
//
// A `holder` keeps the instance it asks for: a page that makes its own controller as it is built
// passes itself, so the controller goes with it, and a second page of the same kind gets its own.
struct AppControllers
{
    // The start-up's, for the whole run.
    static ConnectivityController *connectivity();
    static OnlineBackupService *backup();
    static CalculatorController *calculator();
    static PurchaseSalesController *shop();
    static SettingsController *settings();
    static UnifiedImportExportController *importExport();
    static AuthController *auth();

    // The wallets live on once made: the book's tab and the forms of the shop use the same.
    static WalletController *wallets();
    // The home page's, held by the page built at the moment (the route "/").
    static HomeController *home();
    static ProfileController *profile();
    static TransactionController *transactions();
    // The home page and what it hands to the pages it opens, made in that order.
    static HomeParts homeParts();

    // Made when a page first needs it: the ledger's first read starts in its constructor.
    static LedgerController *ledger(QObject *holder);
    static PersonDetailController *personDetail(const PersonWithBalance &person, QObject *holder);
    static TrashController *trash();

    // A page's own.
    static InvoiceSettingsController *invoiceSettings();
    static PartiesListController *partiesList();
    static AllReturnsController *allReturns(PurchaseSalesController &shop);
    static OtpController *otp(QObject *holder);
    // The forgot-password flow starts afresh, whatever an earlier page left registered; the reset
    // page opened over it shares its controller (and the reset token it holds).
    static PasswordController *freshPassword(QObject *holder);
    static PasswordController *password(QObject *holder);
};
