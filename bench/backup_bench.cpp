// Backup export and import on the large book.
//
//   TOLVEN_LARGE_BOOK=/path/to/book.sqlite backup_bench    runs on a copy of that book
//   backup_bench                                            writes a fresh large book first (~30 s)
//
// export/document      the export as the user starts it (the controller writing the backup file)
// export/sqlite3-json  `sqlite3 -json` dumping the same tables to a file (the yardstick: at most 1.0x)
// import/file          the import of that backup file into an empty book as the user starts it, with
//                      the pauses the user gets between its steps and the books registered so that
//                      their reloads after the commit count
// import/merge         the merge alone of the parsed document into an empty book (pauses off)
// import/insert-select the same tables copied by one `INSERT ... SELECT` each from the large book
//                      attached, in one transaction (the yardstick: the fastest SQLite writes these
//                      rows; the import's rate is printed as a share of it)
// startup/after-first-page  the loads a start runs once the window is on screen (the book's older
//                      entries, the shop's lists and figures, the ledger's people) on the large book;
//                      its stall is how long the fresh window stands still
//
// stall_ms is the longest time the event loop went without turning while the operation ran (a timer
// due every 10 ms measures it, so 10 is the floor; the progress dialog must keep moving: at most 100).
// gui_cpu_ms is the GUI thread's CPU time in its busiest stretch without a turn (a loaded machine
// cannot inflate it). Both are the worst of every iteration.
// peak_MB is how far the process's resident memory rose above where it stood before the operation.
// The ratios are printed at the end, of the medians over the repetitions.

#include "answering_dialogs.h"
#include "app/book_reloader.h"
#include "backup/backup_document.h"
#include "backup/backup_merge.h"
#include "backup/online_backup_service.h"
#include "backup/unified_import_export_controller.h"
#include "bench_support.h"
#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "core/controller_registry.h"
#include "core/first_frame_loads.h"
#include "core/ports.h"
#include "db/app_database.h"
#include "db/row_json.h"
#include "large_book.h"
#include "ledger/ledger_controller.h"
#include "services/settings_controller.h"
#include "trade/purchase_sales_controller.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QString g_book;    // the large book's file (a copy, opened by the export benchmarks)
QString g_scratch; // a folder for documents and empty books
QString g_export;  // the backup file of the large book that the imports read
QString g_userId = QStringLiteral("bench-user");

// Mean wall time per iteration (ms) and rows per second of each repetition, for the ratios printed
// at the end: those of the medians, so that one odd repetition does not make them.
class Repetitions
{
public:
    void add(double value) { m_values.push_back(value); }
    double median() const
    {
        if (m_values.empty())
            return 0;
        std::vector<double> sorted = m_values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

private:
    std::vector<double> m_values;
};
Repetitions g_exportMs, g_sqliteMs, g_importRate, g_mergeRate, g_insertSelectRate;

const char *const kTables[] = {
    "transactions",        "categories",   "wallets",         "persons",
    "ledger_transactions", "parties",      "products",        "purchases",
    "purchase_items",      "sales",        "sale_items",      "payment_history",
    "invoice_settings",    "app_settings", "product_returns", "product_return_items"};

AppDatabase &db()
{
    return AppDatabase::instance();
}

void useFolder(const QString &folder)
{
    AppDatabase::resetForTesting();
    qputenv("TOLVEN_DOCUMENTS_DIR", QFile::encodeName(folder));
}

qint64 bookRows()
{
    qint64 rows = 0;
    for (const char *table : kTables)
        rows +=
            db().connection().execAndGet(std::string("SELECT COUNT(*) FROM \"") + table + "\"").getInt64();
    return rows;
}

// Measures one run of `operation`: its longest stall, the GUI thread's CPU time in its busiest
// stretch, and how far memory rose.
struct Watched
{
    qint64 stallMs = 0;
    double cpuMs = 0;
    double peakMb = 0;
};
template <class F> Watched watch(F &&operation)
{
    resetPeak();
    const qint64 before = memoryKb("VmRSS:");
    StallWatch stalls;
    stalls.start();
    operation();
    Watched result;
    result.stallMs = stalls.stop();
    result.cpuMs = stalls.cpuMs();
    result.peakMb = double(memoryKb("VmHWM:") - before) / 1024.0;
    return result;
}

UnifiedImportExportController *importExport()
{
    auto &registry = ControllerRegistry::instance();
    if (auto *controller = registry.tryFind<UnifiedImportExportController>())
        return controller;
    auto *service = registry.put<OnlineBackupService>(true);
    auto *settings = registry.put<SettingsController>(true);
    auto *controller = registry.put<UnifiedImportExportController>(
        [&] { return new UnifiedImportExportController(*service, *settings); }, true);
    return controller;
}

// Exports the large book through the controller; answers the file it wrote (the only backup file
// in the book's folder: each run's file is taken away after it).
QString exportBook()
{
    const QDir folder(QFileInfo(g_book).absolutePath());
    useFolder(folder.path());
    if (!QCoro::waitFor(importExport()->exportCompleteDatabase(false)))
        return {};
    const QStringList written = folder.entryList({QStringLiteral("drevi_complete_backup_*.json")});
    return written.size() == 1 ? folder.filePath(written[0]) : QString();
}

void BM_ExportDocument(benchmark::State &state)
{
    Watched worst;
    qint64 bytes = 0;
    QElapsedTimer total;
    qint64 elapsed = 0;
    for (auto _ : state) {
        QString written;
        total.start();
        const Watched run = watch([&] { written = exportBook(); });
        elapsed += total.elapsed();
        worst.stallMs = std::max(worst.stallMs, run.stallMs);
        worst.cpuMs = std::max(worst.cpuMs, run.cpuMs);
        worst.peakMb = std::max(worst.peakMb, run.peakMb);
        state.PauseTiming();
        if (written.isEmpty()) {
            state.SkipWithError("the export failed");
            return;
        }
        bytes = QFileInfo(written).size();
        QFile::remove(written);
        state.ResumeTiming();
    }
    g_exportMs.add(double(elapsed) / double(state.iterations()));
    useFolder(QFileInfo(g_book).absolutePath());
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["rows"] = double(bookRows());
    state.counters["stall_ms"] = double(worst.stallMs);
    state.counters["gui_cpu_ms"] = worst.cpuMs;
    state.counters["peak_MB"] = worst.peakMb;
}
BENCHMARK(BM_ExportDocument)->Name("export/document")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteJson(benchmark::State &state)
{
    useFolder(QFileInfo(g_book).absolutePath());
    db().connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    AppDatabase::resetForTesting();
    QString sql;
    for (const char *table : kTables)
        sql += QStringLiteral("SELECT * FROM \"%1\";").arg(QLatin1String(table));
    const QString out = QDir(g_scratch).filePath(QStringLiteral("sqlite3.json"));
    QElapsedTimer total;
    qint64 elapsed = 0;
    for (auto _ : state) {
        total.start();
        QProcess process;
        process.setStandardOutputFile(out);
        process.start(QStringLiteral("sqlite3"),
                      {QStringLiteral("-json"), QStringLiteral("-readonly"), g_book, sql});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed (install it with scripts/install-deps)");
            return;
        }
        elapsed += total.elapsed();
    }
    g_sqliteMs.add(double(elapsed) / double(state.iterations()));
    state.counters["MB"] = double(QFileInfo(out).size()) / 1e6;
}
BENCHMARK(BM_SqliteJson)->Name("export/sqlite3-json")->Unit(benchmark::kMillisecond)->Iterations(3);

// The backup file the imports read, written once.
bool ensureExport()
{
    if (!g_export.isEmpty())
        return true;
    const QString written = exportBook();
    if (written.isEmpty())
        return false;
    g_export = QDir(g_scratch).filePath(QStringLiteral("backup.json"));
    QFile::remove(g_export);
    return QFile::rename(written, g_export);
}

void emptyBook(int run)
{
    const QString folder = QDir(g_scratch).filePath(QStringLiteral("empty%1").arg(run));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    useFolder(folder);
    db().connection();
}

// What one fill of an emptied book did: how long the writing took and how many rows it wrote.
struct Fill
{
    qint64 ms = 0;
    qint64 rows = 0;
};

// Empties the book (`firstRun` on numbers the emptied books) outside the timing, then `fill` writes
// it again, once an iteration. Counts the rows of the last fill and the rows per second over all of
// them, and answers that rate.
double fillRate(benchmark::State &state, int firstRun, const std::function<Fill()> &fill)
{
    qint64 rows = 0;
    int run = firstRun;
    qint64 elapsed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyBook(run++);
        state.ResumeTiming();
        const Fill one = fill();
        elapsed += one.ms;
        rows = one.rows;
    }
    const double rate = double(rows) * double(state.iterations()) / (double(elapsed) / 1000.0);
    state.counters["rows"] = double(rows);
    state.counters["rows/s"] = rate;
    return rate;
}

void BM_ImportFile(benchmark::State &state)
{
    if (!ensureExport()) {
        state.SkipWithError("the export failed");
        return;
    }
    AnsweringDialogs dialogs;
    PickedFile files(g_export);
    Ports::setDialogs(&dialogs);
    Ports::setFileDialogs(&files);
    // The books a user has open reload after the commit, as in the application.
    auto &registry = ControllerRegistry::instance();
    static BookReloader *reloader = new BookReloader(qApp);
    Q_UNUSED(reloader);
    emptyBook(200);
    auto *wallets = registry.put<WalletController>(true);
    registry.put<TransactionController>([&] { return new TransactionController(*wallets); }, true);
    registry.put<LedgerController>(true);
    registry.put<PurchaseSalesController>(true);

    Watched worst;
    g_importRate.add(fillRate(state, 201, [&] {
        QElapsedTimer total;
        total.start();
        const Watched one = watch([] { QCoro::waitFor(importExport()->importCompleteDatabase()); });
        const qint64 ms = total.elapsed();
        worst.stallMs = std::max(worst.stallMs, one.stallMs);
        worst.cpuMs = std::max(worst.cpuMs, one.cpuMs);
        worst.peakMb = std::max(worst.peakMb, one.peakMb);
        state.PauseTiming();
        const qint64 rows = bookRows();
        state.ResumeTiming();
        return Fill{ms, rows};
    }));
    Ports::setDialogs(nullptr);
    Ports::setFileDialogs(nullptr);
    state.counters["stall_ms"] = double(worst.stallMs);
    state.counters["gui_cpu_ms"] = worst.cpuMs;
    state.counters["peak_MB"] = worst.peakMb;
}
BENCHMARK(BM_ImportFile)->Name("import/file")->Unit(benchmark::kMillisecond)->Iterations(2);

// A clock whose timers run on the next turn of the event loop, so that the merge's pauses cost
// nothing. The merge also awaits its worker's commit between slices; the timers it sets after that
// must still run, so they go through the loop rather than a queue drained once.
class ImmediateClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void singleShot(int, const QObject *context, std::function<void()> callback) override
    {
        if (context)
            QTimer::singleShot(0, context, std::move(callback));
        else
            QTimer::singleShot(0, std::move(callback));
    }
};

void BM_ImportMerge(benchmark::State &state)
{
    if (!ensureExport()) {
        state.SkipWithError("the export failed");
        return;
    }
    QFile file(g_export);
    file.open(QIODevice::ReadOnly);
    const rapidjson::Document document = parseJson(file.readAll());
    ImmediateClock clock;
    Ports::setClock(&clock);
    g_mergeRate.add(fillRate(state, 0, [&] {
        QElapsedTimer total;
        total.start();
        BackupMerge merge(db(), ResetReason::Import);
        auto task = merge.run(
            document["data"], [](double) {}, false);
        // The commit (and the checkpoint after it) run on worker threads.
        QCoro::waitFor(task);
        const qint64 ms = total.elapsed();
        // The books' reloads after it, which the next book must not overtake.
        QCoro::waitFor(db().changes().settled());
        qint64 rows = 0;
        for (const ImportCounters &c : merge.stats().counters)
            rows += c.added + c.replaced;
        return Fill{ms, rows};
    }));
    Ports::setClock(nullptr);
}
BENCHMARK(BM_ImportMerge)->Name("import/merge")->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_InsertSelect(benchmark::State &state)
{
    g_insertSelectRate.add(fillRate(state, 100, [&] {
        QElapsedTimer total;
        total.start();
        qint64 rows = 0;
        SQLite::Database &connection = db().connection();
        // No foreign-key checks (the persons name parties that come later in this order), as a copy
        // between two files of the same tables needs none.
        connection.exec("PRAGMA foreign_keys = OFF");
        SQLite::Statement attach(connection, "ATTACH DATABASE ? AS source");
        attach.bind(1, QFile::encodeName(g_book).toStdString());
        attach.exec();
        db().transaction([&] {
            for (const char *table : kTables)
                rows += connection.exec(std::string("INSERT INTO main.\"") + table +
                                        "\" SELECT * FROM source.\"" + table + "\"");
        });
        connection.exec("DETACH DATABASE source");
        connection.exec("PRAGMA foreign_keys = ON");
        return Fill{total.elapsed(), rows};
    }));
}
BENCHMARK(BM_InsertSelect)->Name("import/insert-select")->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LoadsAfterFirstPage(benchmark::State &state)
{
    auto &registry = ControllerRegistry::instance();
    Watched worst;
    for (auto _ : state) {
        state.PauseTiming();
        registry.resetForTesting();
        useFolder(QFileInfo(g_book).absolutePath());
        db().connection();
        state.ResumeTiming();
        const Watched one = watch([&] {
            // As at start-up: the controllers are made while the first page is built, and their loads
            // run once it is on screen.
            FirstFrameLoads::hold();
            auto *wallets = registry.put<WalletController>(true);
            auto *book = registry.put<TransactionController>(
                [&] { return new TransactionController(*wallets); }, true);
            registry.put<LedgerController>(true);
            auto *shop = registry.put<PurchaseSalesController>(true);
            FirstFrameLoads::release();
            while (shop->isLoading() || !book->hasAllEntries())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
        worst.stallMs = std::max(worst.stallMs, one.stallMs);
        worst.cpuMs = std::max(worst.cpuMs, one.cpuMs);
        worst.peakMb = std::max(worst.peakMb, one.peakMb);
    }
    registry.resetForTesting();
    state.counters["stall_ms"] = double(worst.stallMs);
    state.counters["gui_cpu_ms"] = worst.cpuMs;
    state.counters["peak_MB"] = worst.peakMb;
}
BENCHMARK(BM_LoadsAfterFirstPage)
    ->Name("startup/after-first-page")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The book's own console lines (one per linked entry) would drown the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.warning=false\n*.debug=false"));

    QTemporaryDir scratch;
    g_scratch = scratch.path();
    const QString bookFolder = QDir(g_scratch).filePath(QStringLiteral("book"));
    QDir().mkpath(bookFolder);
    g_book = QDir(bookFolder).filePath(QStringLiteral("income_expense.sqlite"));
    const QString given = qEnvironmentVariable("TOLVEN_LARGE_BOOK");
    if (given.isEmpty()) {
        std::fprintf(stderr, "writing the large book ...\n");
        useFolder(bookFolder);
        LargeBookWriter(db()).write();
    } else if (!QFile::copy(given, g_book)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(given));
        return 1;
    }
    useFolder(bookFolder);
    db().connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    Ports::secureStore().write(UnifiedImportExportController::userIdKey, g_userId);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto ratio = [](const Repetitions &of, const Repetitions &to) {
        return of.median() > 0 && to.median() > 0 ? of.median() / to.median() : 0.0;
    };
    if (const double r = ratio(g_exportMs, g_sqliteMs); r > 0)
        std::printf("export / sqlite3 -json time: %.2f (target at most 1.0)\n", r);
    if (const double r = ratio(g_importRate, g_insertSelectRate); r > 0)
        std::printf("import / INSERT...SELECT rate:      %.2f\n", r);
    if (const double r = ratio(g_mergeRate, g_insertSelectRate); r > 0)
        std::printf("merge alone / INSERT...SELECT rate: %.2f\n", r);
    ControllerRegistry::instance().resetForTesting();
    AppDatabase::resetForTesting();
    return 0;
}
