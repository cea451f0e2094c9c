#include "app/initial_bindings.h"

#include "app/app_controllers.h"
#include "app/book_reloader.h"
#include "backup/online_backup_service.h"
#include "backup/unified_import_export_controller.h"
#include "book/book_events.h"
#include "core/controller_registry.h"

// Each constructor takes what its object uses, so the order follows from the arguments: the
// import/export controller is built over the backup service and the settings, the account
// controller over the import/export controller and the backup service.
void StateHolderBinder::dependencies()
{
    AppControllers::connectivity();
    auto *backup = AppControllers::backup();
    AppControllers::calculator();
    AppControllers::shop();
    AppControllers::settings();
    auto *importExport = AppControllers::importExport();
    AppControllers::auth();
    bindReloads();
    bindAutomaticUpload(*backup, *importExport);
}

void StateHolderBinder::bindReloads()
{
    static BookReloader *reloader = nullptr;
    if (!reloader)
        reloader = new BookReloader(&ControllerRegistry::instance());
}

void StateHolderBinder::bindAutomaticUpload(OnlineBackupService &backup,
                                            UnifiedImportExportController &importExport)
{
    // Added and trashed entries reach the online backup by themselves; the write itself has
    // succeeded whatever the upload does.
    QObject::connect(&BookEvents::instance(), &BookEvents::entryCommitted, &backup,
                     &OnlineBackupService::triggerAutoBackup, Qt::UniqueConnection);
    QObject::connect(&backup, &OnlineBackupService::automaticUploadDue, &importExport,
                     [&importExport] { importExport.uploadOnlineBackup(false); });
}
