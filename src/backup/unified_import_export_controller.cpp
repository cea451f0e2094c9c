#include "backup/unified_import_export_controller.h"

#include "backup/backup_document.h"
#include "backup/backup_file_reader.h"
#include "backup/online_backup_service.h"
#include "core/app_colors.h"
#include "core/app_snack_bar.h"
#include "core/clock_wait.h"
#include "core/dialog_helper.h"
#include "core/documents_folder.h"
#include "core/guarded_call.h"
#include "core/ports.h"
#include "core/worker_thread.h"
#include "db/app_database.h"
#include "db/query_errors.h"
#include "services/settings_controller.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryFile>
#include <cmath>
#include <memory>

namespace {

// A backup file the user chose to import, and what its reading found.
struct ImportFile
{
    QString path;
    BackupFileReader::Outline outline;
};

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The document's "counts" as the confirmation shows them, values as stored.
QVariantMap countsOf(const rapidjson::Value &counts)
{
    QVariantMap map;
    for (auto it = counts.MemberBegin(); it != counts.MemberEnd(); ++it) {
        const QString key = QString::fromUtf8(it->name.GetString(), qsizetype(it->name.GetStringLength()));
        const rapidjson::Value &value = it->value;
        if (value.IsInt64())
            map.insert(key, qint64(value.GetInt64()));
        else if (value.IsNumber() && !std::isnan(value.GetDouble()))
            map.insert(key, value.GetDouble());
        else
            map.insert(key, QVariant());
    }
    return map;
}

const QString kSignInEndedProblem =
    QStringLiteral("The account service has ended this sign-in; sign in again to back the book up.");

// The document of an upload waits in a file of its own until it has gone, readable by this user
// alone; the file goes with its object.
std::shared_ptr<QTemporaryFile> openUploadFile()
{
    auto file =
        std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tolven-upload-XXXXXX.json"));
    if (!file->open())
        throw std::runtime_error(file->errorString().toStdString());
    return file;
}

// Flushes what the writer left in the file's buffer and goes back to its start for the upload.
void rewindUpload(QTemporaryFile &file)
{
    if (!file.flush() || !file.seek(0))
        throw std::runtime_error(file.errorString().toStdString());
}

// The settings row as the last commit left it, as the upload's snapshot will read it: a wipe or a
// restore running in slices may hold it deleted or rewritten in a transaction not yet committed.
std::optional<InvoiceSetting> committedInvoiceSettings(AppDatabase &database)
{
    const QString path = database.inTransaction() ? database.snapshotPath() : QString();
    if (path.isEmpty())
        return database.getInvoiceSettings();
    AppDatabase::Snapshot snapshot(path);
    return snapshot.book().getInvoiceSettings();
}

} // namespace

UnifiedImportExportController::UnifiedImportExportController(OnlineBackupService &backupService,
                                                             SettingsController &settings)
    : m_database(AppDatabase::instance()), m_backupService(&backupService), m_settings(settings),
      m_uploads(new SerialUploads([this](bool showMessage) { return uploadOnce(showMessage); }, this))
{
}

void UnifiedImportExportController::setImporting(bool importing)
{
    if (m_isImporting == importing)
        return;
    m_isImporting = importing;
    emit isImportingChanged(importing);
}

void UnifiedImportExportController::setImportProgress(double progress)
{
    if (m_importProgress == progress)
        return;
    m_importProgress = progress;
    emit importProgressChanged(progress);
}

std::optional<QString> UnifiedImportExportController::getUserId()
{
    try {
        return Ports::secureStore().read(userIdKey);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error getting userId: " << e.what();
        return std::nullopt;
    }
}

void UnifiedImportExportController::showLater(const QString &kind, const QVariantMap &arguments)
{
    Ports::clock().singleShot(0, this, [kind, arguments] { Ports::dialogs().show(kind, arguments); });
}

void UnifiedImportExportController::openProgressDialog()
{
    m_progressDialog = ProgressDialog::Requested;
    m_progressDialogClosable = false;
    QPointer<UnifiedImportExportController> self(this);
    Ports::clock().singleShot(0, this, [self] {
        if (!self || self->m_progressDialog != ProgressDialog::Requested)
            return;
        self->m_progressDialog = ProgressDialog::Open;
        Ports::dialogs().show(importProgressKind, {});
        if (self)
            self->m_progressDialog = ProgressDialog::None;
    });
}

void UnifiedImportExportController::closeProgressDialog()
{
    const bool open = m_progressDialog == ProgressDialog::Open;
    m_progressDialog = ProgressDialog::None;
    m_progressDialogClosable = true;
    if (open)
        Ports::navigator().back();
}

// ---- export ----------------------------------------------------------------------------------------

std::shared_ptr<QIODevice> UnifiedImportExportController::buildUploadDocument()
{
    const std::optional<QString> userId = getUserId();
    if (!userId || userId->isEmpty()) {
        AppSnackBar::error(signInToExportText);
        return nullptr;
    }
    const QString hash = BackupDocument::userHash(*userId);
    std::shared_ptr<QTemporaryFile> document;
    m_database.readTransaction([&] {
        if (BackupDocument::countRows(m_database).isEmptyBook())
            return;
        document = openUploadFile();
        BackupDocument::writeCompact(m_database, hash, Ports::clock().now(), *document);
        rewindUpload(*document);
    });
    if (!document)
        AppSnackBar::error(noDataText);
    return document;
}

QCoro::Task<std::shared_ptr<QIODevice>> UnifiedImportExportController::readUploadDocument()
{
    // The document of a large book takes seconds to write, and an upload follows every write: it is
    // written off the event loop, from a snapshot whose reading begins here, so that it shows the book
    // as it stands at the request, as the time of the request stands in it as the export date. The
    // snapshot's connection sees the last commit alone, never the inside of a transaction still open
    // on the application's connection (a wipe or a restore running in slices): what goes to the
    // service is a book that was.
    const QString path = m_database.snapshotPath();
    if (path.isEmpty()) {
        if (m_database.inTransaction())
            throw std::runtime_error("The book is being rewritten; the backup waits for the next change");
        co_return buildUploadDocument();
    }
    const std::optional<QString> userId = getUserId();
    if (!userId || userId->isEmpty()) {
        AppSnackBar::error(signInToExportText);
        co_return std::shared_ptr<QIODevice>();
    }
    const QString hash = BackupDocument::userHash(*userId);
    const QDateTime exportDate = Ports::clock().now();
    auto snapshot = std::make_shared<AppDatabase::Snapshot>(path);
    // Its first read fixes the moment the snapshot shows.
    snapshot->book().getInvoiceSettings();
    // Made here, on the thread that reads it back for the upload; the worker only writes it.
    const std::shared_ptr<QTemporaryFile> file = openUploadFile();
    auto empty = std::make_shared<bool>(false);
    // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
    QCoro::Task<> writing = runOnWorkerThread([snapshot, hash, exportDate, file, empty] {
        if (BackupDocument::countRows(snapshot->book()).isEmptyBook()) {
            *empty = true;
            return;
        }
        BackupDocument::writeCompact(snapshot->book(), hash, exportDate, *file);
    });
    co_await writing;
    if (*empty) {
        AppSnackBar::error(noDataText);
        co_return std::shared_ptr<QIODevice>();
    }
    rewindUpload(*file);
    co_return file;
}

QString UnifiedImportExportController::bookFilePath()
{
    const QString path = m_database.snapshotPath();
    // Nothing to copy from at the book's path (its file taken away or replaced): the notice's words.
    if (path.isEmpty())
        throw std::runtime_error(m_database.fileState().text.toStdString());
    return path;
}

QCoro::Task<UploadOutcome> UnifiedImportExportController::uploadDocument(bool showMessage)
{
    if (m_isImporting) {
        AppSnackBar::error(importRunningText);
        co_return UploadOutcome{};
    }
    const auto failed = [this](const std::exception &e) {
        qWarning().noquote() << "Export error: " << e.what();
        AppSnackBar::error(exportFailedPrefix + errorText(e));
        m_lastUploadProblem = exportFailedPrefix + errorText(e);
        return UploadOutcome{};
    };
    // Read as the book stands at the request: requests that come while it reads or uploads are
    // served by a later round that reads the book afresh.
    QCoro::Task<UploadOutcome> uploading = GuardedCall::value<UploadOutcome>(
        this, nullptr, [this] { return readUploadDocument(); },
        [this, showMessage, failed](std::shared_ptr<QIODevice> document) -> QCoro::Task<UploadOutcome> {
            if (!document) {
                m_lastUploadProblem = QStringLiteral("Nobody is signed in, or the book is empty.");
                co_return UploadOutcome{};
            }
            QPointer<OnlineBackupService> service(m_backupService);
            QCoro::Task<UploadOutcome> sending = GuardedCall::value<UploadOutcome>(
                this, nullptr,
                [this, document]() mutable { return m_backupService->uploadBackup(std::move(document)); },
                [this, service, showMessage](const UploadOutcome &outcome) {
                    if (outcome.stored)
                        m_lastUploadProblem.clear();
                    else if (outcome.accepted)
                        m_lastUploadProblem = QStringLiteral(
                            "The backup service answered without saying that it stored the backup.");
                    else if (service && service->isSignInEnded())
                        m_lastUploadProblem = kSignInEndedProblem;
                    else if (!outcome.problem.isEmpty())
                        m_lastUploadProblem = outcome.problem;
                    else if (!service || !service->isOnline())
                        m_lastUploadProblem = QStringLiteral("There is no internet connection.");
                    else
                        m_lastUploadProblem = QStringLiteral(
                            "The backup service did not accept the backup or did not answer in time.");
                    if (showMessage) {
                        if (outcome.accepted)
                            AppSnackBar::success(onlineBackupDoneText);
                        else
                            AppSnackBar::error(onlineBackupFailedText);
                    }
                    return outcome;
                },
                failed,
                // What the service answered stands, whoever is left to hear it.
                [](const UploadOutcome &outcome) { return outcome; });
            co_return co_await sending;
        },
        failed, UploadOutcome{});
    co_return co_await uploading;
}

QCoro::Task<bool> UnifiedImportExportController::exportCompleteDatabase(bool showSuccessDialog,
                                                                        bool uploadToServer)
{
    if (uploadToServer)
        co_return (co_await uploadDocument(showSuccessDialog)).accepted;
    if (m_isImporting) {
        AppSnackBar::error(importRunningText);
        co_return false;
    }
    const std::optional<QString> userId = getUserId();
    if (!userId || userId->isEmpty()) {
        AppSnackBar::error(signInToExportText);
        co_return false;
    }
    const QString hash = BackupDocument::userHash(*userId);
    // Where the file goes, and what the worker made of it.
    struct FileExport
    {
        QString fileName;
        QString filePath;
        BackupDocument::FileExport outcome;
    };
    auto file = std::make_shared<FileExport>();
    QCoro::Task<bool> exporting = GuardedCall::value<bool>(
        this, nullptr,
        [this, file, hash] {
            const QString folder = documentsFolder();
            if (folder.isEmpty())
                throw std::runtime_error("The documents folder is not available");
            const QDateTime exportDate = Ports::clock().now();
            file->fileName = BackupDocument::fileName(Ports::clock().now());
            file->filePath = folder + QLatin1Char('/') + file->fileName;
            // The book is read and the file written on a thread of their own, through a connection
            // of their own, so that the event loop keeps turning however large the book is.
            return runOnWorkerThread(
                [file, bookPath = bookFilePath(), hash, exportDate, system = m_exportFileSystem] {
                    file->outcome =
                        BackupDocument::exportToFile(bookPath, file->filePath, hash, exportDate, system);
                });
        },
        [this, file, showSuccessDialog] {
            if (file->outcome.empty) {
                AppSnackBar::error(noDataText);
                return false;
            }
            if (!file->outcome.written) {
                AppSnackBar::error(fileNotCreatedText);
                return false;
            }
            if (showSuccessDialog) {
                AppSnackBar::success(exportedText);
                showLater(exportSummaryKind,
                          {{QStringLiteral("fileName"), file->fileName},
                           {QStringLiteral("filePath"), file->filePath},
                           {QStringLiteral("counts"), file->outcome.counts.toVariantMap()}});
            }
            return true;
        },
        [this](const std::exception &e) {
            qWarning().noquote() << "Export error: " << e.what();
            AppSnackBar::error(exportFailedPrefix + errorText(e));
            m_lastUploadProblem = exportFailedPrefix + errorText(e);
            return false;
        },
        // A file written stays written, whoever is left to hear of it.
        [file] { return file->outcome.written; });
    co_return co_await exporting;
}

// ---- import ----------------------------------------------------------------------------------------

QCoro::Task<> UnifiedImportExportController::importCompleteDatabase()
{
    if (m_isImporting) {
        AppSnackBar::error(importRunningText);
        co_return;
    }
    // The flag of an import or a restore; its progress starts from nothing and goes back to it.
    const auto importing = [](UnifiedImportExportController *self, bool on) {
        self->setImporting(on);
        self->setImportProgress(0.0);
    };
    QCoro::Task<> reading = GuardedCall::run(
        this, importing, [this] { return runImport(); }, [] {},
        // The import shows its own failures.
        [](const std::exception &) {});
    co_await reading;
}

QCoro::Task<> UnifiedImportExportController::runImport()
{
    const auto failed = [this](const std::exception &e) {
        closeProgressDialog();
        qWarning().noquote() << "Import error: " << e.what();
        AppSnackBar::error(importFailedPrefix + errorText(e));
    };
    // The file chosen, read and checked on a thread of its own, keeping only what the checks below
    // read and where each table begins: the event loop turns meanwhile, and no document of the
    // whole file is ever held. Null when no file was chosen.
    const auto choose = [this]() -> QCoro::Task<std::shared_ptr<ImportFile>> {
        // The file dialog waits in an event loop of its own, where this controller may go.
        QPointer<UnifiedImportExportController> asked(this);
        const std::optional<QString> path =
            Ports::fileDialogs().openFile(QStringLiteral("Select backup file"), {QStringLiteral("json")});
        if (!path || !asked)
            co_return std::shared_ptr<ImportFile>();
        setImportProgress(0.1);
        // Size and kind are checked before anything is parsed or written.
        {
            QFile file(*path);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            if (file.size() > m_maxImportBytes)
                throw std::runtime_error(
                    QStringLiteral("The file is larger than %1 bytes, too large for a backup")
                        .arg(m_maxImportBytes)
                        .toStdString());
        }
        auto chosen = std::make_shared<ImportFile>(ImportFile{*path, {}});
        QCoro::Task<> reading =
            runOnWorkerThread([chosen] { chosen->outline = BackupFileReader::outline(chosen->path); });
        co_await reading;
        co_return chosen;
    };
    QCoro::Task<> importing = GuardedCall::run(
        this, nullptr, choose,
        [this, failed](std::shared_ptr<ImportFile> chosen) -> QCoro::Task<> {
            if (!chosen)
                co_return;
            const BackupFileReader::Outline &outline = chosen->outline;
            if (!outline.isObject)
                throw FormatException(QStringLiteral("The file does not hold a JSON object"));
            setImportProgress(0.2);

            if (!outline.backupType || *outline.backupType != QLatin1String(BackupDocument::backupType)) {
                AppSnackBar::error(notBackupFileText);
                co_return;
            }

            if (outline.accountLocked) {
                const std::optional<QString> userId = getUserId();
                if (!userId || userId->isEmpty()) {
                    showLater(accountMismatchKind, {{QStringLiteral("notLoggedIn"), true}});
                    co_return;
                }
                if (!outline.userHash || *outline.userHash != BackupDocument::userHash(*userId)) {
                    showLater(accountMismatchKind, {{QStringLiteral("notLoggedIn"), false}});
                    co_return;
                }
            }
            setImportProgress(0.25);

            if (!outline.counts || !outline.counts->IsObject())
                throw FormatException(QStringLiteral("\"counts\" is missing or not an object"));
            QPointer<UnifiedImportExportController> asked(this);
            const QVariant answer = Ports::dialogs().show(
                importConfirmKind, {{QStringLiteral("counts"), countsOf(*outline.counts)}});
            // The question waits in an event loop of its own, where this controller may go.
            if (!asked || answer.typeId() != QMetaType::Bool || !answer.toBool())
                co_return;

            openProgressDialog();
            setImportProgress(0.3);
            if (!co_await waitOnClock(m_stepPauses ? 200 : 0, this))
                co_return;

            if (!outline.hasData)
                throw FormatException(QStringLiteral("\"data\" is missing"));
            auto merge = std::make_shared<BackupMerge>(m_database, ResetReason::Import);
            // The merge, once begun, ends in its transaction whether or not this controller stays.
            QCoro::Task<> merging = GuardedCall::run(
                this, nullptr,
                [chosen, merge, stepPauses = m_stepPauses, &database = m_database,
                 progress =
                     [self = QPointer<UnifiedImportExportController>(this)](double step) {
                         if (self)
                             self->setImportProgress(step);
                     }]() -> QCoro::Task<> {
                    {
                        // The tables are read again, each from its place in the file, while the merge
                        // takes them.
                        BackupFileSource source(chosen->path, chosen->outline);
                        QCoro::Task<> running = merge->run(source, progress, stepPauses);
                        co_await running;
                    }
                    // The books read themselves again after the commit, partly on worker threads.
                    QCoro::Task<> reloading = database.changes().settled();
                    co_await reloading;
                },
                [this, merge]() -> QCoro::Task<> {
                    setImportProgress(0.98);
                    reloadAfterMerge(*merge);
                    if (!co_await waitOnClock(m_stepPauses ? 100 : 0, this))
                        co_return;
                    setImportProgress(1.0);
                    if (!co_await waitOnClock(m_stepPauses ? 300 : 0, this))
                        co_return;
                    closeProgressDialog();
                    showLater(importSummaryKind,
                              {{QStringLiteral("importStats"), merge->stats().toVariantMap()}});
                    AppSnackBar::success(importedText);
                },
                failed);
            co_await merging;
        },
        failed);
    co_await importing;
}

void UnifiedImportExportController::reloadAfterMerge(const BackupMerge &merge)
{
    if (merge.appSettings()) {
        try {
            m_settings.loadAutoBackupPreference();
            qInfo().noquote() << "✅ Settings Controller reloaded - Auto Offline Backup: "
                              << m_settings.autoBackupEnabled();
        } catch (const std::exception &e) {
            qWarning().noquote() << "⚠️ Settings Controller reload failed: " << e.what();
        }
        m_backupService->reloadAutoBackupStatus();
        qInfo().noquote() << "✅ Online Backup Service reloaded - Auto Online Backup: "
                          << m_backupService->autoOnlineBackup();
    }
}

// ---- online backup --------------------------------------------------------------------------------

QCoro::Task<UploadOutcome> UnifiedImportExportController::uploadOnlineBackup(bool showMessage)
{
    return m_uploads->request(showMessage);
}

QCoro::Task<UploadOutcome> UnifiedImportExportController::uploadOnce(bool showMessage)
{
    // A reading failure of the settings row is an export failure like any other read.
    try {
        if (!committedInvoiceSettings(m_database)) {
            // Shown also for a silent upload: nothing reaches the service until the row exists.
            AppSnackBar::error(invoiceSettingsMissingText);
            m_lastUploadProblem = QStringLiteral("The invoice settings are not complete.");
            co_return UploadOutcome{};
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "Export error: " << e.what();
        AppSnackBar::error(exportFailedPrefix + errorText(e));
        m_lastUploadProblem = exportFailedPrefix + errorText(e);
        co_return UploadOutcome{};
    }
    // The service refused this sign-in: the document would go up only to be refused again.
    if (m_backupService && m_backupService->isSignInEnded()) {
        if (showMessage)
            AppSnackBar::error(signInEndedText);
        m_lastUploadProblem = kSignInEndedProblem;
        co_return UploadOutcome{};
    }
    QPointer<UnifiedImportExportController> self(this);
    const UploadOutcome outcome = co_await uploadDocument(showMessage);
    // The user asked for this upload and the service now holds what the book holds.
    if (self && outcome.accepted && showMessage && m_backupService)
        m_backupService->holdAutomaticUploads(false);
    co_return outcome;
}

QCoro::Task<bool> UnifiedImportExportController::restoreFromOnlineBackup(bool showConfirmDialog,
                                                                         bool showProgressDialog,
                                                                         bool showSuccessDialog)
{
    if (m_isImporting) {
        AppSnackBar::error(importRunningText);
        co_return false;
    }
    // The flag of an import or a restore; its progress starts from nothing and goes back to it.
    const auto importing = [](UnifiedImportExportController *self, bool on) {
        self->setImporting(on);
        self->setImportProgress(0.0);
    };
    const auto merged = [](bool restored) { return restored; };
    QCoro::Task<bool> restoring = GuardedCall::value<bool>(
        this, importing,
        [this, showConfirmDialog, showProgressDialog, showSuccessDialog] {
            return runRestore(showConfirmDialog, showProgressDialog, showSuccessDialog);
        },
        merged,
        // The restore shows its own failures.
        [](const std::exception &) { return false; }, merged);
    co_return co_await restoring;
}

QCoro::Task<bool> UnifiedImportExportController::runRestore(bool showConfirmDialog, bool showProgressDialog,
                                                            bool showSuccessDialog)
{
    // Whether this restore opened the progress dialog, which its end closes.
    auto progressDialog = std::make_shared<bool>(false);
    const auto failed = [this, progressDialog](const std::exception &e) {
        if (*progressDialog)
            closeProgressDialog();
        qWarning().noquote() << "Restore error: " << e.what();
        AppSnackBar::error(restoreFailedPrefix + errorText(e));
        return false;
    };
    using Download = std::shared_ptr<const rapidjson::Document>;
    // The account's backup as downloaded (null when the download failed); nothing when the user
    // declined the restore.
    const auto download = [this, showConfirmDialog]() -> QCoro::Task<std::optional<Download>> {
        if (showConfirmDialog) {
            ConfirmRequest request;
            request.title = restoreTitle;
            request.message = restoreMessage;
            request.confirmText = QStringLiteral("Restore");
            request.cancelText = QStringLiteral("Cancel");
            request.confirmColor = AppColors::appBrandColor;
            request.icon = QStringLiteral("restore");
            request.iconColor = AppColors::appBrandColor;
            if (DialogHelper::showConfirmDialog(this, request) != std::optional<bool>(true))
                co_return std::nullopt;
        }
        setImportProgress(0.1);
        QCoro::Task<Download> downloading = m_backupService->downloadBackup();
        Download document = co_await downloading;
        co_return std::optional<Download>(std::move(document));
    };
    QCoro::Task<bool> restoring = GuardedCall::value<bool>(
        this, nullptr, download,
        [this, failed, progressDialog, showProgressDialog,
         showSuccessDialog](std::optional<Download> downloaded) -> QCoro::Task<bool> {
            if (!downloaded)
                co_return false;
            const Download document = *downloaded;
            if (!document) {
                AppSnackBar::error(downloadFailedText);
                co_return false;
            }

            setImportProgress(0.3);
            const auto type = document->FindMember("backup_type");
            if (type == document->MemberEnd() || !type->value.IsString() ||
                QLatin1String(type->value.GetString()) != QLatin1String(BackupDocument::backupType)) {
                AppSnackBar::error(invalidBackupText);
                co_return false;
            }

            // The account check does not depend on the flags: another account's backup never merges.
            const auto locked = document->FindMember("account_locked");
            if (locked != document->MemberEnd() && locked->value.IsTrue()) {
                const std::optional<QString> userId = getUserId();
                if (!userId || userId->isEmpty()) {
                    showLater(accountMismatchKind, {{QStringLiteral("notLoggedIn"), true}});
                    co_return false;
                }
                const auto hash = document->FindMember("user_hash");
                if (hash == document->MemberEnd() || !hash->value.IsString() ||
                    QString::fromUtf8(hash->value.GetString()) != BackupDocument::userHash(*userId)) {
                    showLater(accountMismatchKind, {{QStringLiteral("notLoggedIn"), false}});
                    co_return false;
                }
            }

            if (showProgressDialog) {
                openProgressDialog();
                *progressDialog = true;
            }
            setImportProgress(0.4);
            const auto data = document->FindMember("data");
            if (data == document->MemberEnd())
                throw FormatException(QStringLiteral("\"data\" is missing"));

            // The merge reports the file import's progress values; the restore shows its own.
            static constexpr double restoreSteps[] = {0.45, 0.5,  0.6,  0.65, 0.7,  0.75, 0.8,
                                                      0.85, 0.88, 0.91, 0.92, 0.93, 0.94, 0.95};
            static_assert(std::size(restoreSteps) == BackupMerge::tableSteps.size());
            auto progress = [self = QPointer<UnifiedImportExportController>(this)](double fileImportStep) {
                if (!self)
                    return;
                for (size_t i = 0; i < BackupMerge::tableSteps.size(); ++i) {
                    if (BackupMerge::tableSteps[i].second == fileImportStep) {
                        self->setImportProgress(restoreSteps[i]);
                        return;
                    }
                }
                self->setImportProgress(fileImportStep);
            };
            auto merge = std::make_shared<BackupMerge>(m_database, ResetReason::Restore);
            // The merge, once begun, ends in its transaction whether or not this controller stays;
            // it merged, so the restore answers true either way.
            QCoro::Task<bool> merging = GuardedCall::value<bool>(
                this, nullptr,
                [document, data = &data->value, merge, progress, &database = m_database]() -> QCoro::Task<> {
                    QCoro::Task<> running = merge->run(*data, progress, false);
                    co_await running;
                    QCoro::Task<> reloading = database.changes().settled();
                    co_await reloading;
                },
                [this, merge, progressDialog, showSuccessDialog]() -> QCoro::Task<bool> {
                    if (merge->appSettings()) {
                        setImportProgress(BackupMerge::appSettingsStep);
                        if (!co_await waitOnClock(m_stepPauses ? 100 : 0, this))
                            co_return true;
                    }
                    reloadAfterMerge(*merge);
                    // The book now holds the account's backup: uploads may replace it again.
                    if (m_backupService)
                        m_backupService->holdAutomaticUploads(false);
                    setImportProgress(1.0);
                    if (!co_await waitOnClock(m_stepPauses ? 300 : 0, this))
                        co_return true;
                    if (*progressDialog)
                        closeProgressDialog();
                    if (showSuccessDialog)
                        showLater(importSummaryKind,
                                  {{QStringLiteral("importStats"), merge->stats().toVariantMap()}});
                    co_return true;
                },
                failed, true);
            co_return co_await merging;
        },
        failed, false);
    co_return co_await restoring;
}
