#pragma once

#include "account/auth_controller.h"
#include "backup/online_backup_service.h"
#include "backup/unified_import_export_controller.h"
#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "core/controller_registry.h"
#include "services/settings_controller.h"
#include "shell/home_controller.h"

// The controllers a test needs, registered as the application registers them: each built over the
// ones it takes. What the test registered before stays (the registry keeps the first instance of a
// type), so a test may put a double first.

// The backup service, the settings and the import/export controller over them.
inline UnifiedImportExportController *putImportExport()
{
    auto &registry = ControllerRegistry::instance();
    auto *service = registry.put<OnlineBackupService>(true);
    auto *settings = registry.put<SettingsController>();
    return registry.put<UnifiedImportExportController>(
        [service, settings] { return new UnifiedImportExportController(*service, *settings); });
}

// The account controller over putImportExport().
inline AuthController *putAuth(bool permanent = false)
{
    auto *importExport = putImportExport();
    return ControllerRegistry::instance().put<AuthController>(
        [importExport] { return new AuthController(*importExport, *importExport->backupService()); },
        permanent);
}

// The home page's controller over putImportExport().
inline HomeController *putHome()
{
    auto *importExport = putImportExport();
    auto *settings = ControllerRegistry::instance().find<SettingsController>();
    return ControllerRegistry::instance().put<HomeController>(
        [importExport, settings] { return new HomeController(*importExport, *settings); });
}

// The income and expense book over the (permanent) wallets.
inline TransactionController *putBook(bool permanent = false)
{
    auto *wallets = ControllerRegistry::instance().put<WalletController>(true);
    return ControllerRegistry::instance().put<TransactionController>(
        [wallets] { return new TransactionController(*wallets); }, permanent);
}
