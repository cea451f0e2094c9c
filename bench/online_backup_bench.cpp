// The automatic online backup of the large book: what one upload adds to the process.
//
//   TOLVEN_LARGE_BOOK=/path/to/book.sqlite online_backup_bench    runs on a copy of that book
//   online_backup_bench                                            writes a fresh large book first
//
// upload/automatic   one silent upload as a commit starts it (the document read from a snapshot on a
//                    worker and sent to a local service that reads and drops the body), while five
//                    more requests arrive as the document is being written; they collapse into one
//                    more upload after it.
//
// peak_MB    how far resident memory rose above where it stood before the upload (goal: at most 50)
// kept_MB    how much more the process holds once both uploads have ended
// doc_MB     the size of one uploaded document
// uploads    uploads that reached the service (the first and the one the five requests joined: 2)
// stall_ms   the longest time the event loop went without turning
//
// The process keeps freed memory as the application does (keepFreedMemoryForReuse), so kept_MB is
// what a user's process keeps. The clock stands still, so every document is byte for byte the same;
// its SHA-256 is printed at the end to compare the format across changes.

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
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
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

// The backup service's upload as far as the client can tell: it reads the request, hashes the
// body as it arrives (holding none of it) and answers as the service does.
class UploadSink : public QObject
{
public:
    UploadSink()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int uploads() const { return m_uploads; }
    qint64 lastBytes() const { return m_lastBytes; }
    QByteArray lastHash() const { return m_lastHash; }

private:
    struct Exchange
    {
        QByteArray head;
        bool inBody = false;
        qint64 expected = 0;
        qint64 received = 0;
        std::shared_ptr<QCryptographicHash> hash =
            std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
    };

    void serve(QTcpSocket *socket)
    {
        auto exchange = std::make_shared<Exchange>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, exchange] {
            QByteArray piece = socket->readAll();
            if (!exchange->inBody) {
                exchange->head += piece;
                const qsizetype end = exchange->head.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                for (const QByteArray &line : exchange->head.left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        exchange->expected = line.mid(15).trimmed().toLongLong();
                if (exchange->head.startsWith("GET /backup/status")) {
                    answer(socket,
                           R"({"has_backup":true,"last_updated":"2026-12-01T03:00:00Z","file_size":1})");
                    return;
                }
                piece = exchange->head.mid(end + 4);
                exchange->head.clear();
                exchange->inBody = true;
            }
            exchange->received += piece.size();
            exchange->hash->addData(piece);
            if (exchange->received < exchange->expected)
                return;
            ++m_uploads;
            m_lastBytes = exchange->received;
            m_lastHash = exchange->hash->result().toHex();
            answer(socket, QStringLiteral(R"({"message":"Backup uploaded","last_updated":)"
                                          R"("2026-12-01T03:30:00Z","file_size":%1})")
                               .arg(exchange->received)
                               .toUtf8());
        });
    }

    static void answer(QTcpSocket *socket, const QByteArray &body)
    {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    int m_uploads = 0;
    qint64 m_lastBytes = 0;
    QByteArray m_lastHash;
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
    UploadSink sink;
    qputenv("TOLVEN_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1").arg(sink.port()).toUtf8());
    Ports::secureStore().write(OnlineBackupService::tokenKey, QStringLiteral("bench-token"));
    // Automatic uploads wait until the status of this sign-in has been read.
    QCoro::waitFor(service->checkBackupStatus());

    double peakMb = 0, keptMb = 0;
    qint64 stallMs = 0;
    for (auto _ : state) {
        const int before = sink.uploads();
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
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(joined));
        stallMs = std::max(stallMs, stalls.stop());
        peakMb = std::max(peakMb, double(memoryKb("VmHWM:") - rss) / 1024.0);
        keptMb = std::max(keptMb, double(memoryKb("VmRSS:") - rss) / 1024.0);
        state.counters["uploads"] = double(sink.uploads() - before);
    }
    state.counters["peak_MB"] = peakMb;
    state.counters["kept_MB"] = keptMb;
    state.counters["doc_MB"] = double(sink.lastBytes()) / 1e6;
    state.counters["stall_ms"] = double(stallMs);
    g_hash = sink.lastHash();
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
