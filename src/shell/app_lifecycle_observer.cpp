/*
 * Turns the application's state changes into pause and resume events and starts the automatic
 * online backup from them. install subscribes to the application; applicationStateChanged
 * collapses repeated hidden or suspended states into one pause and reports a resume only after a
 * pause; didChangeAppLifecycleState then asks the backup service for its status and runs
 * tryAutoSync. firstFrameCheck uploads a first backup when automatic backup is on and none exists
 * yet.
 */
#include "shell/app_lifecycle_observer.h"

#include "backup/online_backup_service.h"
#include "backup/unified_import_export_controller.h"
#include "core/guarded_call.h"

#include <QDebug>
#include <QGuiApplication>

AppLifecycleObserver::AppLifecycleObserver(OnlineBackupService *backupService,
                                           UnifiedImportExportController *importExportController,
                                           QObject *parent)
    : QObject(parent), m_backupService(backupService), m_importExportController(importExportController)
{
}

void AppLifecycleObserver::install()
{
    // Only a GUI application reports state changes; under any other application instance nothing
    // is connected and no event ever fires.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &AppLifecycleObserver::applicationStateChanged);
}

void AppLifecycleObserver::applicationStateChanged(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        // m_paused makes hidden followed by suspended one pause, not two; Inactive is passed on
        // every time but ignored below.
        if (!m_paused) {
            m_paused = true;
            didChangeAppLifecycleState(AppLifecycleState::Paused);
        }
        break;
    case Qt::ApplicationActive:
        if (m_paused) {
            m_paused = false;
            didChangeAppLifecycleState(AppLifecycleState::Resumed);
        }
        break;
    case Qt::ApplicationInactive:
        didChangeAppLifecycleState(AppLifecycleState::Inactive);
        break;
    }
}

void AppLifecycleObserver::didChangeAppLifecycleState(AppLifecycleState state)
{
    if (!m_backupService)
        return;
    switch (state) {
    case AppLifecycleState::Resumed:
        // Side by side: neither waits for the other.
        m_backupService->checkBackupStatus();
        tryAutoSync();
        break;
    case AppLifecycleState::Paused:
        tryAutoSync();
        break;
    default:
        break;
    }
}

QCoro::Task<> AppLifecycleObserver::tryAutoSync()
{
    // Either object may be gone; each is checked before use, and the whole sync is skipped when
    // one is missing or automatic backup is off.
    QPointer<OnlineBackupService> service = m_backupService;
    QPointer<UnifiedImportExportController> importExport = m_importExportController;
    if (!service || !importExport || !service->autoOnlineBackup())
        co_return;
    // autoSyncIfNeeded runs whenever automatic backup is on; the upload then also needs a status
    // that allows it and a connection.
    service->autoSyncIfNeeded();
    if (!service->statusAllowsAutomaticUpload())
        co_return;
    if (service->isOnline())
        co_await importExport->uploadOnlineBackup(false);
}

QCoro::Task<> AppLifecycleObserver::firstFrameCheck()
{
    QPointer<OnlineBackupService> service = m_backupService;
    if (!service)
        co_return;
    // The home page (and this observer with it) may be closed while the status is out: what
    // follows the answer runs only while the observer lives.
    QCoro::Task<> checking = GuardedCall::run(
        this, nullptr, [service] { return service->checkBackupStatus(); },
        [this]() -> QCoro::Task<> {
            QPointer<OnlineBackupService> service = m_backupService;
            QPointer<UnifiedImportExportController> importExport = m_importExportController;
            if (!service || !importExport)
                co_return;
            // An upload happens only when the status is known and reports no backup, so an unknown
            // status never triggers one.
            if (service->autoOnlineBackup() && service->isBackupStatusKnown() && !service->hasBackup())
                co_await importExport->uploadOnlineBackup(false);
        },
        GuardedCall::passOn<>);
    co_await checking;
}
