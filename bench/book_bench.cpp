// The income and expense book on the large book: 100,000 entries. Point TOLVEN_DOCUMENTS_DIR at a
// folder holding a book made by make_large_book to measure that file; otherwise a book with the
// full set of entries is written here first.

#include "app/app_controllers.h"
#include "bench_support.h"
#include "book/book_listing.h"
#include "book/transaction_controller.h"
#include "book/ui/book_list_model.h"
#include "book/ui/drevi_screen.h"
#include "book/wallet_controller.h"
#include "core/controller_registry.h"
#include "db/app_database.h"
#include "large_book.h"

#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype entryCount = 100'000;
// The generator moves about one entry in a hundred to the trash: a book with this many active entries
// is the large book already and must not be written a second time.
constexpr qsizetype activeEntryCount = entryCount * 9 / 10;

void seedLargeBook()
{
    auto &db = AppDatabase::instance();
    if (db.getAllTransactions().size() >= activeEntryCount)
        return;
    // The book's entries at full size; the other books smaller, since only the book is measured.
    LargeBookSizes sizes;
    sizes.sales = 2'000;
    sizes.purchases = 500;
    sizes.returns = 20;
    sizes.products = 500;
    sizes.parties = 50;
    sizes.persons = 200;
    sizes.ledgerEntries = 2'000;
    LargeBookWriter(db, sizes).write();
}

bool bookLoaded(benchmark::State &state)
{
    const auto entries = AppDatabase::instance().getAllTransactions().size();
    state.counters["entries"] = double(entries);
    if (entries < activeEntryCount) {
        state.SkipWithError("the large book is not loaded");
        return false;
    }
    return true;
}

// The book in its month view: each iteration runs `step` and builds the listing the book tab shows.
template <class Step> void measureMonthBook(benchmark::State &state, Step step)
{
    if (!bookLoaded(state))
        return;
    auto &registry = ControllerRegistry::instance();
    auto *wallets = registry.put<WalletController>(true);
    auto *book = registry.put<TransactionController>([&] { return new TransactionController(*wallets); });
    book->toggleSummaryView(QStringLiteral("month"));
    for (auto _ : state) {
        step(*book);
        const BookListing listing = BookListing::build(*book, QString());
        benchmark::DoNotOptimize(listing.size());
    }
    registry.resetForTesting();
}

// loadTransactions with the month figures, and the listing the book tab shows.
void BM_LoadTransactionsAndFigures(benchmark::State &state)
{
    measureMonthBook(state, [](TransactionController &book) { book.loadTransactions(); });
}

// The part of the load that is the book's own: figures and listing over the loaded entries.
void BM_FiguresAndListing(benchmark::State &state)
{
    measureMonthBook(state, [](TransactionController &book) {
        book.calculateMonthlySummary();
        book.calculateTodaySummary();
    });
}

// The tab built from nothing: controllers registered and loaded, listing, first paint.
void BM_OpenBookTab(benchmark::State &state)
{
    if (!bookLoaded(state))
        return;
    for (auto _ : state) {
        DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
        screen.resize(420, 800);
        screen.show();
        const QPixmap painted = screen.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.PauseTiming();
        screen.hide();
        ControllerRegistry::instance().resetForTesting();
        state.ResumeTiming();
    }
}

// One keystroke in the search field: the list filtered, sorted and grouped again.
void BM_SearchKeystroke(benchmark::State &state)
{
    if (!bookLoaded(state))
        return;
    DreviScreen screen(*AppControllers::wallets(), *AppControllers::transactions());
    screen.resize(420, 800);
    screen.show();
    const QStringList typing{QStringLiteral("r"),    QStringLiteral("re"),  QStringLiteral("ren"),
                             QStringLiteral("rent"), QStringLiteral("ren"), QStringLiteral("re")};
    qsizetype i = 0;
    for (auto _ : state) {
        screen.searchField()->setText(typing.at(i++ % typing.size()));
        benchmark::DoNotOptimize(screen.listModel()->rowCount());
    }
    screen.hide();
    ControllerRegistry::instance().resetForTesting();
}

BENCHMARK(BM_LoadTransactionsAndFigures)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FiguresAndListing)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenBookTab)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, seedLargeBook);
}
