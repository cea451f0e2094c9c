/*
 * Makes each controller through the shared ControllerRegistry. Most accessors ask the registry's
 * put for their type. Where a constructor needs other controllers, a factory lambda fetches them
 * through the sibling accessors, so asking for one controller registers its dependencies first.
 * Accessors that are handed a holder pass false and that holder to put, while the start-up's
 * long-lived ones pass true. homeParts gathers what the home page receives, and the route table
 * hands the holder-taking accessors to screens as function pointers.
 */
#include "app/app_controllers.h"

#include "account/auth_controller.h"
#include "account/otp_controller.h"
#include "account/password_controller.h"
#include "account/profile_controller.h"
#include "backup/online_backup_service.h"
#include "backup/trash_controller.h"
#include "backup/unified_import_export_controller.h"
#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "core/controller_registry.h"
#include "invoice/invoice_settings_controller.h"
#include "ledger/ledger_controller.h"
#include "ledger/person_detail_controller.h"
#include "services/calculator_controller.h"
#include "services/connectivity_controller.h"
#include "services/settings_controller.h"
#include "shell/home_controller.h"
#include "shell/ui/home_screen.h"
#include "trade/all_returns_controller.h"
#include "trade/parties_list_controller.h"
#include "trade/purchase_sales_controller.h"

namespace {

ControllerRegistry &registry()
{
    return ControllerRegistry::instance();
}

} // namespace

ConnectivityController *AppControllers::connectivity()
{
    return registry().put<ConnectivityController>(true);
}

OnlineBackupService *AppControllers::backup()
{
    return registry().put<OnlineBackupService>(true);
}

CalculatorController *AppControllers::calculator()
{
    return registry().put<CalculatorController>(true);
}

PurchaseSalesController *AppControllers::shop()
{
    return registry().put<PurchaseSalesController>();
}

SettingsController *AppControllers::settings()
{
    return registry().put<SettingsController>();
}

UnifiedImportExportController *AppControllers::importExport()
{
    return registry().put<UnifiedImportExportController>(
        [] { return new UnifiedImportExportController(*backup(), *settings()); });
}

AuthController *AppControllers::auth()
{
    return registry().put<AuthController>([] { return new AuthController(*importExport(), *backup()); });
}

WalletController *AppControllers::wallets()
{
    return registry().put<WalletController>(true);
}

HomeController *AppControllers::home()
{
    return registry().put<HomeController>([] { return new HomeController(*importExport(), *settings()); });
}

ProfileController *AppControllers::profile()
{
    // Either may be missing in a run without a sign-in; the profile then shows what it has.
    return registry().put<ProfileController>([] {
        // tryFind leaves a pointer null instead of making the controller, so opening the profile
        // never creates a connectivity or auth controller.
        return new ProfileController(registry().tryFind<ConnectivityController>(),
                                     registry().tryFind<AuthController>());
    });
}

TransactionController *AppControllers::transactions()
{
    return registry().put<TransactionController>([] { return new TransactionController(*wallets()); });
}

HomeParts AppControllers::homeParts()
{
    // find is used for the import-export controller and the backup service because both are
    // dereferenced below. start() registers both before the first page opens, while auth is looked
    // up with tryFind and may be null.
    auto *importExportController = registry().find<UnifiedImportExportController>();
    auto *backupService = registry().find<OnlineBackupService>();
    auto *homeController = home();
    // Called only so the profile controller is registered at this point in the order; its pointer
    // is not part of HomeParts.
    profile();
    auto *walletController = wallets();
    auto *transactionController = transactions();
    // Ledger, person detail and trash go in as function pointers, so they are made only when a
    // page opened from home calls them.
    return HomeParts{*homeController,
                     *importExportController,
                     *backupService,
                     registry().tryFind<AuthController>(),
                     *shop(),
                     *walletController,
                     *transactionController,
                     &AppControllers::ledger,
                     &AppControllers::personDetail,
                     &AppControllers::trash};
}

LedgerController *AppControllers::ledger(QObject *holder)
{
    // Its persons are read on a worker: a page opens without waiting for a large ledger.
    return registry().put<LedgerController>(
        [] { return new LedgerController(nullptr, LedgerController::FirstRead::Apart); }, false, holder);
}

PersonDetailController *AppControllers::personDetail(const PersonWithBalance &person, QObject *holder)
{
    return registry().put<PersonDetailController>([&person] { return new PersonDetailController(person); },
                                                  false, holder);
}

TrashController *AppControllers::trash()
{
    return registry().put<TrashController>();
}

InvoiceSettingsController *AppControllers::invoiceSettings()
{
    return registry().put<InvoiceSettingsController>();
}

PartiesListController *AppControllers::partiesList()
{
    return registry().put<PartiesListController>();
}

AllReturnsController *AppControllers::allReturns(PurchaseSalesController &shop)
{
    return registry().put<AllReturnsController>([&shop] { return new AllReturnsController(shop); });
}

OtpController *AppControllers::otp(QObject *holder)
{
    // The auth controller is looked up, not made, so the OTP controller may receive null.
    return registry().put<OtpController>(
        [] { return new OtpController(registry().tryFind<AuthController>()); }, false, holder);
}

PasswordController *AppControllers::freshPassword(QObject *holder)
{
    // Dropping the registered instance makes the following put build a new one, discarding a reset
    // token that an earlier flow left behind.
    registry().remove<PasswordController>();
    return password(holder);
}

PasswordController *AppControllers::password(QObject *holder)
{
    // Returns the instance already registered, so the reset page reuses the one the
    // forgot-password page made.
    return registry().put<PasswordController>(false, holder);
}
