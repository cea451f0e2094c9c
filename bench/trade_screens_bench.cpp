// The buying-and-selling screens on the large book (100,000 sales): opening the sales list, one
// keystroke of its invoice number search, and the dashboard's first paint after the controller's
// load. Point TOLVEN_DOCUMENTS_DIR at a folder holding a book made by make_large_book; otherwise the
// full book is written here first.

#include "app/app_controllers.h"
#include "bench_support.h"
#include "core/controller_registry.h"
#include "db/app_database.h"
#include "large_book.h"
#include "trade/purchase_sales_controller.h"
#include "trade/ui/invoice_search_bar.h"
#include "trade/ui/purchase_sales_dashboard.h"
#include "trade/ui/transaction_list_model.h"
#include "trade/ui/transaction_list_screen.h"

#include <QLineEdit>
#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {

PurchaseSalesController *loadedShop(benchmark::State &state)
{
    auto *shop = ControllerRegistry::instance().put<PurchaseSalesController>();
    return largeBookLoaded(state, shop->sales().size()) ? shop : nullptr;
}

// From the push of "All Sales" to its first painted frame.
void BM_SalesListOpens(benchmark::State &state)
{
    auto *shop = loadedShop(state);
    if (!shop)
        return;
    for (auto _ : state) {
        AllSalesScreen screen(*shop);
        screen.resize(420, 760);
        benchmark::DoNotOptimize(screen.grab());
    }
}

// One keystroke in the search: the filter over every sale and the repaint of the list.
void BM_SalesSearchKeystroke(benchmark::State &state)
{
    auto *shop = loadedShop(state);
    if (!shop)
        return;
    AllSalesScreen screen(*shop);
    screen.resize(420, 760);
    screen.grab();
    const QStringList queries{QStringLiteral("s"),     QStringLiteral("s-1"),  QStringLiteral("s-12"),
                              QStringLiteral("s-123"), QStringLiteral("s-12"), QStringLiteral("s-1")};
    qsizetype n = 0;
    for (auto _ : state) {
        emit screen.searchBar()->textEdited(queries[n++ % queries.size()]);
        benchmark::DoNotOptimize(screen.grab());
    }
    state.counters["shown"] = double(screen.model()->rowCount());
}

// The dashboard drawn after the controller's load has ended.
void BM_DashboardFirstPaint(benchmark::State &state)
{
    if (!loadedShop(state))
        return;
    for (auto _ : state) {
        PurchaseSalesDashboard dashboard(*AppControllers::shop());
        dashboard.resize(420, 760);
        dashboard.flush();
        benchmark::DoNotOptimize(dashboard.grab());
    }
}

BENCHMARK(BM_SalesListOpens)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SalesSearchKeystroke)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DashboardFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { writeLargeBookUnlessThere(AppDatabase::instance()); });
}
