// The automatic online backup of the large book: what one upload adds to the process.
//
//   TOLVEN_LARGE_BOOK=/path/to/book.sqlite online_backup_bench    runs on a copy of that book
//   online_backup_bench                                            writes a fresh large book first
//
// upload/automatic   one silent upload as a commit starts it (the document read from a snapshot on a
//                    worker and sent to the project's own account service, which stores it), while
//                    five more requests arrive as the document is being written; they collapse into
//                    one more upload after it.
//
// peak_MB    how far resident memory rose above where it stood before the upload (goal: at most 50)
// kept_MB    how much more the process holds once both uploads have ended
// doc_MB     the size of one stored document, as the service reports it
// stored     uploads whose answer shows the stored backup (the first and the one the five requests
//            joined: 2)
// stall_ms   the longest time the event loop went without turning
//
// The service (tools/account_service/) is started on port 0 as the tests start it, with its
// default limits, on a thread of its own in this process: the figures include what it holds of an
// upload. The process keeps freed memory as the application does (keepFreedMemoryForReuse), so
// kept_MB is what a user's process keeps. The clock stands still, so every document is byte for
// byte the same; the SHA-256 of the stored one is printed at the end to compare the format across
// changes.

#include "account_service.h"
#include "app/initial_bindings.h"
#include "backup/online_backup_service.h"
#include "backup/unified_import_export_controller.h"
#include "bench_support.h"
#include "core/controller_registry.h"
#include "core/ports.h"
#include "db/app_database.h"
#include "large_book.h"
#include "services/settings_controller.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// A clock that stands at one moment: every document carries the same export date.
class StillClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 1), QTime(9, 30)); }
    void singleShot(int ms, const QObject *context, std::function<void()> callback) override
    {
        QTimer::singleShot(ms, context, std::move(callback));
    }
};

// The account service on a thread of its own, with one confirmed account.
class ServiceThread
{
public:
    explicit ServiceThread(const QString &backupFolder)
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        onThread([&] {
            AccountService::Options options;
            options.printOutbox = false;
            options.passwordIterations = 1000;
            options.backupFolder = backupFolder;
            m_service = std::make_unique<AccountService>(options);
            m_service->listen();
            const auto call = [&](const char *path, const QJsonObject &body) {
                return m_service->handle({"POST",
                                          QString::fromLatin1(path),
                                          {},
                                          {},
                                          "application/json",
                                          QJsonDocument(body).toJson(QJsonDocument::Compact)});
            };
            const QString email = QStringLiteral("bench@example.com");
            call("/auth/register/email", {{"name", "Bench"}, {"email", email}, {"password", "secret1"}});
            const auto verified =
                call("/auth/verify-otp", {{"email", email}, {"otp", m_service->lastCodeFor(email)}});
            m_token = QJsonDocument::fromJson(verified.body).object().value("access_token").toString();
            m_baseUrl = m_service->baseUrl();
        });
    }
    ~ServiceThread()
    {
        onThread([&] { m_service.reset(); });
        m_thread.quit();
        m_thread.wait();
    }

    QString baseUrl() const { return m_baseUrl; }
    QString token() const { return m_token; }

private:
    void onThread(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_anchor, work, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<AccountService> m_service;
    QString m_token;
    QString m_baseUrl;
};

QByteArray g_hash;

void BM_AutomaticUpload(benchmark::State &state)
{
    auto &registry = ControllerRegistry::instance();
    auto *service = registry.put<OnlineBackupService>(true);
    auto *settings = registry.put<SettingsController>(true);
    auto *importExport = registry.put<UnifiedImportExportController>(
        [&] { return new UnifiedImportExportController(*service, *settings); }, true);
    StateHolderBinder::bindAutomaticUpload(*service, *importExport);
    QTemporaryDir backups;
    ServiceThread accounts(backups.path());
    qputenv("TOLVEN_API_BASE_URL", accounts.baseUrl().toUtf8());
    Ports::secureStore().write(OnlineBackupService::tokenKey, accounts.token());
    // Automatic uploads wait until the status of this sign-in has been read.
    QCoro::waitFor(service->checkBackupStatus());

    double peakMb = 0, keptMb = 0;
    qint64 stallMs = 0;
    for (auto _ : state) {
        resetPeak();
        const qint64 rss = memoryKb("VmRSS:");
        StallWatch stalls;
        stalls.start();
        auto first = importExport->uploadOnlineBackup(false);
        // Five more commits while the first document is being written: they wait for one more.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            service->triggerAutoBackup();
        }
        auto joined = importExport->uploadOnlineBackup(false);
        const UploadOutcome firstOutcome = QCoro::waitFor(std::move(first));
        const UploadOutcome joinedOutcome = QCoro::waitFor(std::move(joined));
        stallMs = std::max(stallMs, stalls.stop());
        peakMb = std::max(peakMb, double(memoryKb("VmHWM:") - rss) / 1024.0);
        keptMb = std::max(keptMb, double(memoryKb("VmRSS:") - rss) / 1024.0);
        state.counters["stored"] = double(int(firstOutcome.stored) + int(joinedOutcome.stored));
        if (!firstOutcome.stored || !joinedOutcome.stored)
            state.SkipWithError(
                qPrintable(QStringLiteral("not stored: ") + importExport->lastUploadProblem()));
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["kept_MB"] = keptMb;
    state.counters["doc_MB"] = double(service->backupFileSize()) / 1e6;
    state.counters["stall_ms"] = double(stallMs);
    QFile stored(QDir(backups.path()).filePath(QStringLiteral("1.json")));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (stored.open(QIODevice::ReadOnly) && hash.addData(&stored))
        g_hash = hash.result().toHex();
    registry.resetForTesting();
}
BENCHMARK(BM_AutomaticUpload)->Name("upload/automatic")->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    keepFreedMemoryForReuse(); // as the application's main() does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.warning=false\n*.debug=false"));

    QTemporaryDir scratch;
    const QString bookFolder = QDir(scratch.path()).filePath(QStringLiteral("book"));
    QDir().mkpath(bookFolder);
    const QString book = QDir(bookFolder).filePath(QStringLiteral("income_expense.sqlite"));
    qputenv("TOLVEN_DOCUMENTS_DIR", QFile::encodeName(bookFolder));
    const QString given = qEnvironmentVariable("TOLVEN_LARGE_BOOK");
    if (given.isEmpty()) {
        std::fprintf(stderr, "writing the large book ...\n");
        LargeBookWriter(AppDatabase::instance()).write();
    } else if (!QFile::copy(given, book)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(given));
        return 1;
    }
    AppDatabase::instance().connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    StillClock clock;
    Ports::setClock(&clock);
    Ports::secureStore().write(UnifiedImportExportController::userIdKey, QStringLiteral("bench-user"));

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_hash.isEmpty())
        std::printf("document SHA-256: %s\n", g_hash.constData());
    Ports::setClock(nullptr);
    ControllerRegistry::instance().resetForTesting();
    AppDatabase::resetForTesting();
    return 0;
}
