#pragma once

// Stand-in until the backup export and import work lands; the backup issue replaces this file.

#include "core/controller.h"
#include "core/controller_registry.h"
#include "shell/standins/online_backup_service.h"

class UnifiedImportExportController : public Controller
{
    Q_OBJECT

public:
    // Takes the registered backup service when made, so that the registration order is checked.
    UnifiedImportExportController()
        : m_backupService(ControllerRegistry::instance().find<OnlineBackupService>())
    {
    }

private:
    OnlineBackupService *m_backupService;
};
