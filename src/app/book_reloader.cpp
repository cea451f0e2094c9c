#include "app/book_reloader.h"

#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "core/controller_registry.h"
#include "core/next_turn.h"
#include "db/app_database.h"
#include "ledger/ledger_controller.h"
#include "ledger/person_detail_controller.h"
#include "shell/home_controller.h"
#include "trade/purchase_sales_controller.h"

#include <QCoroTask>
#include <QDebug>
#include <exception>
#include <functional>
#include <vector>

namespace {

// One reload: run() logs its own success line; a failure (usually a controller that is not
// registered) logs failureLine with the error appended, and the next step runs.
struct ReloadStep
{
    const char *failureLine;
    std::function<void(ControllerRegistry &)> run;
};

void log(const char *line)
{
    qInfo().noquote() << QString::fromUtf8(line);
}

// The wipe from the settings screen: every book reloads, the person detail goes, home shows its
// first tab.
const std::vector<ReloadStep> &wipeTable()
{
    static const std::vector<ReloadStep> table = {
        {"⚠️ Transaction controller not found: ",
         [](ControllerRegistry &registry) {
             auto *transactions = registry.find<TransactionController>();
             transactions->loadTransactions();
             transactions->loadCategories();
             transactions->loadWallets();
             log("✅ Transaction controller reloaded");
         }},
        {"⚠️ Ledger controller not found: ",
         [](ControllerRegistry &registry) {
             registry.find<LedgerController>()->loadAllPersons();
             log("✅ Ledger controller reloaded");
         }},
        {"⚠️ Purchase Sales controller not found: ",
         [](ControllerRegistry &registry) {
             registry.find<PurchaseSalesController>()->loadAllData();
             log("✅ Purchase Sales controller reloaded");
         }},
        {"⚠️ Person Detail controller cleanup: ",
         [](ControllerRegistry &registry) {
             if (registry.remove<PersonDetailController>())
                 log("✅ Person Detail controller deleted");
         }},
        {"⚠️ Home controller not found: ",
         [](ControllerRegistry &registry) {
             if (auto *home = registry.tryFind<HomeController>()) {
                 home->changeTab();
                 log("✅ Home controller reset to first tab");
             }
         }},
    };
    return table;
}

// A step whose reads may run off the event loop: the merge's books are large.
struct ReloadStepApart
{
    const char *failureLine;
    QCoro::Task<> (*run)(ControllerRegistry &);
};

// A backup file or the online backup merged in. The long lists (the income and expense book, the
// ledger's persons with their totals, buying and selling) are read on a worker thread while the event
// loop turns; the short ones here.
const std::vector<ReloadStepApart> &mergeTable()
{
    static const std::vector<ReloadStepApart> table = {
        {"TransactionController not found or reload failed: ",
         [](ControllerRegistry &registry) -> QCoro::Task<> {
             QCoro::Task<> reloading = registry.find<TransactionController>()->reloadEntries();
             co_await reloading;
             co_await NextTurn{};
             // Found again: the controller may have gone while its entries were read. The categories
             // are read too: the merge brings categories, and the entries and the filters show them.
             auto *transactions = registry.find<TransactionController>();
             transactions->loadWallets();
             transactions->loadCategories();
             log("✓ TransactionController reloaded");
         }},
        {"LedgerController not found or reload failed: ",
         [](ControllerRegistry &registry) -> QCoro::Task<> {
             QCoro::Task<> reloading = registry.find<LedgerController>()->reloadAllPersons();
             co_await reloading;
             log("✓ LedgerController reloaded");
         }},
        {"PersonDetailController not found or reload failed: ",
         [](ControllerRegistry &registry) -> QCoro::Task<> {
             registry.find<PersonDetailController>()->loadTransactions();
             log("✓ PersonDetailController reloaded");
             co_return;
         }},
        {"PurchaseSalesController not found or reload failed: ",
         [](ControllerRegistry &registry) -> QCoro::Task<> {
             QCoro::Task<> reloading = registry.find<PurchaseSalesController>()->reloadAllData();
             co_await reloading;
             log("✓ PurchaseSalesController reloaded");
         }},
    };
    return table;
}

// The trash's bulk operations: whatever is registered reloads, silently. The long lists are read on
// worker threads as after a merge; each book is found again after a read, as it may have gone.
const std::vector<ReloadStepApart> &trashTable()
{
    static const std::vector<ReloadStepApart> table = {
        {"",
         [](ControllerRegistry &registry) -> QCoro::Task<> {
             if (auto *sales = registry.tryFind<PurchaseSalesController>()) {
                 QCoro::Task<> reloading = sales->reloadAllData();
                 co_await reloading;
                 co_await NextTurn{};
             }
             if (auto *wallets = registry.tryFind<WalletController>())
                 wallets->loadWallets();
             if (auto *transactions = registry.tryFind<TransactionController>()) {
                 QCoro::Task<> reloading = transactions->reloadEntries();
                 co_await reloading;
                 co_await NextTurn{};
                 if (auto *again = registry.tryFind<TransactionController>()) {
                     again->loadCategories();
                     co_await NextTurn{};
                 }
             }
             if (auto *ledger = registry.tryFind<LedgerController>()) {
                 QCoro::Task<> reloading = ledger->reloadAllPersons();
                 co_await reloading;
             }
             if (auto *detail = registry.tryFind<PersonDetailController>())
                 detail->loadTransactions();
         }},
    };
    return table;
}

void runTable(const std::vector<ReloadStep> &table)
{
    auto &registry = ControllerRegistry::instance();
    for (const ReloadStep &step : table) {
        try {
            step.run(registry);
        } catch (const std::exception &e) {
            qWarning().noquote() << QString::fromUtf8(step.failureLine) + QString::fromUtf8(e.what());
        }
    }
}

// Runs the steps in order, each after the one before has read all it reads, and logs `doneLine`
// (when there is one) at the end. The reset is held from the call (the task starts at once) until the
// last step is done.
QCoro::Task<> runTableApart(const std::vector<ReloadStepApart> &table, const char *doneLine)
{
    const BookChanges::ResetHold hold(AppDatabase::instance().changes());
    auto &registry = ControllerRegistry::instance();
    try {
        for (const ReloadStepApart &step : table) {
            // Each book's new lists reach its screens in an event of their own.
            if (&step != &table.front())
                co_await NextTurn{};
            try {
                QCoro::Task<> running = step.run(registry);
                co_await running;
            } catch (const std::exception &e) {
                qWarning().noquote() << QString::fromUtf8(step.failureLine) + QString::fromUtf8(e.what());
            }
        }
        if (doneLine)
            log(doneLine);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Error reloading controllers: ") + QString::fromUtf8(e.what());
    }
}

} // namespace

BookReloader::BookReloader(QObject *parent) : QObject(parent)
{
    connect(&AppDatabase::instance().changes(), &BookChanges::reset, this, &BookReloader::reload);
}

void BookReloader::reload(ResetReason reason)
{
    switch (reason) {
    case ResetReason::Wipe:
        runTable(wipeTable());
        return;
    case ResetReason::Import:
    case ResetReason::Restore: {
        // Started here and left to finish on its own; the merge waits for the hold to end.
        QCoro::Task<> reloading =
            runTableApart(mergeTable(), "🔄 All available controllers reloaded successfully");
        return;
    }
    case ResetReason::EmptyTrash:
    case ResetReason::RestoreAllFromTrash: {
        QCoro::Task<> reloading = runTableApart(trashTable(), nullptr);
        return;
    }
    }
}
