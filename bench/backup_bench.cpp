// Backup export and import on the large book.
//
//   TOLVEN_LARGE_BOOK=/path/to/book.sqlite backup_bench    runs on a copy of that book
//   backup_bench                                            writes a fresh large book first (~30 s)
//
// export/document      the backup file of the whole book, streamed as the export writes it
// export/sqlite3-json  `sqlite3 -json` dumping the same tables to a file (the yardstick: at most 1.0x)
// import/merge         the merge of that document into an empty book (pauses off; rows/s)
// import/bare-insert   one prepared INSERT per row of the same tables in one transaction (the
//                      yardstick: the merge keeps at least 0.5x of its rate)

#include "backup/backup_document.h"
#include "backup/backup_merge.h"
#include "core/ports.h"
#include "db/app_database.h"
#include "db/row_json.h"
#include "large_book.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <variant>

namespace {

QString g_book;    // the large book's file (a copy, opened by the export benchmarks)
QString g_scratch; // a folder for documents and empty books
QByteArray g_document;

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

void BM_ExportDocument(benchmark::State &state)
{
    useFolder(QFileInfo(g_book).absolutePath());
    const QString path = QDir(g_scratch).filePath(QStringLiteral("export.json"));
    qint64 bytes = 0;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        bytes = 0;
        db().transaction([&] {
            BackupDocument::write(db(), BackupDocument::userHash(QStringLiteral("bench")),
                                  QDateTime::currentDateTime(), JsonWriter::Indented,
                                  [&](const QByteArray &piece) {
                                      file.write(piece);
                                      bytes += piece.size();
                                  });
        });
        file.close();
    }
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["rows"] = double(bookRows());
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
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(out);
        process.start(QStringLiteral("sqlite3"),
                      {QStringLiteral("-json"), QStringLiteral("-readonly"), g_book, sql});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed (install it with scripts/install-deps)");
            return;
        }
    }
    state.counters["MB"] = double(QFileInfo(out).size()) / 1e6;
}
BENCHMARK(BM_SqliteJson)->Name("export/sqlite3-json")->Unit(benchmark::kMillisecond)->Iterations(3);

// A clock whose timers run at once, so that the merge's pauses cost nothing.
class ImmediateClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void singleShot(int, const QObject *, std::function<void()> callback) override
    {
        m_queue.push_back(std::move(callback));
    }
    void drain()
    {
        while (!m_queue.empty()) {
            auto next = std::move(m_queue.front());
            m_queue.erase(m_queue.begin());
            next();
        }
    }

private:
    std::vector<std::function<void()>> m_queue;
};

void emptyBook(int run)
{
    const QString folder = QDir(g_scratch).filePath(QStringLiteral("empty%1").arg(run));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    useFolder(folder);
    db().connection();
}

void BM_ImportMerge(benchmark::State &state)
{
    ImmediateClock clock;
    Ports::setClock(&clock);
    const rapidjson::Document document = parseJson(g_document);
    qint64 rows = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyBook(run++);
        state.ResumeTiming();
        BackupMerge merge(db(), ResetReason::Import);
        auto task = merge.run(
            document["data"], [](double) {}, false);
        clock.drain();
        rows = 0;
        for (const ImportCounters &c : merge.stats().counters)
            rows += c.added + c.replaced;
    }
    Ports::setClock(nullptr);
    state.counters["rows"] = double(rows);
    state.counters["rows/s"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportMerge)->Name("import/merge")->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BareInsert(benchmark::State &state)
{
    // The rows of the large book, read once into typed values per table.
    useFolder(QFileInfo(g_book).absolutePath());
    using Cell = std::variant<std::monostate, int64_t, double, std::string>;
    std::vector<std::pair<std::string, std::vector<std::vector<Cell>>>> tables;
    for (const char *table : kTables) {
        SQLite::Statement select(db().connection(), std::string("SELECT * FROM \"") + table + "\"");
        std::vector<std::vector<Cell>> rows;
        while (select.executeStep()) {
            std::vector<Cell> row;
            for (int i = 0; i < select.getColumnCount(); ++i) {
                const SQLite::Column column = select.getColumn(i);
                if (column.isNull())
                    row.emplace_back(std::monostate());
                else if (column.isInteger())
                    row.emplace_back(int64_t(column.getInt64()));
                else if (column.isFloat())
                    row.emplace_back(column.getDouble());
                else
                    row.emplace_back(column.getString());
            }
            rows.push_back(std::move(row));
        }
        tables.emplace_back(table, std::move(rows));
    }
    qint64 rows = 0;
    int run = 100;
    for (auto _ : state) {
        state.PauseTiming();
        emptyBook(run++);
        state.ResumeTiming();
        rows = 0;
        // Bare: no foreign-key checks (the persons name parties that come later in this order).
        db().connection().exec("PRAGMA foreign_keys = OFF");
        db().transaction([&] {
            for (const auto &[table, tableRows] : tables) {
                if (tableRows.empty())
                    continue;
                std::string marks;
                for (size_t i = 0; i < tableRows[0].size(); ++i)
                    marks += i ? ",?" : "?";
                SQLite::Statement insert(db().connection(),
                                         "INSERT INTO \"" + table + "\" VALUES (" + marks + ")");
                for (const auto &row : tableRows) {
                    for (size_t i = 0; i < row.size(); ++i)
                        std::visit(
                            [&](const auto &v) {
                                using T = std::decay_t<decltype(v)>;
                                if constexpr (std::is_same_v<T, std::monostate>)
                                    insert.bind(int(i + 1));
                                else
                                    insert.bind(int(i + 1), v);
                            },
                            row[i]);
                    insert.exec();
                    insert.reset();
                    ++rows;
                }
            }
        });
        db().connection().exec("PRAGMA foreign_keys = ON");
    }
    state.counters["rows"] = double(rows);
    state.counters["rows/s"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BareInsert)->Name("import/bare-insert")->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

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
    db().transaction([&] {
        BackupDocument::write(db(), BackupDocument::userHash(QStringLiteral("bench")),
                              QDateTime::currentDateTime(), JsonWriter::Indented,
                              [](const QByteArray &piece) { g_document += piece; });
    });

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AppDatabase::resetForTesting();
    return 0;
}
