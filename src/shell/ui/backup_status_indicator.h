#pragma once

#include <QPointer>
#include <QWidget>

class AuthController;
class OnlineBackupService;
class UnifiedImportExportController;
class QStackedLayout;
class QToolButton;

// The first action of the home app bar: nothing while automatic online backup is off, a spinner
// while an upload runs, else the backup icon with a brand-coloured dot (a backup is on the server,
// tap: "Online Backup") or a grey icon with an orange dot (none, tap: "No Online Backup").
class BackupStatusIndicator : public QWidget
{
    Q_OBJECT

public:
    enum class State
    {
        Hidden,
        Uploading,
        HasBackup,
        NoBackup
    };

    // `signIn` answers the dialog's "sign in again"; none before a sign-in.
    BackupStatusIndicator(OnlineBackupService *service, UnifiedImportExportController *importExport,
                          AuthController *signIn, QWidget *parent = nullptr);

    State state() const { return m_state; }
    QToolButton *button() const { return m_button; }

    // The dialog of the current state; what its buttons start runs after it closed.
    void openDialog();

private:
    void refresh();

    QPointer<OnlineBackupService> m_service;
    QPointer<UnifiedImportExportController> m_importExport;
    QPointer<AuthController> m_signIn;
    QStackedLayout *m_stack;
    QToolButton *m_button;
    QWidget *m_spinner;
    State m_state = State::Hidden;
};
