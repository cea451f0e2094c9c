// The ledger tab and the busiest person's detail on the large book: 2,000 persons with 50,000
// entries. Point TOLVEN_DOCUMENTS_DIR at a folder holding a generated large book to measure that
// file; otherwise the book is seeded here through the query layer.

#include "core/controller_registry.h"
#include "db/app_database.h"
#include "db/companions.h"
#include "ledger/ledger_controller.h"
#include "ledger/person_detail_controller.h"
#include "ledger/ui/person_detail_screen.h"
#include "ledger/ui/zedodi_home_screen.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

namespace {

constexpr int personCount = 2000;
constexpr int entryCount = 50000;

void seedLargeLedger()
{
    auto &db = AppDatabase::instance();
    if (!db.getAllPersons().isEmpty())
        return;
    QRandomGenerator random(7);
    const qint64 start = 1580000000;
    db.transaction([&] {
        QList<qint64> wallets;
        for (int w = 0; w < 20; ++w) {
            WalletsCompanion wallet;
            wallet.name = QStringLiteral("Wallet %1").arg(w);
            wallet.balance = 100000.0;
            wallet.isDefault = w == 0;
            wallet.order = w;
            wallet.createdAt = Timestamp::fromSecs(start);
            wallets << db.addWallet(wallet);
        }
        QList<qint64> persons;
        for (int p = 0; p < personCount; ++p) {
            PersonsCompanion person;
            person.name = QStringLiteral("Person %1").arg(p);
            person.phoneNumber = std::optional<QString>(QStringLiteral("01%1").arg(700000000 + p));
            person.address = std::optional<QString>(QStringLiteral("Road %1, Dhaka").arg(p % 97));
            person.createdAt = Timestamp::fromSecs(start + p * 3600);
            persons << db.addPerson(person);
        }
        // The first person is the busiest: about a tenth of all entries.
        for (int e = 0; e < entryCount; ++e) {
            const qint64 person = e % 10 == 0 ? persons.first() : persons.at(random.bounded(personCount));
            LedgerTransactionsCompanion entry;
            entry.personId = person;
            entry.amount = 10 + random.bounded(500000) / 100.0;
            entry.type = random.bounded(3) == 0 ? QStringLiteral("received") : QStringLiteral("given");
            entry.description = std::optional<QString>(QStringLiteral("Entry %1").arg(e));
            entry.date = Timestamp::fromSecs(start + random.bounded(5 * 365 * 86400));
            entry.createdAt = entry.date.value();
            entry.status = e % 25 == 0 ? QStringLiteral("deleted") : QStringLiteral("active");
            entry.walletId = random.bounded(2) == 0 ? std::optional<qint64>(wallets.at(random.bounded(20)))
                                                    : std::optional<qint64>();
            db.addLedgerTransaction(entry);
        }
    });
}

PersonWithBalance busiestPerson()
{
    SQLite::Statement query(AppDatabase::instance().connection(),
                            "SELECT person_id FROM ledger_transactions WHERE status = 'active' "
                            "GROUP BY person_id ORDER BY COUNT(*) DESC LIMIT 1");
    query.executeStep();
    const qint64 id = query.getColumn(0).getInt64();
    for (const PersonWithBalance &p : AppDatabase::instance().getAllPersonsWithBalance())
        if (p.person.id == id)
            return p;
    return {};
}

void BM_OpenLedgerTab(benchmark::State &state)
{
    for (auto _ : state) {
        ZedodiHomeScreen home;
        home.resize(420, 800);
        home.show();
        const QPixmap painted = home.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.PauseTiming();
        if (home.controller()->allPersons().size() < personCount)
            state.SkipWithError("the large book is not loaded");
        home.hide();
        ControllerRegistry::instance().resetForTesting();
        state.ResumeTiming();
    }
}

void BM_LedgerLoadAndSummary(benchmark::State &state)
{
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
        PersonDetailScreen detail(person);
        detail.resize(420, 800);
        detail.show();
        const QPixmap painted = detail.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        state.PauseTiming();
        entries = detail.controller()->allTransactions().size();
        detail.hide();
        state.ResumeTiming();
    }
    state.counters["entries"] = double(entries);
}

BENCHMARK(BM_OpenLedgerTab)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LedgerLoadAndSummary)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BusiestPersonDetail)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir seeded;
    if (qEnvironmentVariableIsEmpty("TOLVEN_DOCUMENTS_DIR"))
        qputenv("TOLVEN_DOCUMENTS_DIR", seeded.path().toUtf8());
    seedLargeLedger();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
