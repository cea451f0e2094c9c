// Buying and selling on the large book: 100,000 sales and 20,000 purchases written through the trade
// writer, with their book entries, ledger dues and payment history. Point TOLVEN_DOCUMENTS_DIR at a
// folder holding a book made by make_large_book to measure that file (a copy is not made: the
// posting benchmark adds sales to it); otherwise the full book is written here first.

#include "bench_support.h"
#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "core/controller_registry.h"
#include "db/app_database.h"
#include "large_book.h"
#include "ledger/ledger_controller.h"
#include "trade/purchase_sales_controller.h"

#include <benchmark/benchmark.h>

namespace {

bool bookLoaded(benchmark::State &state)
{
    return largeBookLoaded(state, AppDatabase::instance().getAllSales().size());
}

// Every list, summary and figure of the dashboard: the controller's whole load.
void BM_LoadAllData(benchmark::State &state)
{
    if (!bookLoaded(state))
        return;
    auto *shop = ControllerRegistry::instance().put<PurchaseSalesController>();
    for (auto _ : state) {
        shop->loadAllData();
        benchmark::DoNotOptimize(shop->totalProfit());
    }
    ControllerRegistry::instance().resetForTesting();
}

// The figures alone, from one read of every line.
void BM_Figures(benchmark::State &state)
{
    if (!bookLoaded(state))
        return;
    auto *shop = ControllerRegistry::instance().put<PurchaseSalesController>();
    for (auto _ : state) {
        shop->loadSummaries();
        shop->calculateTotalLoss();
        benchmark::DoNotOptimize(shop->totalLoss());
    }
    ControllerRegistry::instance().resetForTesting();
}

// A sale as the sale screen posts it, with every reload it brings about: the shop's lists and
// figures and, with the argument 1, the wallets, the income and expense book and the ledger, as when
// the home screen is up.
void BM_SalePosting(benchmark::State &state)
{
    if (!bookLoaded(state))
        return;
    auto &db = AppDatabase::instance();
    auto &registry = ControllerRegistry::instance();
    if (state.range(0) == 1) {
        auto *wallets = registry.put<WalletController>(true);
        registry.put<TransactionController>([&] { return new TransactionController(*wallets); });
        registry.put<LedgerController>();
    }
    auto *shop = registry.put<PurchaseSalesController>();
    const QList<Product> products = shop->products();
    const QList<Party> customers = shop->customers();
    const qint64 wallet = db.getAllWallets().first().id;
    int n = 0;
    for (auto _ : state) {
        const Party &customer = customers[n % customers.size()];
        const auto person = db.getPersonByPartyId(customer.id);
        const auto id =
            shop->createSale({.partyId = customer.id,
                              .invoiceNumber = QStringLiteral("B-%1").arg(++n),
                              .items = {{products[n % products.size()].id, 2, 150},
                                        {products[(n * 7) % products.size()].id, 1, 80}},
                              .ledgerPersonId = person ? std::optional<qint64>(person->id) : std::nullopt,
                              .paidAmount = 300,
                              .paymentMethod = QStringLiteral("Cash"),
                              .date = QDateTime::currentDateTime(),
                              .walletId = wallet});
        if (!id)
            state.SkipWithError("the sale was not posted");
        benchmark::DoNotOptimize(id);
    }
    registry.resetForTesting();
}

BENCHMARK(BM_LoadAllData)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Figures)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SalePosting)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, [] { writeLargeBookUnlessThere(AppDatabase::instance()); });
}
