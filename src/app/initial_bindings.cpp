#include "app/initial_bindings.h"

#include "account/auth_controller.h"
#include "backup/online_backup_service.h"
#include "backup/unified_import_export_controller.h"
#include "core/controller_registry.h"
#include "shell/calculator_controller.h"
#include "shell/connectivity_controller.h"
#include "shell/settings_controller.h"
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
}
