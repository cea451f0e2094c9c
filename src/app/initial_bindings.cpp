#include "app/initial_bindings.h"

#include "account/auth_controller.h"
#include "app/book_reloader.h"
#include "backup/online_backup_service.h"
#include "backup/unified_import_export_controller.h"
#include "book/book_events.h"
#include "core/controller_registry.h"
#include "services/calculator_controller.h"
#include "services/connectivity_controller.h"
#include "services/settings_controller.h"
#include "trade/purchase_sales_controller.h"

// The order is fixed by what the constructors look up: the import/export controller takes the
// backup service, the account controller takes the import/export and settings controllers.
void StateHolderBinder::dependencies()
{
    auto &registry = ControllerRegistry::instance();
    registry.put<ConnectivityController>(true);
    registry.put<OnlineBackupService>(true);
    registry.put<CalculatorController>([] { return new CalculatorController; }, true);
    registry.put<PurchaseSalesController>();
    registry.put<SettingsController>();
    registry.put<UnifiedImportExportController>();
    registry.put<AuthController>();
    crossBindings();
}

void StateHolderBinder::crossBindings()
{
    static BookReloader *reloader = nullptr;
    if (!reloader)
        reloader = new BookReloader(&ControllerRegistry::instance());
    static const QMetaObject::Connection upload =
        QObject::connect(&BookEvents::instance(), &BookEvents::entryCommitted, &BookEvents::instance(), [] {
            // Added and trashed entries reach the online backup by themselves; without the backup
            // service (a failed start) the write itself has still succeeded.
            if (auto *service = ControllerRegistry::instance().tryFind<OnlineBackupService>())
                service->triggerAutoBackup();
        });
}
