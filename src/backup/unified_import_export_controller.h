#pragma once

#include "backup/backup_merge.h"
#include "backup/serial_uploads.h"
#include "core/controller.h"
#include "core/whole_file.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class AppDatabase;
class QIODevice;
class OnlineBackupService;
class SettingsController;

// The backup of the whole book as one JSON document bound to the signed-in account: exported to a
// file in the documents folder (or handed to the online backup), imported from a file and merged by
// id, with the dialogs that summarise, confirm and follow these operations.
class UnifiedImportExportController : public Controller
{
    Q_OBJECT

public:
    // The dialogs of the widget library (src/backup/ui/) that these operations open.
    static inline const QString exportSummaryKind = QStringLiteral("backupExportSummary");
    static inline const QString importConfirmKind = QStringLiteral("backupImportConfirm");
    static inline const QString importProgressKind = QStringLiteral("backupImportProgress");
    static inline const QString importSummaryKind = QStringLiteral("backupImportSummary");
    static inline const QString accountMismatchKind = QStringLiteral("backupAccountMismatch");

    static inline const QString invoiceSettingsMissingText =
        QStringLiteral("Please complete invoice settings before taking an online backup");
    static inline const QString restoreTitle = QStringLiteral("Restore from Online Backup?");
    static inline const QString restoreMessage =
        QStringLiteral("This will replace your current local data with the online backup. Are you sure?");
    static inline const QString downloadFailedText = QStringLiteral("Failed to download backup from server");
    static inline const QString invalidBackupText = QStringLiteral("Invalid backup file");
    static inline const QString restoreFailedPrefix = QStringLiteral("Restore failed: ");

    static inline const QString userIdKey = QStringLiteral("user_id");
    // Larger files are refused before they are read: no real book comes near it.
    static constexpr qint64 maxImportBytes = 512LL * 1024 * 1024;

    static inline const QString signInToExportText = QStringLiteral("লগইন করুন এক্সপোর্ট করার জন্য");
    static inline const QString noDataText = QStringLiteral("কোনো ডেটা নেই এক্সপোর্ট করার জন্য");
    static inline const QString onlineBackupDoneText = QStringLiteral("অনলাইন ব্যাকআপ সফল হয়েছে");
    static inline const QString onlineBackupFailedText = QStringLiteral("অনলাইন ব্যাকআপ ব্যর্থ হয়েছে");
    // An upload asked for after the service ended the sign-in: nothing is sent.
    static inline const QString signInEndedText =
        QStringLiteral("Your sign-in has ended. Please sign in again to back up online.");
    static inline const QString fileNotCreatedText = QStringLiteral("ফাইল তৈরি করতে ব্যর্থ");
    static inline const QString exportedText = QStringLiteral("সম্পূর্ণ ডেটাবেজ সফলভাবে এক্সপোর্ট হয়েছে");
    static inline const QString exportFailedPrefix = QStringLiteral("এক্সপোর্ট ব্যর্থ: ");
    static inline const QString notBackupFileText = QStringLiteral("এটি একটি সঠিক ব্যাকআপ ফাইল নয়");
    static inline const QString importedText =
        QStringLiteral("সম্পূর্ণ ডেটা সফলভাবে ইমপোর্ট হয়েছে এবং রিলোড হয়েছে");
    static inline const QString importFailedPrefix = QStringLiteral("ইমপোর্ট ব্যর্থ: ");
    // A second import, an export or an upload while an import merges would read or write a book
    // that is half merged.
    static inline const QString importRunningText =
        QStringLiteral("একটি ইমপোর্ট চলছে, শেষ হওয়া পর্যন্ত অপেক্ষা করুন");

    // Uploads and downloads through `backupService`; a merge that brings the application's settings
    // reloads `settings` and the service's switch. Both outlive this controller.
    UnifiedImportExportController(OnlineBackupService &backupService, SettingsController &settings);

    bool isImporting() const { return m_isImporting; }
    double importProgress() const { return m_importProgress; }
    OnlineBackupService *backupService() const { return m_backupService; }
    // Whether the import progress dialog may close now: only its import closes it.
    bool isProgressDialogClosable() const { return m_progressDialogClosable; }

    // Uploads the whole book as the account's online backup. Uploads run one at a time; a request
    // while one runs is served by one more upload after it, which reads the book afresh. Answers
    // how the upload that served this request ended; lastUploadProblem() says why it stored nothing.
    virtual QCoro::Task<UploadOutcome> uploadOnlineBackup(bool showMessage = true);
    // Why the last upload was not made, not accepted or not shown to be stored, in words for the
    // user; empty after an upload whose answer shows the stored backup.
    const QString &lastUploadProblem() const { return m_lastUploadProblem; }
    // Answers whether a backup file was written (or, with `uploadToServer`, the upload accepted).
    // Never fails: every failure is reported with a notice.
    virtual QCoro::Task<bool> exportCompleteDatabase(bool showSuccessDialog = true,
                                                     bool uploadToServer = false);
    // Lets the user pick a backup file, checks it, asks, and merges it into the book. Never fails.
    virtual QCoro::Task<> importCompleteDatabase();
    // Merges the account's online backup into the book (one transaction). Answers whether it was
    // merged; a declined confirmation, a failed download, a document of another kind or account and
    // a failed merge answer false after their notice or dialog.
    virtual QCoro::Task<bool> restoreFromOnlineBackup(bool showConfirmDialog = true,
                                                      bool showProgressDialog = true,
                                                      bool showSuccessDialog = true);

    // The compact document of the book for the online backup, in a temporary file (readable by this
    // user alone, removed with the object) open at its start; null (after its notice) when nobody is
    // signed in or the book is empty. Throws when a read or a write fails.
    std::shared_ptr<QIODevice> buildUploadDocument();

    // The user id of the secure store, nullopt when there is none (or the store fails).
    static std::optional<QString> getUserId();

    // After a merge has committed (its commit announced the reset that reloads every book): the
    // switch holders re-read the app settings when the document carried them.
    void reloadAfterMerge(const BackupMerge &merge);

    // Tests without pauses in the import can switch them off.
    void setStepPauses(bool on) { m_stepPauses = on; }
    void setMaxImportBytes(qint64 bytes) { m_maxImportBytes = bytes; }
    // Tests put a disk that fills up in place of the system's writes.
    void setExportFileSystem(WholeFile::System system) { m_exportFileSystem = std::move(system); }

signals:
    void isImportingChanged(bool importing);
    void importProgressChanged(double progress);

protected:
    void setImporting(bool importing);
    void setImportProgress(double progress);
    // The progress dialog opens on the next turn of the event loop (the import goes on meanwhile);
    // closing takes it away again with one step back of the navigation.
    void openProgressDialog();
    void closeProgressDialog();
    // A dialog the operation does not wait for.
    void showLater(const QString &kind, const QVariantMap &arguments);

private:
    // The same document, read through a snapshot of the book file's last commit on a thread of its
    // own (as buildUploadDocument reads it only for a book without a file, outside a transaction).
    QCoro::Task<std::shared_ptr<QIODevice>> readUploadDocument();
    QCoro::Task<> runImport();
    // One upload: the invoice settings, then uploadDocument.
    QCoro::Task<UploadOutcome> uploadOnce(bool showMessage);
    // The export's upload path: the document of the book to the service, the notices of its outcome.
    QCoro::Task<UploadOutcome> uploadDocument(bool showMessage);
    QCoro::Task<bool> runRestore(bool showConfirmDialog, bool showProgressDialog, bool showSuccessDialog);
    // The book file the application's connection has open (opening it when nothing has yet).
    QString bookFilePath();

    AppDatabase &m_database;
    OnlineBackupService *m_backupService;
    SettingsController &m_settings;
    bool m_isImporting = false;
    double m_importProgress = 0.0;
    bool m_stepPauses = true;
    qint64 m_maxImportBytes = maxImportBytes;
    WholeFile::System m_exportFileSystem = WholeFile::System::real();

    enum class ProgressDialog
    {
        None,
        Requested,
        Open,
    };
    ProgressDialog m_progressDialog = ProgressDialog::None;
    bool m_progressDialogClosable = true;

    SerialUploads *m_uploads;
    QString m_lastUploadProblem;
};
