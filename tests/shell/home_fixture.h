#pragma once

#include "backup/online_backup_service.h"
#include "backup/unified_import_export_controller.h"
#include "core/clock_wait.h"
#include "services/settings_controller.h"
#include "support/database_fixture.h"
#include "support/usual_controllers.h"

#include <QtMessageHandler>

// An import/export controller that records its calls; the export answers `exportWrites`.
class FakeImportExport : public UnifiedImportExportController
{
public:
    using UnifiedImportExportController::UnifiedImportExportController;

    QCoro::Task<UploadOutcome> uploadOnlineBackup(bool showMessage) override
    {
        uploads.append(showMessage);
        co_return UploadOutcome{uploadAccepted, uploadAccepted};
    }
    QCoro::Task<bool> exportCompleteDatabase(bool showSuccessDialog, bool uploadToServer) override
    {
        exports.append({showSuccessDialog, uploadToServer});
        co_return exportWrites;
    }

    QList<bool> uploads;
    bool uploadAccepted = true;
    QList<QPair<bool, bool>> exports;
    bool exportWrites = true;
};

// A backup service without a network: the status "read" answers `serverHasBackup`, or fails
// when `statusFails`; with `statusAnswerMs` set, it answers after that long on the clock port.
class FakeBackupService : public OnlineBackupService
{
public:
    QCoro::Task<> checkBackupStatus() override
    {
        ++statusChecks;
        if (statusAnswerMs > 0) {
            QCoro::Task<bool> waiting = waitOnClock(statusAnswerMs, this);
            if (!co_await waiting)
                co_return;
        }
        if (!statusFails) {
            noteStatusRead(Ports::secureStore().read(tokenKey).value_or(QString()));
            setHasBackup(serverHasBackup);
        }
        co_return;
    }
    bool isOnline() override
    {
        ++onlineQueries;
        return online;
    }
    void setSwitch(bool on) { setAutoOnlineBackup(on); }
    void setUploading(bool on) { setIsUploading(on); }

    int statusChecks = 0;
    int onlineQueries = 0;
    bool online = true;
    bool serverHasBackup = false;
    bool statusFails = false;
    int statusAnswerMs = 0;
};

// Recording ports, a fresh database in a temporary documents folder and a sign-in token.
class HomeTest : public FreshBookTest
{
protected:
    void SetUp() override
    {
        FreshBookTest::SetUp();
        secureStore.write(OnlineBackupService::tokenKey, QStringLiteral("token-123"));
    }

    // Registers the backup service and import/export doubles where the start-up registers the real
    // ones, with the settings the import/export controller takes.
    void putBackupFakes()
    {
        backup = static_cast<FakeBackupService *>(
            registry().put<OnlineBackupService>([] { return new FakeBackupService; }, true));
        auto *settings = registry().put<SettingsController>();
        importExport = static_cast<FakeImportExport *>(registry().put<UnifiedImportExportController>(
            [this, settings] { return new FakeImportExport(*backup, *settings); }));
    }

    FakeBackupService *backup = nullptr;
    FakeImportExport *importExport = nullptr;
};

// Collects the console lines written while it lives.
class LogCapture
{
public:
    LogCapture() { s_lines = &m_lines, m_previous = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &start) const
    {
        return std::any_of(m_lines.cbegin(), m_lines.cend(),
                           [&](const QString &l) { return l.startsWith(start); });
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_lines)
            s_lines->append(message);
    }
    static inline QStringList *s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous;
};
