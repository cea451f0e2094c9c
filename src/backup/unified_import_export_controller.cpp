#include "backup/unified_import_export_controller.h"

#include "backup/online_backup_service.h"
#include "core/app_snack_bar.h"
#include "core/controller_registry.h"

UnifiedImportExportController::UnifiedImportExportController()
    : m_backupService(ControllerRegistry::instance().find<OnlineBackupService>())
{
}

QCoro::Task<> UnifiedImportExportController::uploadOnlineBackup(bool)
{
    AppSnackBar::error(notBuiltText);
    co_return;
}

QCoro::Task<bool> UnifiedImportExportController::exportCompleteDatabase(bool, bool)
{
    AppSnackBar::error(notBuiltText);
    co_return false;
}

QCoro::Task<> UnifiedImportExportController::importCompleteDatabase()
{
    AppSnackBar::error(notBuiltText);
    co_return;
}

QCoro::Task<> UnifiedImportExportController::restoreFromOnlineBackup(bool, bool, bool)
{
    AppSnackBar::error(notBuiltText);
    co_return;
}
