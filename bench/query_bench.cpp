// Query benchmarks on the large book.
//
//   TOLVEN_LARGE_BOOK=/path/to/book.sqlite query_bench     runs on a copy of that book
//   query_bench                                             writes a fresh large book first (~30 s)
//   TOLVEN_BENCH_DROP_INDEXES=1 query_bench                 the same without the query layer's indexes
//
// Every benchmark runs on a copy, so the given book is never changed. Benchmarks that write much
// (emptying the trash, the wipe) start each iteration from a fresh copy, outside the timing.

#include "core/process_memory.h"
#include "db/app_database.h"
#include "db/companions.h"
#include "large_book.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

QString g_pristine; // the large book, never opened by the benchmarks
QString g_work;     // income_expense.sqlite of the documents folder the benchmarks open

AppDatabase &db()
{
    return AppDatabase::instance();
}

void closeBook()
{
    AppDatabase::resetForTesting();
}

void openBook()
{
    SQLite::Database &connection = db().connection();
    if (qEnvironmentVariableIsSet("TOLVEN_BENCH_DROP_INDEXES")) {
        QStringList names;
        SQLite::Statement query(connection, R"(SELECT "name" FROM "sqlite_master" WHERE "type" = 'index')"
                                            R"( AND "name" LIKE 'idx_%')");
        while (query.executeStep())
            names << QString::fromStdString(query.getColumn(0).getString());
        for (const QString &name : names)
            connection.exec(("DROP INDEX \"" + name + "\"").toStdString());
    }
    // Warm the page cache as a running application has it.
    connection.exec(R"(SELECT COUNT(*) FROM "sale_items")");
}

// Puts a fresh copy of the large book in place and opens it.
void freshBook()
{
    closeBook();
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(g_work + QLatin1String(suffix));
    if (!QFile::copy(g_pristine, g_work)) {
        std::fprintf(stderr, "cannot copy the large book\n");
        std::exit(1);
    }
    openBook();
}

// ---- lists -----------------------------------------------------------------------------------------
//
// Each list is measured against the bare stepping of its own statement: the statement the list ran is
// caught once through SQLite's trace hook (with its bound values written in), and every iteration steps
// that statement to its end without reading a column, then reads the list. The two alternate, so a
// drift of the machine's speed falls on both; the reported time is the list's, with the stepping time
// and the ratio as counters.

// The SQL, values written in, of the first statement `read` runs.
template <class Read> std::string statementOf(Read read)
{
    std::string sql;
    sqlite3 *handle = db().connection().getHandle();
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void *context, void *statement, void *) {
            auto &caught = *static_cast<std::string *>(context);
            if (caught.empty()) {
                char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
                caught = expanded ? expanded : "";
                sqlite3_free(expanded);
            }
            return 0;
        },
        &sql);
    read();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return sql;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class Read> void measureAgainstStepping(benchmark::State &state, Read read)
{
    const std::string sql = statementOf(read);
    SQLite::Statement bare(db().connection(), sql);
    double bareSeconds = 0.0, listSeconds = 0.0;
    qsizetype rows = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        bare.reset();
        while (bare.executeStep()) {
        }
        bareSeconds += secondsSince(start);

        start = Clock::now();
        auto list = read();
        rows = list.size();
        benchmark::DoNotOptimize(list);
        const double seconds = secondsSince(start);
        listSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double n = double(state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["stepping_ms"] = bareSeconds / n * 1e3;
    state.counters["ratio"] = listSeconds / bareSeconds;
}

template <auto Load> void BM_List(benchmark::State &state)
{
    measureAgainstStepping(state, [] { return (db().*Load)(); });
}

void BM_BusiestPersonEntries(benchmark::State &state)
{
    SQLite::Statement busiest(db().connection(),
                              R"(SELECT "person_id" FROM "ledger_transactions" WHERE "status" = 'active')"
                              R"( GROUP BY "person_id" ORDER BY COUNT(*) DESC LIMIT 1)");
    busiest.executeStep();
    const qint64 person = busiest.getColumn(0).getInt64();
    measureAgainstStepping(state, [person] { return db().getLedgerTransactionsByPerson(person); });
}

#define LIST_BENCHMARK(name)                                                                                 \
    BENCHMARK(BM_List<&AppDatabase::name>)                                                                   \
        ->Name("list/" #name)                                                                                \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->UseManualTime()                                                                                    \
        ->MinTime(1.0)
LIST_BENCHMARK(getAllTransactions);
LIST_BENCHMARK(getAllTransactionsWithoutFilter);
LIST_BENCHMARK(getAllSales);
LIST_BENCHMARK(getAllPurchases);
LIST_BENCHMARK(getDeletedSales);
LIST_BENCHMARK(getAllPersons);
LIST_BENCHMARK(getAllPersonsWithBalance);
LIST_BENCHMARK(getAllProducts);
LIST_BENCHMARK(getLowStockProducts);
LIST_BENCHMARK(getCustomers);
LIST_BENCHMARK(getSaleReturns);
#undef LIST_BENCHMARK
BENCHMARK(BM_BusiestPersonEntries)
    ->Name("list/getLedgerTransactionsByPerson (busiest)")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(1.0);

// ---- summaries ---------------------------------------------------------------------------------------

template <auto Figure> void BM_Summary(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize((db().*Figure)());
}
BENCHMARK(BM_Summary<&AppDatabase::getLedgerSummary>)
    ->Name("summary/getLedgerSummary")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary<&AppDatabase::getPurchaseSalesSummary>)
    ->Name("summary/getPurchaseSalesSummary")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary<&AppDatabase::getStockSummary>)
    ->Name("summary/getStockSummary")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary<&AppDatabase::getTotalIncome>)
    ->Name("summary/getTotalIncome")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary<&AppDatabase::getTotalExpense>)
    ->Name("summary/getTotalExpense")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Summary<&AppDatabase::getTotalBalance>)
    ->Name("summary/getTotalBalance")
    ->Unit(benchmark::kMillisecond);

// ---- ledger balances: the query layer's grouped list against one grouped statement -------------------
// The yardstick is the least SQLite can do for the figures: one grouped statement on the raw tables,
// each person's id and two sums stepped through; the list's time is printed as a multiple of it.

double g_groupedMs = 0;
double g_oneStatementMs = 0;

// Notes the mean time of an iteration of `state`'s loop, in ms, into `mean`.
class MeanTime
{
public:
    explicit MeanTime(double &mean) : m_mean(mean) { m_start = std::chrono::steady_clock::now(); }
    void done(const benchmark::State &state)
    {
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - m_start;
        if (state.iterations() > 0)
            m_mean = elapsed.count() / double(state.iterations());
    }

private:
    double &m_mean;
    std::chrono::steady_clock::time_point m_start;
};

void BM_BalancesGrouped(benchmark::State &state)
{
    MeanTime mean(g_groupedMs);
    for (auto _ : state)
        benchmark::DoNotOptimize(db().getAllPersonsWithBalance());
    mean.done(state);
}
BENCHMARK(BM_BalancesGrouped)->Name("balances/grouped")->Unit(benchmark::kMillisecond);

void BM_BalancesOneStatement(benchmark::State &state)
{
    MeanTime mean(g_oneStatementMs);
    for (auto _ : state) {
        SQLite::Statement query(
            db().connection(),
            "SELECT p.id, TOTAL(CASE WHEN l.type = 'received' THEN l.amount END), "
            "TOTAL(CASE WHEN l.type <> 'received' THEN l.amount END) FROM persons p LEFT JOIN "
            "ledger_transactions l ON l.person_id = p.id AND l.status = 'active' WHERE p.status = 'active' "
            "GROUP BY p.id");
        double sum = 0;
        while (query.executeStep())
            sum += query.getColumn(1).getDouble() - query.getColumn(2).getDouble();
        benchmark::DoNotOptimize(sum);
    }
    mean.done(state);
}
BENCHMARK(BM_BalancesOneStatement)->Name("balances/one-statement")->Unit(benchmark::kMillisecond);

// ---- writes --------------------------------------------------------------------------------------------

// One sale as the buying-and-selling book posts it: number, document, three lines with their stock,
// paid amount into the wallet, payment row, income mirror, due in the ledger, links; one transaction.
void BM_PostOneSale(benchmark::State &state)
{
    const Wallet wallet = db().getDefaultWallet().value();
    const Party customer = db().getCustomers().first();
    const qint64 person = db().getPersonByPartyId(customer.id).value().id;
    const QList<Product> products = db().getAllProducts().mid(0, 3);
    for (auto _ : state) {
        const QString number = db().generateAndIncrementSaleInvoiceNumber();
        const Timestamp now = Timestamp::now();
        db().transaction([&] {
            const double paid = 900, due = 300;
            const qint64 sale = db().addSale(SalesCompanion{.invoiceNumber = number,
                                                            .saleDate = now,
                                                            .customerId = std::optional<qint64>(customer.id),
                                                            .totalAmount = paid + due,
                                                            .paidAmount = paid,
                                                            .dueAmount = due,
                                                            .paymentMethod = QStringLiteral("Cash"),
                                                            .walletId = std::optional<qint64>(wallet.id),
                                                            .createdAt = now});
            for (const Product &p : products)
                db().addSaleItem(SaleItemsCompanion{.saleId = sale,
                                                    .productId = p.id,
                                                    .quantity = 2.0,
                                                    .unitPrice = 200.0,
                                                    .totalPrice = 400.0,
                                                    .createdAt = now});
            db().updateWalletBalance(wallet.id, true, paid);
            db().addPaymentHistoryWithoutUpdate(
                PaymentHistoryCompanion{.transactionType = QStringLiteral("sale"),
                                        .transactionId = sale,
                                        .amount = paid,
                                        .paymentMethod = QStringLiteral("Cash"),
                                        .paymentDate = now,
                                        .createdAt = now});
            const qint64 entry = db().addTransactionAndGetId(
                TransactionsCompanion{.title = std::optional<QString>(QStringLiteral("Sale: ") + number),
                                      .amount = paid,
                                      .isIncome = true,
                                      .date = now,
                                      .status = QStringLiteral("active"),
                                      .walletId = std::optional<qint64>(wallet.id)});
            const qint64 ledger = db().addLedgerTransactionAndGetId(LedgerTransactionsCompanion{
                .personId = person,
                .amount = due,
                .type = QStringLiteral("given"),
                .description = std::optional<QString>(QStringLiteral("Sale Due: ") + number),
                .date = now,
                .createdAt = now});
            db().updateSaleLinkedIds(sale, entry, ledger);
        });
    }
}
BENCHMARK(BM_PostOneSale)->Name("write/post one sale")->Unit(benchmark::kMicrosecond);

template <class F> void runOnFreshBooks(benchmark::State &state, F op)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshBook();
        state.ResumeTiming();
        op();
    }
    freshBook();
}

void BM_EmptyAllTrash(benchmark::State &state)
{
    int removed = 0;
    runOnFreshBooks(state, [&] { removed = db().transaction([] { return db().emptyAllTrash(); }).removed; });
    state.counters["removed"] = removed;
}
BENCHMARK(BM_EmptyAllTrash)->Name("write/emptyAllTrash")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteFullDatabase(benchmark::State &state)
{
    runOnFreshBooks(state, [] { db().deleteFullDatabase(); });
}
BENCHMARK(BM_DeleteFullDatabase)
    ->Name("write/deleteFullDatabase")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    keepFreedMemoryForReuse(); // as the application's main() does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir scratch;
    const QString work = QDir(scratch.path()).filePath(QStringLiteral("documents"));
    QDir().mkpath(work);
    g_work = QDir(work).filePath(QStringLiteral("income_expense.sqlite"));
    g_pristine = qEnvironmentVariable("TOLVEN_LARGE_BOOK");
    if (g_pristine.isEmpty()) {
        const QString made = QDir(scratch.path()).filePath(QStringLiteral("made"));
        QDir().mkpath(made);
        std::fprintf(stderr, "writing the large book ...\n");
        qputenv("TOLVEN_DOCUMENTS_DIR", QFile::encodeName(made));
        LargeBookWriter(db()).write();
        db().connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
        closeBook();
        g_pristine = QDir(made).filePath(QStringLiteral("income_expense.sqlite"));
    }
    qputenv("TOLVEN_DOCUMENTS_DIR", QFile::encodeName(work));
    if (!QFile::copy(g_pristine, g_work)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(g_pristine));
        return 1;
    }
    openBook();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_groupedMs > 0 && g_oneStatementMs > 0)
        std::printf("balances: grouped list / one grouped statement time: %.2f\n",
                    g_groupedMs / g_oneStatementMs);
    closeBook();
    return 0;
}
