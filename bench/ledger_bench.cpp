// The ledger tab and the busiest person's detail on the large book: 2,000 persons with 50,000
// entries. Point TOLVEN_DOCUMENTS_DIR at a folder holding a book made by make_large_book to measure
// that file; otherwise a book with the full ledger is written here first.

#include "app/app_controllers.h"
#include "bench_support.h"
#include "book/wallet_controller.h"
#include "core/controller_registry.h"
#include "db/app_database.h"
#include "large_book.h"
#include "ledger/ledger_controller.h"
#include "ledger/person_detail_controller.h"
#include "ledger/ui/person_detail_screen.h"
#include "ledger/ui/zedodi_home_screen.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

namespace {

// BM_OpenLedgerTab accepts 90% of this, so at least 1,800 persons with balances.
constexpr int personCount = 2000;

void seedLargeLedger()
{
    auto &db = AppDatabase::instance();
    // A book that already holds any person is left as it is and nothing more is written into it.
    if (!db.getAllPersons().isEmpty())
        return;
    // The ledger at full size; the other books smaller, since only the ledger is measured here.
    LargeBookSizes sizes;
    // Persons and ledger entries keep their full defaults of 2,000 and 50,000. Only the other
    // documents shrink.
    sizes.sales = 2'000;
    sizes.purchases = 500;
    sizes.entries = 2'000;
    sizes.returns = 20;
    LargeBookWriter(db, sizes).write();
}

PersonWithBalance busiestPerson()
{
    // Counts the active ledger entries of each person and keeps the one with the most.
    SQLite::Statement query(AppDatabase::instance().connection(),
                            "SELECT person_id FROM ledger_transactions WHERE status = 'active' "
                            "GROUP BY person_id ORDER BY COUNT(*) DESC LIMIT 1");
    query.executeStep();
    const qint64 id = query.getColumn(0).getInt64();
    for (const PersonWithBalance &p : AppDatabase::instance().getAllPersonsWithBalance())
        if (p.person.id == id)
            return p;
    // Reached when no listed person matches that id; the detail screen then opens a default
    // PersonWithBalance.
    return {};
}

void BM_OpenLedgerTab(benchmark::State &state)
{
    const auto persons = AppDatabase::instance().getAllPersonsWithBalance().size();
    if (persons < personCount * 9 / 10) {
        state.SkipWithError("the large book is not loaded");
        return;
    }
    state.counters["persons"] = double(persons);
    for (auto _ : state) {
        ZedodiHomeScreen home(ControllerRegistry::instance().tryFind<WalletController>(),
                              &AppControllers::ledger, &AppControllers::personDetail);
        home.resize(420, 800);
        home.show();
        const QPixmap painted = home.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        // Hiding the screen and clearing the registry run outside the timed part, so each timed
        // pass starts with no controllers from the last one.
        state.PauseTiming();
        home.hide();
        ControllerRegistry::instance().resetForTesting();
        state.ResumeTiming();
    }
}

void BM_LedgerLoadAndSummary(benchmark::State &state)
{
    // The same controller reloads every person on each pass; the registry is cleared only after
    // the loop.
    auto *ledger = ControllerRegistry::instance().put<LedgerController>();
    for (auto _ : state)
        ledger->loadAllPersons();
    ControllerRegistry::instance().resetForTesting();
}

void BM_BusiestPersonDetail(benchmark::State &state)
{
    const PersonWithBalance person = busiestPerson();
    qint64 entries = 0;
    for (auto _ : state) {
        PersonDetailScreen detail(person, ControllerRegistry::instance().tryFind<WalletController>(),
                                  &AppControllers::personDetail);
        detail.resize(420, 800);
        detail.show();
        const QPixmap painted = detail.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.PauseTiming();
        // The entry count is read with timing paused, so reading it adds nothing to the measured
        // time.
        entries = detail.controller()->allTransactions().size();
        detail.hide();
        state.ResumeTiming();
    }
    state.counters["entries"] = double(entries);
}

// Each benchmark runs for at least two seconds, however many passes that takes.
BENCHMARK(BM_OpenLedgerTab)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LedgerLoadAndSummary)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BusiestPersonDetail)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    return runBookBenchmarks(argc, argv, seedLargeLedger);
}
