#pragma once

#include "core/controller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>
#include <rapidjson/document.h>

class AppDatabase;
class QIODevice;

// How an upload ended.
struct UploadOutcome
{
    // The service took the document: status 200 and one JSON object. The upload counts as done (the
    // backup details follow the answer, the success notice shows).
    bool accepted = false;
    // The answer also shows the stored backup: a "last_updated" that reads as a time or a
    // "file_size" above 0, and no "error" member. Only this shows that a backup was stored: a 200
    // with anything else ({"error": "quota exceeded", "last_updated": "never"}, {"file_size": 0})
    // may have stored nothing, and the sign-out must not empty the book on its word.
    bool stored = false;
    // Why it was not accepted, in words for the user, when the call tells: the service's refusal
    // (with the sizes when the backup is too large for it), a connection it closed, no answer in
    // time, no connection at all. Empty when it was accepted or nothing was sent.
    QString problem = {};
};

// The client and the observable state of the account's online backup. Status, upload and
// download go to the web service with the stored sign-in token; the automatic backup switch
// mirrors the app_settings row.
class OnlineBackupService : public Controller
{
    Q_OBJECT

public:
    static inline const QString tokenKey = QStringLiteral("auth_token");
    static constexpr int statusTimeoutMs = 10'000;
    static constexpr qint64 statusAnswerMaxBytes = 64 * 1024;
    static constexpr int transferTimeoutMs = 60'000;
    // The slowest link a backup is expected to cross (256 kbit/s): a transfer may take, beyond the
    // answer's limit above, the time its document takes at this rate, so that a large book goes up
    // and comes back over an ordinary line while a server that never answers still ends the call.
    static constexpr qint64 slowestLinkBytesPerSecond = 32 * 1024;
    // The largest backup document a download accepts: as large as the service takes.
    static constexpr qint64 downloadMaxBytes = 1024LL * 1024 * 1024;

    OnlineBackupService();

    void onInit() override;

    bool isUploading() const { return m_isUploading; }
    bool isDownloading() const { return m_isDownloading; }
    bool hasBackup() const { return m_hasBackup; }
    std::optional<QDateTime> lastBackupTime() const { return m_lastBackupTime; }
    qint64 backupFileSize() const { return m_backupFileSize; }
    double uploadProgress() const { return m_uploadProgress; }
    bool autoOnlineBackup() const { return m_autoOnlineBackup; }
    std::optional<QDateTime> lastAutoSyncAttempt() const { return m_lastAutoSyncAttempt; }

    // Whether `hasBackup` comes from a status answer for the token stored now. Until then the
    // server may hold a backup that an automatic upload would overwrite.
    bool isBackupStatusKnown() const;
    // Whether the service has refused the stored token (answered a call that carried it with 401):
    // the sign-in has ended and nothing reaches the online backup until the user signs in again.
    bool isSignInEnded() const;
    // Whether an automatic upload may replace the online backup now; says on the console why not.
    bool statusAllowsAutomaticUpload() const;
    // While the online backup of the signed-in account has not been merged into this book (its
    // restore after the sign-in is still to come, or failed), an automatic upload would replace that
    // backup with a book that lacks it: automatic uploads wait. A successful restore or an upload the
    // user asked for ends the hold; sign-out too.
    void holdAutomaticUploads(bool hold) { m_uploadsHeld = hold; }
    bool automaticUploadsHeld() const { return m_uploadsHeld; }

    void loadAutoBackupStatus();
    void reloadAutoBackupStatus() { loadAutoBackupStatus(); }
    // Refreshes hasBackup, lastBackupTime and backupFileSize from the status call; never fails.
    virtual QCoro::Task<> checkBackupStatus();
    // Sends `document`, the compact text of the backup document as the export wrote it (numbers keep
    // their text), as the account's online backup; accepted only when the whole answer arrived and
    // is the service's own (status 200 and one JSON object). The document is read from the device as
    // it goes (open for reading, at its start): a large book's never sits in memory. Needs a token
    // and a connection; never fails.
    virtual QCoro::Task<UploadOutcome> uploadBackup(std::shared_ptr<QIODevice> document);
    // The account's online backup, parsed, or null (no token, no backup, a refusal, a time-out, an
    // answer that is not one JSON object). Never fails.
    virtual QCoro::Task<std::shared_ptr<const rapidjson::Document>> downloadBackup();
    virtual bool isOnline();
    virtual void autoSyncIfNeeded();
    // Stores the switch; false when it could not be stored (the switch keeps its value).
    bool toggleAutoOnlineBackup(bool enabled);
    // Asks for a silent upload (automaticUploadDue) when automatic online backup is on and the
    // status allows it. Run after a change that should reach the online backup.
    void triggerAutoBackup();

    QString getTimeAgo() const;
    QString getFormattedFileSize() const;
    // A size as getFormattedFileSize shows it ("12.3 KB", "154.0 MB").
    static QString sizeText(qint64 bytes);

    // Tests shorten the limit of the status call.
    void setStatusTimeoutMs(int ms) { m_statusTimeoutMs = ms; }
    void setTransferTimeoutMs(int ms) { m_transferTimeoutMs = ms; }
    // The limit of a transfer whose document is `bytes` long (see slowestLinkBytesPerSecond).
    int transferDeadlineMs(qint64 bytes) const;

signals:
    void isUploadingChanged(bool uploading);
    void hasBackupChanged(bool hasBackup);
    void autoOnlineBackupChanged(bool enabled);
    // lastBackupTime or backupFileSize changed.
    void backupDetailsChanged();
    // The service refused a sign-in token (see isSignInEnded).
    void signInEnded();
    // A change should reach the online backup now; the start-up bindings start the upload.
    void automaticUploadDue();

protected:
    void setHasBackup(bool value);
    void setIsUploading(bool value);
    void setAutoOnlineBackup(bool value);
    // Marks the status as read for `token` (the fakes of the tests use it too).
    void noteStatusRead(const QString &token) { m_statusToken = token; }

private:
    std::optional<QString> storedToken() const;

    AppDatabase &m_database;
    bool m_isUploading = false;
    bool m_isDownloading = false;
    bool m_hasBackup = false;
    std::optional<QDateTime> m_lastBackupTime;
    qint64 m_backupFileSize = 0;
    double m_uploadProgress = 0.0;
    bool m_autoOnlineBackup = true;
    std::optional<QDateTime> m_lastAutoSyncAttempt;

    std::optional<QString> m_statusToken;
    bool m_uploadsHeld = false;
    int m_statusTimeoutMs = statusTimeoutMs;
    int m_transferTimeoutMs = transferTimeoutMs;
};
