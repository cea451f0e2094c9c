#pragma once

// Stand-in until the backup export and import work lands; that work replaces this class.

#include "core/controller.h"

#include <QCoroTask>

class OnlineBackupService;

// The local and online backups of the whole database. Every operation tells the user that the
// feature is not built yet; the screens and the lifecycle uploads already call it as they will.
class UnifiedImportExportController : public Controller
{
    Q_OBJECT

public:
    static inline const QString notBuiltText = QStringLiteral("Backup and restore are not available yet");

    // Takes the registered backup service, which must be registered before.
    UnifiedImportExportController();

    bool isExporting() const { return m_isExporting; }
    bool isImporting() const { return m_isImporting; }
    double importProgress() const { return m_importProgress; }
    OnlineBackupService *backupService() const { return m_backupService; }

    virtual QCoro::Task<> uploadOnlineBackup(bool showMessage = true);
    // Answers whether a backup file was written (or, with `uploadToServer`, the upload accepted).
    virtual QCoro::Task<bool> exportCompleteDatabase(bool showSuccessDialog = true,
                                                     bool uploadToServer = false);
    virtual QCoro::Task<> importCompleteDatabase();
    virtual QCoro::Task<> restoreFromOnlineBackup(bool showConfirmDialog = true,
                                                  bool showProgressDialog = true,
                                                  bool showSuccessDialog = true);

private:
    OnlineBackupService *m_backupService;
    bool m_isExporting = false;
    bool m_isImporting = false;
    double m_importProgress = 0.0;
};
