#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class OnlineBackupService;
class UnifiedImportExportController;

enum class AppLifecycleState
{
    Resumed,
    Inactive,
    Paused,
    Hidden,
    Detached
};

// Uploads the online backup when the application comes back and when it goes away, while a home
// page exists. On the desktop "paused" is the application hidden or suspended, and "resumed" is
// the application active again after that; a mere change of focus is neither.
class AppLifecycleObserver : public QObject
{
    Q_OBJECT

public:
    AppLifecycleObserver(OnlineBackupService *backupService,
                         UnifiedImportExportController *importExportController, QObject *parent = nullptr);

    // Follows the application's state changes from now on.
    void install();

    void didChangeAppLifecycleState(AppLifecycleState state);
    // Maps a state of the platform and passes on what it means, if anything.
    void applicationStateChanged(Qt::ApplicationState state);

    QCoro::Task<> tryAutoSync();
    // Once after the first frame of a home page: the status, then the upload when the server
    // answered that it holds no backup (an unknown status is not "no backup").
    QCoro::Task<> firstFrameCheck();

private:
    QPointer<OnlineBackupService> m_backupService;
    QPointer<UnifiedImportExportController> m_importExportController;
    bool m_paused = false;
};
