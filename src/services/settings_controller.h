#pragma once

#include "core/controller.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

class AppDatabase;

// The settings state the shell needs: the version text, the "Auto Backup on Exit" switch (mirror
// of the app_settings row's offline backup flag), the community invitation with its three-day
// pause, the outbound links and the deletion of the whole database with the reload of the books.
class SettingsController : public Controller
{
    Q_OBJECT

public:
    static inline const QString communityJoinedKey = QStringLiteral("community_joined");
    static inline const QString communityLastShownKey = QStringLiteral("community_dialog_last_shown");
    // The kind under which the widget library registers the community invitation; it answers
    // "later" or "joined".
    static inline const QString communityDialogKind = QStringLiteral("communityDialog");
    // The kind under which the shell registers the deletion's progress, shown while it runs.
    static inline const QString deleteProgressKind = QStringLiteral("deleteDatabaseProgress");
    static constexpr qint64 communityPauseMs = 259'200'000;
    static constexpr int communityDelayMs = 800;

    static inline const QUrl storePageUrl = QUrl(QStringLiteral("https://tolven.app/download"));
    static inline const QUrl communityUrl = QUrl(QStringLiteral("https://tolven.app/community"));
    static inline const QString supportAddress = QStringLiteral("support@tolven.app");
    static inline const QUrl privacyPolicyUrl = QUrl(QStringLiteral("https://tolven.app/privacy"));
    static inline const QUrl allAppsUrl = QUrl(QStringLiteral("https://tolven.app/apps"));
    static inline const QUrl tutorialUrl = QUrl(QStringLiteral("https://tolven.app/tutorials"));
    // The chat with the support phone number (the page hands over to the chat application).
    static inline const QUrl supportChatUrl = QUrl(QStringLiteral("https://tolven.app/chat"));

    SettingsController();

    void onInit() override;

    const QString &appVersion() const { return m_appVersion; }
    bool autoBackupEnabled() const { return m_autoBackupEnabled; }

    void loadAppVersion();
    void loadAutoBackupPreference();
    // Stores the switch; true when it was stored (a failure has shown its error notice).
    bool toggleAutoBackup(bool enabled);
    bool isAutoBackupOn();

    void checkCommunityDialogStatus();
    void rateApp();
    void shareApp();
    void contactSupport();
    // The deletion confirmed in its dialog: the book is emptied in slices (the event loop turns
    // meanwhile, the input held) under its progress dialog; ends once it is committed or has failed.
    QCoro::Task<> confirmDeleteDatabase();
    // Whether a deletion runs, and the share of it done (0 to 1).
    bool isDeleting() const { return m_deleting; }
    double deleteProgress() const { return m_deleteProgress; }

    static QString shareText();

signals:
    // The controller's update notification: the views built from it repaint.
    void changed();
    // isDeleting or deleteProgress changed.
    void deleteProgressChanged();

private:
    void setDeleting(bool deleting);
    void setDeleteProgress(double progress);
    void showCommunityDialog();
    void handleJoinedAction();
    void handleLaterAction();

    QString m_appVersion;
    AppDatabase &m_database;
    bool m_autoBackupEnabled = false;
    bool m_deleting = false;
    double m_deleteProgress = 0.0;
    // The progress dialog: asked for at the next turn, open while its show() runs; only an open one
    // is closed with a step back.
    enum class ProgressDialog
    {
        None,
        Requested,
        Open
    };
    ProgressDialog m_progressDialog = ProgressDialog::None;
};
