// How long the window stands still: every user action on the large book, driven in a window (a
// real one where there is a display, as scripts/bench gives it under Xvfb, else offscreen) through
// the real screens, controllers and change hub, with the home page's tabs built and the list of all
// sales opened once, measured from the press until its effects have settled (the reloads on worker
// threads included).
//
//   TOLVEN_LARGE_BOOK=/path/to/book.sqlite window_stall_bench   runs on a copy of that book
//   TOLVEN_DOCUMENTS_DIR=/folder window_stall_bench              runs on a copy of the book there
//   window_stall_bench                                           writes a fresh large book first
//
// stall_ms    the longest time the event loop went without turning while the action ran (a timer
//             due every 10 ms sees it, so 10 is the floor; the window should never stand still above
//             50), the worst of every iteration, the first included
// gui_cpu_ms  the GUI thread's CPU time (CLOCK_THREAD_CPUTIME_ID) in its busiest stretch without a
//             turn, the worst of every iteration: other programs' load cannot inflate it, so on a
//             shared machine it is the figure to trust (the polling of the measurement adds about 1)
// off_cpu_ms  the longest stretch's wall time less the GUI thread's CPU time in it, the worst of every
//             iteration, with the voluntary context switches of that stretch (vol_csw): a wait on a
//             worker, a lock or the disk (10 is the floor, a turn every 10 ms; the goal is under 16)
// blocked_ms  the most time any stretch, not only the longest, spent off the CPU unable to run: its
//             off-CPU time less the time the thread stood runnable in the scheduler's queue, so that
//             a loaded machine does not count; the same floor of 10 and the same goal of under 16
// peak_MB     how far the process's peak resident memory rose during the action above the peak it
//             had reached before it (the open book's, after the actions before it)
// total_cpu_ms the GUI thread's CPU time from the press until the action settled, over every stretch
//             (work split into many short turns adds up here, where no stretch shows it), the median
//             of the iterations
// Time        the whole action, from the press until the last piece of work it caused ended (a pass
//             of the event loop longer than 1 ms counts as work), as the mean of the iterations
//
// The rows Google Benchmark prints are per repetition (and aggregates of them with
// --benchmark_repetitions); the closing table "worst of every iteration" holds, per action, the
// median time and the worst stall_ms and gui_cpu_ms over every iteration of every repetition, with
// the machine's load average. Its first rows are the start-up, measured once: the first page (built
// before the window shows) and the loads after it until the dashboard has settled.
//
// The application's own dialogs are built, shown and painted, and answered by a key once painted (a
// confirmation is confirmed, a summary closed, the exit dialog answered "stay"); notices show as in
// the application. Under perf, the recording can be limited to the measured actions:
//
//   mkfifo ctl ack
//   TOLVEN_PERF_CONTROL=ctl,ack perf record -g -D -1 --control fifo:ctl,ack -- window_stall_bench ...
//
// With TOLVEN_STALL_TRACE set, each iteration prints when its busiest stretch and the stretch that
// could not run longest ended, on CLOCK_MONOTONIC; recorded with `perf record -k CLOCK_MONOTONIC`,
// `perf script --time` shows the GUI thread's samples of that stretch (with the scheduler's switch
// events recorded, `perf sched timehist` what it waited on).
//
// Each action leaves the book as it found it where it can (what it posts is removed
// again for good, what it restores goes back to the trash, an edit is undone), outside the
// measured time. Emptying the trash refills the trash before each further run; the deletion of
// the whole book runs last, once. Every action runs alone too, under any filter.

#include "answering_dialogs.h"
#include "app/application.h"
#include "app/first_page_loads.h"
#include "app/page_navigator.h"
#include "backup/trash_controller.h"
#include "backup/ui/unified_trash_screen.h"
#include "backup/unified_import_export_controller.h"
#include "bench_support.h"
#include "book/transaction_controller.h"
#include "book/ui/add_transaction_screen.h"
#include "book/ui/book_list_model.h"
#include "book/ui/drevi_screen.h"
#include "book/ui/wallet_screen.h"
#include "book/wallet_controller.h"
#include "core/controller_registry.h"
#include "core/first_frame_loads.h"
#include "core/ports.h"
#include "core/worker_thread.h"
#include "db/app_database.h"
#include "db/entry_owners.h"
#include "db/trash_rows.h"
#include "invoice/invoice_view_controller.h"
#include "invoice/ui/invoice_view_screen.h"
#include "large_book.h"
#include "ledger/ledger_controller.h"
#include "ledger/ledger_writer.h"
#include "ledger/person_detail_controller.h"
#include "ledger/ui/add_parson_transaction_screen.h"
#include "ledger/ui/person_detail_screen.h"
#include "ledger/ui/zedodi_home_screen.h"
#include "services/settings_controller.h"
#include "services/theme_controller.h"
#include "shell/ui/home_screen.h"
#include "shell/ui/main_window.h"
#include "shell/ui/settings_screen.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_document_actions.h"
#include "trade/ui/entry_form_screen.h"
#include "trade/ui/invoice_search_bar.h"
#include "trade/ui/purchase_sales_dashboard.h"
#include "trade/ui/return_entry_screen.h"
#include "trade/ui/transaction_list_screen.h"
#include "widgets/calculator_text_field.h"
#include "widgets/snack_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QThread>
#include <QToolButton>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDashboardTab = 0;
constexpr int kLedgerTab = 1;
constexpr int kBookTab = 2;

// After its own end an action counts as settled once the event loop has run this long without a
// pass that did work.
constexpr qint64 kQuietMs = 100;
// A pass of the event loop longer than this did work (a tick of a timer takes microseconds).
constexpr qint64 kWorkNs = 1'000'000;
// An action that has not settled by then is reported as failed.
constexpr qint64 kGiveUpMs = 180'000;

Application *g_app = nullptr;
QPointer<HomeScreen> g_home;
QString g_folder;     // the documents folder of the book's copy
QString g_backupFile; // the backup file the import reads (written by the first export)

// Documents the actions work on, chosen once the book is loaded.
qint64 g_editedSale = 0;
qint64 g_editedPurchase = 0;
qint64 g_returnedSale = 0;
qint64 g_invoiceSale = 0;

AppDatabase &db()
{
    return AppDatabase::instance();
}
ControllerRegistry &registry()
{
    return ControllerRegistry::instance();
}
PurchaseSalesController *shop()
{
    return registry().tryFind<PurchaseSalesController>();
}
TransactionController *entries()
{
    return registry().tryFind<TransactionController>();
}
PageNavigator *navigator()
{
    return g_app->navigator();
}
template <class Page> Page *currentPage()
{
    return dynamic_cast<Page *>(navigator()->currentPage());
}
PurchaseSalesDashboard *dashboard()
{
    return qobject_cast<PurchaseSalesDashboard *>(g_home->pages()->widget(kDashboardTab));
}
ZedodiHomeScreen *ledgerTab()
{
    return qobject_cast<ZedodiHomeScreen *>(g_home->pages()->widget(kLedgerTab));
}
DreviScreen *bookTab()
{
    return qobject_cast<DreviScreen *>(g_home->pages()->widget(kBookTab));
}

bool isActive(const char *table, qint64 id)
{
    SQLite::Statement query(db().connection(), std::string("SELECT status FROM ") + table + " WHERE id = ?");
    query.bind(1, static_cast<int64_t>(id));
    return query.executeStep() && query.getColumn(0).getString() == "active";
}

double valueOf(const char *table, const char *column, qint64 id)
{
    SQLite::Statement query(db().connection(),
                            std::string("SELECT ") + column + " FROM " + table + " WHERE id = ?");
    query.bind(1, static_cast<int64_t>(id));
    return query.executeStep() ? query.getColumn(0).getDouble() : 0.0;
}

qint64 newestId(const char *table)
{
    return db().connection().execAndGet(std::string("SELECT COALESCE(MAX(id), 0) FROM ") + table).getInt64();
}

// No book is reading or loading anything.
bool booksIdle()
{
    if (auto *trade = shop(); trade && trade->isLoading())
        return false;
    if (auto *book = entries(); book && (book->isLoading() || !book->hasAllEntries()))
        return false;
    if (auto *ledger = registry().tryFind<LedgerController>(); ledger && ledger->isLoading())
        return false;
    if (auto *detail = registry().tryFind<PersonDetailController>(); detail && detail->isLoading())
        return false;
    if (auto *trash = registry().tryFind<TrashController>(); trash && trash->isLoading())
        return false;
    if (auto *io = registry().tryFind<UnifiedImportExportController>(); io && io->isImporting())
        return false;
    return true;
}

bool noticesGone()
{
    const QList<SnackBar *> bars = g_app->window()->findChildren<SnackBar *>();
    return std::none_of(bars.begin(), bars.end(), [](SnackBar *bar) { return bar->isVisible(); });
}

// Turns the event loop until `done` holds and the books are idle, and then until no pass has done
// work for `quietMs`. Answers when the last piece of work ended, in ms of `clock`; -1 when it did
// not settle in time.
qint64 settle(const QElapsedTimer &clock, const std::function<bool()> &done, qint64 quietMs)
{
    qint64 lastWork = clock.elapsed();
    bool reached = false;
    for (;;) {
        const qint64 passStart = clock.nsecsElapsed();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Outside a running event loop the objects deleted later would wait for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint64 passEnd = clock.nsecsElapsed();
        if (passEnd - passStart > kWorkNs)
            lastWork = passEnd / 1'000'000;
        if (!reached && done() && booksIdle()) {
            reached = true;
            lastWork = std::max(lastWork, clock.elapsed());
        }
        if (reached && clock.elapsed() - lastWork >= quietMs)
            return lastWork;
        if (clock.elapsed() > kGiveUpMs)
            return -1;
        QThread::usleep(200);
    }
}

// Switches a perf recording on and off around the measured actions when TOLVEN_PERF_CONTROL names
// its control and acknowledgement pipes ("ctl,ack").
class PerfControl
{
public:
    PerfControl()
    {
        const QStringList pipes = qEnvironmentVariable("TOLVEN_PERF_CONTROL").split(u',');
        if (pipes.size() != 2)
            return;
        m_control = ::open(QFile::encodeName(pipes[0]).constData(), O_WRONLY);
        m_ack = ::open(QFile::encodeName(pipes[1]).constData(), O_RDONLY);
    }
    ~PerfControl()
    {
        if (m_control >= 0)
            ::close(m_control);
        if (m_ack >= 0)
            ::close(m_ack);
    }
    // "enable" or "disable"; waits until perf has taken it.
    void send(const char *command)
    {
        if (m_control < 0 || m_ack < 0)
            return;
        const std::string line = std::string(command) + "\n";
        if (::write(m_control, line.data(), line.size()) != ssize_t(line.size()))
            return;
        char answer[16];
        [[maybe_unused]] const ssize_t read = ::read(m_ack, answer, sizeof answer);
    }

private:
    int m_control = -1;
    int m_ack = -1;
};

PerfControl &perf()
{
    static PerfControl control;
    return control;
}

// Outside the measurement: everything settled and no notice left on screen.
void settleQuietly(const std::function<bool()> &done = [] { return true; })
{
    QElapsedTimer clock;
    clock.start();
    settle(
        clock, [&] { return done() && noticesGone(); }, 150);
}

// The worst of every iteration of an action, of every repetition, the first included: the rows
// Google Benchmark prints for repetitions are aggregates, which would drop the cost a user meets
// once after each start. Printed as the closing table.
struct Worst
{
    qint64 stallMs = 0;
    double cpuMs = 0;
    double offCpuMs = 0;
    long switches = 0;
    double blockedMs = 0;
    double peakRiseMb = 0;
    std::vector<double> timesMs;
    std::vector<double> totalCpuMs;
};
std::vector<std::pair<std::string, Worst>> g_worst;
std::string g_action; // the action being measured

Worst &worstOf(const std::string &action)
{
    for (auto &[name, worst] : g_worst)
        if (name == action)
            return worst;
    return g_worst.emplace_back(action, Worst{}).second;
}

// Notes one iteration of `action`; `offCpuMs` and `switches` are of its longest stretch, `blockedMs`
// of the stretch that waited longest.
void noteIteration(const std::string &action, qint64 stallMs, double cpuMs, double timeMs,
                   double offCpuMs = 0, long switches = 0, double blockedMs = 0)
{
    Worst &worst = worstOf(action);
    worst.stallMs = std::max(worst.stallMs, stallMs);
    worst.cpuMs = std::max(worst.cpuMs, cpuMs);
    worst.blockedMs = std::max(worst.blockedMs, blockedMs);
    if (offCpuMs >= worst.offCpuMs) {
        worst.offCpuMs = offCpuMs;
        worst.switches = switches;
    }
    worst.timesMs.push_back(timeMs);
}

// The measurement of one action over the iterations: the whole time of each iteration, and the
// worst of all of them as `stall_ms` (the longest the event loop stood still) and `gui_cpu_ms` (the
// GUI thread's CPU time in its busiest stretch without a turn).
class Measured
{
public:
    explicit Measured(benchmark::State &state) : m_state(state) {}
    ~Measured()
    {
        m_state.counters["stall_ms"] = double(m_stall);
        m_state.counters["gui_cpu_ms"] = m_cpu;
        m_state.counters["off_cpu_ms"] = m_offCpu;
        m_state.counters["blocked_ms"] = m_blocked;
    }

    // Runs `act`, which adds a row to `table`, and hands the new row's id to `forget`; fails with
    // `none` when no row came. False when the benchmark is to stop.
    template <class Forget>
    bool runAdding(const char *table, const char *none, const std::function<void()> &act, Forget forget)
    {
        const qint64 before = newestId(table);
        if (!run(act))
            return false;
        const qint64 added = newestId(table);
        if (!expect(added != before, none))
            return false;
        forget(added);
        return true;
    }

    // Runs `act`, which deletes the row `id` of `table`; fails with `kept` when the row stays active.
    // False when the benchmark is to stop.
    bool runDeleting(const char *table, qint64 id, const char *kept, const std::function<void()> &act)
    {
        return run(act) && expect(!isActive(table, id), kept);
    }

    // Runs `act` (the user's press) and the event loop until `done` holds and everything it set off
    // has settled. False after the benchmark was failed.
    bool run(
        const std::function<void()> &act, const std::function<bool()> &done = [] { return true; })
    {
        settleQuietly();
        const qint64 peakBefore = memoryKb("VmHWM:");
        perf().send("enable");
        StallWatch watch;
        QElapsedTimer clock;
        watch.start();
        clock.start();
        const qint64 cpuAtPress = StallWatch::threadCpuNs();
        act();
        const qint64 whole = settle(clock, done, kQuietMs);
        const double totalCpuMs = double(StallWatch::threadCpuNs() - cpuAtPress) / 1e6;
        const qint64 stall = watch.stop();
        perf().send("disable");
        if (whole < 0)
            return fail("the action did not settle");
        m_stall = std::max(m_stall, stall);
        m_cpu = std::max(m_cpu, watch.cpuMs());
        if (qEnvironmentVariableIsSet("TOLVEN_STALL_TRACE"))
            std::fprintf(stderr,
                         "%s: busiest stretch %.1f ms of GUI CPU, ended at %.6f; %.1f ms unable to run, "
                         "ended at %.6f\n",
                         g_action.c_str(), watch.cpuMs(), watch.busiestEndSecs(), watch.blockedMs(),
                         watch.blockedEndSecs());
        m_offCpu = std::max(m_offCpu, watch.offCpuMs());
        m_blocked = std::max(m_blocked, watch.blockedMs());
        Worst &worst = worstOf(g_action);
        worst.peakRiseMb = std::max(worst.peakRiseMb, double(memoryKb("VmHWM:") - peakBefore) / 1024.0);
        worst.totalCpuMs.push_back(totalCpuMs);
        noteIteration(g_action, stall, watch.cpuMs(), double(whole), watch.offCpuMs(),
                      watch.voluntarySwitchesInLongest(), watch.blockedMs());
        m_state.SetIterationTime(double(whole) / 1000.0);
        return true;
    }

    bool fail(const char *why)
    {
        m_state.SkipWithError(why);
        return false;
    }

    // False after failing the benchmark with `why` when `holds` does not.
    bool expect(bool holds, const char *why) { return holds || fail(why); }

    // `page`, or null after failing the benchmark with `why` when it is missing.
    template <class Page> Page *require(Page *page, const char *why)
    {
        expect(page != nullptr, why);
        return page;
    }

private:
    benchmark::State &m_state;
    qint64 m_stall = 0;
    double m_cpu = 0;
    double m_offCpu = 0;
    double m_blocked = 0;
};

// Back on the home page, showing `tab`, with everything settled.
void showHome(int tab)
{
    while (navigator()->stack().size() > 1)
        navigator()->back();
    g_home->controller()->setCurrentIndex(tab);
    settleQuietly();
}

// A key typed into `field` as the keyboard sends it.
void typeKey(QWidget *field, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &release);
}

// Sets `done` once `task` has finished: the end of an operation that the screens start and let go.
template <class T> QCoro::Task<> flagWhenDone(QCoro::Task<T> task, std::shared_ptr<bool> done)
{
    co_await task;
    *done = true;
}

// ---- fixtures of the actions ------------------------------------------------------------------------

std::optional<Product> productInStock()
{
    for (const Product &product : shop()->products())
        if (product.currentStock >= 5)
            return product;
    return std::nullopt;
}

// The New Sale (or New Purchase) form opened from the dashboard and filled as a user would: a
// customer, a product in stock, part of it paid (the rest a due in the ledger).
EntryFormScreen *filledDocumentForm(DocumentKind kind)
{
    showHome(kDashboardTab);
    navigator()->toNamed(kind == DocumentKind::Sale ? TradeDocumentActions::saleEntryRoute
                                                    : TradeDocumentActions::purchaseEntryRoute);
    settleQuietly();
    auto *screen = currentPage<EntryFormScreen>();
    const auto product = productInStock();
    const QList<Party> &parties = kind == DocumentKind::Sale ? shop()->customers() : shop()->suppliers();
    if (!screen || !product || parties.isEmpty())
        return nullptr;
    DocumentEntryForm *form = screen->form();
    form->selectParty(parties.first());
    form->pickProduct(0, *product);
    form->setQuantityText(0, QStringLiteral("2"));
    form->setText(DocumentEntryForm::Field::Paid, QStringLiteral("10"));
    settleQuietly();
    return screen;
}

// Posts a document through its form, outside the measurement; answers its id.
qint64 postDocument(DocumentKind kind)
{
    EntryFormScreen *screen = filledDocumentForm(kind);
    if (!screen)
        return 0;
    screen->saveButton()->click();
    settleQuietly();
    return newestId(kind == DocumentKind::Sale ? "sales" : "purchases");
}

// Deletes a document the benchmark posted and removes it from the trash, outside the measurement.
void forgetDocument(DocumentKind kind, qint64 id)
{
    showHome(kDashboardTab);
    if (kind == DocumentKind::Sale)
        shop()->deleteSale(id);
    else
        shop()->deletePurchase(id);
    db().transaction([&] {
        if (kind == DocumentKind::Sale)
            TrashRows::permanentlyDeleteSale(db(), id);
        else
            TrashRows::permanentlyDeletePurchase(db(), id);
    });
    settleQuietly();
}

ReturnEntryScreen *filledReturnForm()
{
    showHome(kDashboardTab);
    dashboard()->actions().openReturn(DocumentKind::Sale, g_returnedSale);
    settleQuietly();
    auto *screen = currentPage<ReturnEntryScreen>();
    if (!screen)
        return nullptr;
    auto *check = qobject_cast<QCheckBox *>(screen->rowCheck(0));
    if (!check)
        return nullptr;
    check->setChecked(true);
    screen->refundField()->setText(QStringLiteral("10"));
    settleQuietly();
    return screen;
}

void forgetReturn(qint64 id)
{
    showHome(kDashboardTab);
    shop()->deleteReturn(id);
    settleQuietly();
}

AddTransactionScreen *filledEntryForm()
{
    showHome(kBookTab);
    bookTab()->openAddScreen();
    settleQuietly();
    auto *screen = currentPage<AddTransactionScreen>();
    if (!screen)
        return nullptr;
    screen->setIncome(false);
    screen->amountField()->setText(QStringLiteral("125"));
    screen->descriptionField()->setPlainText(QStringLiteral("Tea"));
    return screen;
}

void forgetEntry(qint64 id)
{
    showHome(kBookTab);
    if (isActive("transactions", id))
        entries()->deleteTransaction(id);
    db().transaction([&] { db().permanentlyDeleteTransaction(id); });
    settleQuietly();
}

// The first person of the ledger tab (the tab registers the ledger when it is first shown).
const PersonWithBalance &person()
{
    static std::optional<PersonWithBalance> chosen;
    if (!chosen) {
        showHome(kLedgerTab);
        chosen = registry().find<LedgerController>()->allPersons().value(0);
    }
    return *chosen;
}

PersonDetailScreen *personPage()
{
    const PersonWithBalance &shown = person();
    showHome(kLedgerTab);
    ledgerTab()->openPerson(shown);
    settleQuietly();
    return currentPage<PersonDetailScreen>();
}

LedgerEntryInput ledgerInput(double amount)
{
    return {.personId = person().person.id,
            .amount = amount,
            .type = QStringLiteral("given"),
            .description = QStringLiteral("Loan"),
            .date = Timestamp::now(),
            .walletId = LedgerController::defaultWalletId()};
}

void forgetLedgerEntry(qint64 id)
{
    showHome(kLedgerTab);
    db().transaction([&] {
        if (isActive("ledger_transactions", id))
            LedgerWriter::deleteEntry(id);
        db().permanentlyDeleteLedgerTransaction(id);
    });
    settleQuietly();
}

UnifiedTrashScreen *trashPage(const QString &chip)
{
    showHome(kDashboardTab);
    g_home->actionButton(QStringLiteral("TrashButton"))->click();
    settleQuietly();
    auto *screen = currentPage<UnifiedTrashScreen>();
    if (!screen)
        return nullptr;
    if (QPushButton *button = screen->chip(chip))
        button->click();
    settleQuietly();
    return screen;
}

// ---- opening pages ------------------------------------------------------------------------------------

// Once an iteration: back on the home page showing `tab`, then the press `act`, measured until `done`
// holds and everything it set off has settled.
void pressFromHome(
    benchmark::State &state, int tab, const std::function<void()> &act,
    const std::function<bool()> &done = [] { return true; })
{
    Measured measured(state);
    for (auto _ : state) {
        showHome(tab);
        if (!measured.run(act, done))
            break;
    }
}

void BM_OpenTab(benchmark::State &state, int tab, int from)
{
    pressFromHome(state, from, [tab] { g_home->tabButton(tab)->click(); });
}

void BM_OpenRoute(benchmark::State &state, const char *route)
{
    const QString name = QString::fromLatin1(route);
    pressFromHome(
        state, kDashboardTab, [&] { navigator()->toNamed(name); },
        [&] { return navigator()->currentRoute() == name; });
}

void BM_OpenTrash(benchmark::State &state)
{
    pressFromHome(
        state, kDashboardTab, [] { g_home->actionButton(QStringLiteral("TrashButton"))->click(); },
        [] { return currentPage<UnifiedTrashScreen>() != nullptr; });
}

void BM_OpenSettings(benchmark::State &state)
{
    pressFromHome(
        state, kDashboardTab, [] { g_home->actionButton(QStringLiteral("SettingsButton"))->click(); },
        [] { return navigator()->currentRoute() == QLatin1String("/settings"); });
}

void BM_OpenPerson(benchmark::State &state)
{
    const PersonWithBalance &shown = person();
    pressFromHome(
        state, kLedgerTab, [&] { ledgerTab()->openPerson(shown); },
        [] { return currentPage<PersonDetailScreen>() != nullptr; });
}

void BM_OpenEditSale(benchmark::State &state)
{
    pressFromHome(
        state, kDashboardTab, [] { dashboard()->actions().openEdit(DocumentKind::Sale, g_editedSale); },
        [] { return currentPage<EntryFormScreen>() != nullptr; });
}

// Once an iteration: the page of `route` opened from the home page and settled, then the press of
// "back", measured until the home page shows again and everything it set off has settled.
void BM_BackFrom(benchmark::State &state, const char *route)
{
    const QString name = QString::fromLatin1(route);
    Measured measured(state);
    for (auto _ : state) {
        showHome(kDashboardTab);
        navigator()->toNamed(name);
        settleQuietly();
        if (!measured.expect(navigator()->currentRoute() == name, "the page did not open") ||
            !measured.run([] { navigator()->back(); }, [] { return currentPage<HomeScreen>() != nullptr; }))
            break;
    }
}

// ---- searching and the dashboard's period -------------------------------------------------------------

// One keystroke in the search field of a list, the field empty before it.
void BM_SearchKeystroke(benchmark::State &state, const std::function<QLineEdit *()> &open, Qt::Key key,
                        const char *text)
{
    Measured measured(state);
    for (auto _ : state) {
        QLineEdit *field = measured.require(open(), "the search field is missing");
        if (!field)
            break;
        if (!field->text().isEmpty()) {
            typeKey(field, Qt::Key_Backspace, QString());
            settleQuietly();
        }
        if (!measured.run([&] { typeKey(field, key, QString::fromLatin1(text)); }))
            break;
    }
    // The lists after this show everything again.
    if (QLineEdit *field = open(); field && !field->text().isEmpty()) {
        typeKey(field, Qt::Key_Backspace, QString());
        settleQuietly();
    }
}

QLineEdit *bookSearch()
{
    if (navigator()->stack().size() > 1 || g_home->controller()->currentIndex() != kBookTab)
        showHome(kBookTab);
    return bookTab()->searchField();
}

QLineEdit *ledgerSearch()
{
    if (navigator()->stack().size() > 1 || g_home->controller()->currentIndex() != kLedgerTab)
        showHome(kLedgerTab);
    return ledgerTab()->searchField();
}

QLineEdit *listSearch(const QString &route)
{
    if (navigator()->currentRoute() != route) {
        showHome(kDashboardTab);
        navigator()->toNamed(route);
        settleQuietly();
    }
    auto *screen = currentPage<TransactionListScreen>();
    return screen ? screen->searchBar()->field() : nullptr;
}

void BM_SwitchPeriod(benchmark::State &state)
{
    Measured measured(state);
    static const QStringList periods{QStringLiteral("today"), QStringLiteral("month"),
                                     QStringLiteral("total")};
    for (auto _ : state) {
        showHome(kDashboardTab);
        const int next = int((periods.indexOf(shop()->selectedPeriod()) + 1) % periods.size());
        if (!measured.run([next] { dashboard()->periodSwitch()->segment(next)->click(); }))
            break;
    }
}

// ---- adding through a form --------------------------------------------------------------------------

// Once an iteration: the press `save` on the form that `open` answers filled (null after it failed
// the benchmark), which adds a row to `table`; `forget` removes that row again for good.
template <class Open, class Save, class Forget>
void saveNewRow(benchmark::State &state, Open open, Save save, const char *table, const char *none,
                Forget forget)
{
    Measured measured(state);
    for (auto _ : state) {
        auto *screen = open(measured);
        if (!screen || !measured.runAdding(
                           table, none, [&] { save(screen); }, forget))
            break;
    }
}

// The ledger's entry form as `open` opens it from the person's page; null after failing the
// benchmark.
AddParsonTransactionScreen *ledgerForm(Measured &measured,
                                       const std::function<void(PersonDetailScreen *)> &open)
{
    PersonDetailScreen *page = measured.require(personPage(), "the person did not open");
    if (!page)
        return nullptr;
    open(page);
    settleQuietly();
    return measured.require(currentPage<AddParsonTransactionScreen>(), "the entry form did not open");
}

// ---- sales, purchases and returns ---------------------------------------------------------------------

void BM_PostDocument(benchmark::State &state, DocumentKind kind)
{
    saveNewRow(
        state,
        [kind](Measured &measured) {
            return measured.require(filledDocumentForm(kind), "the entry form did not open");
        },
        [](EntryFormScreen *screen) { screen->saveButton()->click(); },
        kind == DocumentKind::Sale ? "sales" : "purchases", "nothing was posted",
        [kind](qint64 id) { forgetDocument(kind, id); });
}

// The Update of a stored document's form with its paid amount changed; undone through the same form.
void BM_EditDocument(benchmark::State &state, DocumentKind kind)
{
    Measured measured(state);
    const qint64 id = kind == DocumentKind::Sale ? g_editedSale : g_editedPurchase;
    const char *table = kind == DocumentKind::Sale ? "sales" : "purchases";
    auto openForm = [kind, id] {
        showHome(kDashboardTab);
        dashboard()->actions().openEdit(kind, id);
        settleQuietly();
        return currentPage<EntryFormScreen>();
    };
    for (auto _ : state) {
        EntryFormScreen *screen = measured.require(openForm(), "the edit form did not open");
        if (!screen)
            break;
        const QString paid = screen->form()->text(DocumentEntryForm::Field::Paid);
        screen->form()->setText(DocumentEntryForm::Field::Paid,
                                QString::number(std::max(0.0, paid.toDouble() - 1)));
        if (!measured.run([screen] { screen->saveButton()->click(); }) ||
            !measured.expect(valueOf(table, "paid_amount", id) != paid.toDouble(), "the edit was not stored"))
            break;
        if ((screen = openForm())) {
            screen->form()->setText(DocumentEntryForm::Field::Paid, paid);
            screen->saveButton()->click();
            settleQuietly();
        }
    }
}

// "Delete" from the tile menu of the list of all sales (or purchases), confirmed.
void BM_DeleteDocument(benchmark::State &state, DocumentKind kind)
{
    Measured measured(state);
    const QString route =
        kind == DocumentKind::Sale ? QStringLiteral("/all-sales") : QStringLiteral("/all-purchases");
    for (auto _ : state) {
        const qint64 id = postDocument(kind);
        if (!measured.expect(id != 0, "nothing was posted"))
            break;
        showHome(kDashboardTab);
        navigator()->toNamed(route);
        settleQuietly();
        TradeDocumentActions actions(shop());
        if (!measured.runDeleting(kind == DocumentKind::Sale ? "sales" : "purchases", id,
                                  "the document was not deleted", [&] { actions.confirmDelete(kind, id); }))
            break;
        forgetDocument(kind, id);
    }
}

void BM_PostReturn(benchmark::State &state)
{
    saveNewRow(
        state,
        [](Measured &measured) {
            return measured.require(filledReturnForm(), "the return form did not open");
        },
        [](ReturnEntryScreen *screen) { screen->processButton()->click(); }, "product_returns",
        "no return was posted", forgetReturn);
}

// "Delete" from the list of all returns, confirmed.
void BM_DeleteReturn(benchmark::State &state)
{
    Measured measured(state);
    for (auto _ : state) {
        ReturnEntryScreen *screen = measured.require(filledReturnForm(), "the return form did not open");
        if (!screen)
            break;
        screen->processButton()->click();
        settleQuietly();
        const qint64 id = newestId("product_returns");
        showHome(kDashboardTab);
        navigator()->toNamed(QStringLiteral("/all-returns"));
        settleQuietly();
        if (!measured.runDeleting("product_returns", id, "the return was not deleted",
                                  [id] { shop()->deleteReturn(id); }))
            break;
    }
}

// ---- the income and expense book and the ledger -------------------------------------------------------

void BM_AddEntry(benchmark::State &state)
{
    saveNewRow(
        state,
        [](Measured &measured) { return measured.require(filledEntryForm(), "the entry form did not open"); },
        [](AddTransactionScreen *screen) { screen->saveButton()->click(); }, "transactions",
        "no entry was added", forgetEntry);
}

// The Update of the newest entry with its amount changed; undone through the controller.
void BM_EditEntry(benchmark::State &state)
{
    Measured measured(state);
    for (auto _ : state) {
        showHome(kBookTab);
        DreviScreen *tab = bookTab();
        // The newest entry that no document owns (those refuse an edit).
        int row = 0;
        while (row < tab->listModel()->rowCount() &&
               (tab->listModel()->kindAt(row) != BookListModel::RowKind::Card ||
                EntryOwners::ofEntry(tab->listModel()->entryAt(row))))
            ++row;
        if (!measured.expect(row < tab->listModel()->rowCount(), "the book shows no entry of its own"))
            break;
        const Transaction entry = tab->listModel()->entryAt(row);
        tab->editEntry(row);
        settleQuietly();
        auto *screen = measured.require(currentPage<AddTransactionScreen>(), "the entry form did not open");
        if (!screen)
            break;
        screen->amountField()->setText(QString::number(entry.amount + 1));
        if (!measured.run([screen] { screen->saveButton()->click(); }) ||
            !measured.expect(valueOf("transactions", "amount", entry.id) == entry.amount + 1,
                             "the edit was not stored"))
            break;
        entries()->updateTransaction(entry.id, entry.title, entry.amount, entry.isIncome,
                                     entry.date.toDateTime().toLocalTime(), entry.categoryId, entry.walletId);
        settleQuietly();
    }
}

// "Delete" from a card's menu, confirmed.
void BM_DeleteEntry(benchmark::State &state)
{
    Measured measured(state);
    for (auto _ : state) {
        AddTransactionScreen *screen = measured.require(filledEntryForm(), "the entry form did not open");
        if (!screen)
            break;
        screen->saveButton()->click();
        settleQuietly();
        const qint64 id = newestId("transactions");
        showHome(kBookTab);
        const int row = bookTab()->listModel()->cardRowOf(id);
        if (!measured.expect(row >= 0, "the new entry is not listed") ||
            !measured.runDeleting("transactions", id, "the entry was not deleted",
                                  [row] { bookTab()->confirmDeleteEntry(row); }))
            break;
        forgetEntry(id);
    }
}

void BM_AddLedgerEntry(benchmark::State &state)
{
    saveNewRow(
        state,
        [](Measured &measured) {
            AddParsonTransactionScreen *screen =
                ledgerForm(measured, [](PersonDetailScreen *page) { page->addButton()->click(); });
            if (screen)
                screen->amountField()->setText(QStringLiteral("250"));
            return screen;
        },
        [](AddParsonTransactionScreen *screen) { screen->saveButton()->click(); }, "ledger_transactions",
        "no ledger entry was added", forgetLedgerEntry);
}

void BM_EditLedgerEntry(benchmark::State &state)
{
    Measured measured(state);
    const std::optional<qint64> added = LedgerController::saveEntry(std::nullopt, ledgerInput(300));
    if (!measured.expect(added.has_value(), "no ledger entry to edit"))
        return;
    for (auto _ : state) {
        AddParsonTransactionScreen *screen = ledgerForm(measured, [&](PersonDetailScreen *page) {
            page->openEntryForm(LedgerWriter::editableEntry(*added));
        });
        if (!screen)
            break;
        screen->amountField()->setText(QStringLiteral("301"));
        if (!measured.run([screen] { screen->saveButton()->click(); }) ||
            !measured.expect(valueOf("ledger_transactions", "amount", *added) == 301,
                             "the edit was not stored"))
            break;
        LedgerController::saveEntry(*added, ledgerInput(300));
        settleQuietly();
    }
    forgetLedgerEntry(*added);
}

// "Delete" from an entry's menu on the person's page (the detail controller confirms and deletes).
void BM_DeleteLedgerEntry(benchmark::State &state)
{
    Measured measured(state);
    for (auto _ : state) {
        const std::optional<qint64> added = LedgerController::saveEntry(std::nullopt, ledgerInput(275));
        PersonDetailScreen *page = personPage();
        if (!measured.expect(added && page, "no ledger entry to delete") ||
            !measured.runDeleting("ledger_transactions", *added, "the ledger entry was not deleted",
                                  [page, id = *added] { page->controller()->deleteTransaction(id); }))
            break;
        forgetLedgerEntry(*added);
    }
}

// "Transfer" in the Fund Transfer dialog of the wallets page; moved back through the controller.
void BM_Transfer(benchmark::State &state)
{
    Measured measured(state);
    for (auto _ : state) {
        showHome(kBookTab);
        bookTab()->openWalletScreen();
        settleQuietly();
        auto *screen = measured.require(currentPage<WalletScreen>(), "the wallets did not open");
        if (!screen)
            break;
        TransferDialog *dialog = screen->showTransferDialog();
        dialog->fromBox()->setCurrentIndex(0);
        dialog->toBox()->setCurrentIndex(0);
        dialog->amountField()->setText(QStringLiteral("100"));
        const qint64 from = dialog->fromBox()->currentData().toLongLong();
        const qint64 to = dialog->toBox()->currentData().toLongLong();
        settleQuietly();
        const double balance = valueOf("wallets", "balance", from);
        if (!measured.run([dialog] { dialog->transferButton()->click(); }) ||
            !measured.expect(valueOf("wallets", "balance", from) == balance - 100, "nothing was transferred"))
            break;
        registry().find<WalletController>()->transferFunds(to, from, 100);
        settleQuietly();
    }
}

// ---- the trash ------------------------------------------------------------------------------------------

// Puts the restored item back into the trash, as its own book deletes it.
void trashAgain(const TrashItem &item)
{
    switch (item.type) {
    case TrashItemType::transaction:
        entries()->deleteTransaction(item.id);
        break;
    case TrashItemType::category:
        entries()->deleteCategory(item.id);
        break;
    case TrashItemType::person:
        LedgerWriter::deletePerson(item.id);
        break;
    case TrashItemType::ledgerTransaction:
        LedgerWriter::deleteEntry(item.id);
        break;
    case TrashItemType::party:
        shop()->deleteParty(item.id, item.subtitle.value_or(QStringLiteral("customer")));
        break;
    case TrashItemType::product:
        shop()->deleteProduct(item.id);
        break;
    case TrashItemType::purchase:
        shop()->deletePurchase(item.id);
        break;
    case TrashItemType::sale:
        shop()->deleteSale(item.id);
        break;
    }
    settleQuietly();
}

// "Restore" from the menu of the newest item under the kind's chip of the trash.
void BM_RestoreFromTrash(benchmark::State &state, const char *chip)
{
    Measured measured(state);
    for (auto _ : state) {
        UnifiedTrashScreen *screen = trashPage(QString::fromLatin1(chip));
        // The item trashed again after the last iteration may reach the list after the page is quiet
        // (on a loaded machine, its reload's turn comes late).
        if (screen)
            settleQuietly([screen] { return screen->model()->rowCount() > 0; });
        if (!measured.expect(screen && screen->model()->rowCount() > 0,
                             "the trash holds nothing of this kind"))
            break;
        const TrashItem item = screen->model()->itemAt(0);
        const qsizetype before = screen->controller()->trashItems().size();
        QMenu *menu = screen->showItemMenu(0, screen->list()->mapToGlobal(QPoint(20, 20)));
        QAction *restore = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == QLatin1String("Restore"))
                restore = action;
        if (!measured.expect(restore != nullptr, "the item menu has no Restore") ||
            !measured.run([restore] { restore->trigger(); }))
            break;
        menu->close();
        const bool restored = screen->controller()->trashItems().size() == before - 1;
        showHome(kDashboardTab);
        if (!measured.expect(restored, "the item was not restored"))
            break;
        trashAgain(item);
    }
}

// The trash of the large book holds no party: then one goes there for this benchmark and comes
// back after it.
void BM_RestorePartyFromTrash(benchmark::State &state)
{
    std::optional<Party> trashed;
    if (TrashRows::deletedParties(db()).isEmpty()) {
        showHome(kDashboardTab);
        trashed = shop()->customers().last();
        shop()->deleteParty(trashed->id, trashed->type);
        settleQuietly();
    }
    BM_RestoreFromTrash(state, "Parties");
    if (trashed) {
        db().transaction([&] { db().restoreParty(trashed->id); });
        settleQuietly();
    }
}

// What the first emptying removed, by table, so that later runs empty as much.
std::map<std::string, qint64> g_trashed;

qint64 countWithStatus(const char *table, const char *status)
{
    return db()
        .connection()
        .execAndGet(std::string("SELECT COUNT(*) FROM ") + table + " WHERE status = '" + status + "'")
        .getInt64();
}

qint64 countTrashed(const char *table)
{
    return countWithStatus(table, "deleted");
}

// Fills the trash again with as many rows of each kind as the first emptying removed, deleted as the
// large book's writer deletes them (documents with their effects reversed).
void refillTrash()
{
    auto ids = [](const std::string &select) {
        QList<qint64> found;
        SQLite::Statement query(db().connection(), select);
        while (query.executeStep())
            found << query.getColumn(0).getInt64();
        return found;
    };
    auto newest = [&](const char *table, const char *where) {
        return ids(std::string("SELECT id FROM ") + table + " WHERE status = 'active' AND " + where +
                   " ORDER BY id DESC LIMIT " + std::to_string(g_trashed[table]));
    };
    db().transaction([&] {
        // A document with returns cannot be deleted.
        for (const qint64 id :
             newest("sales", "id NOT IN (SELECT original_transaction_id FROM product_returns "
                             "WHERE status = 'active' AND return_type = 'sale_return')"))
            TradeWriter::deleteDocument(DocumentKind::Sale, id);
        for (const qint64 id : newest("purchases", "id NOT IN (SELECT original_transaction_id FROM "
                                                   "product_returns WHERE status = 'active' AND "
                                                   "return_type = 'purchase_return')"))
            TradeWriter::deleteDocument(DocumentKind::Purchase, id);
        for (const qint64 id : newest("transactions", "title IN ('Rent', 'Salary', 'Tea', 'Gift')"))
            db().softDeleteTransaction(id);
        for (const qint64 id : newest("ledger_transactions", "description IN ('Loan', 'Paid back')"))
            db().softDeleteLedgerTransaction(id);
        for (const qint64 id : newest("persons", "party_id IS NULL"))
            db().softDeletePerson(id);
        for (const qint64 id : newest("products", "1"))
            db().softDeleteProduct(id);
    });
    settleQuietly();
}

void BM_EmptyTrash(benchmark::State &state)
{
    Measured measured(state);
    const auto tables = {"sales", "purchases", "transactions", "ledger_transactions", "persons", "products"};
    // What the book's own trash holds, counted once: a repetition comes after an emptying too. A
    // book whose trash an earlier run emptied is given one row in a hundred, as the large book has.
    if (g_trashed.empty())
        for (const char *table : tables)
            g_trashed[table] =
                countTrashed(table) > 0 ? countTrashed(table) : countWithStatus(table, "active") / 100;
    // The book's own trash is emptied first; every later iteration, of this repetition or of a
    // later one, empties a trash filled again.
    static bool first = true;
    for (auto _ : state) {
        qint64 trashed = 0;
        for (const char *table : tables)
            trashed += countTrashed(table);
        if (!first || trashed == 0)
            refillTrash();
        first = false;
        UnifiedTrashScreen *screen =
            measured.require(trashPage(TrashController::allFilter), "the trash did not open");
        if (!screen)
            break;
        // The trash filled again reaches its list after a reload: counted once that is in, or a list
        // read before it would leave nothing fewer to wait for.
        settleQuietly();
        const qsizetype items = screen->controller()->trashItems().size();
        state.counters["items"] = double(items);
        // The emptying runs in slices and commits on a worker: it ends when the list has lost its rows.
        const QPointer<TrashController> trash = screen->controller();
        if (!measured.run([screen] { screen->emptyTrashButton()->click(); },
                          [trash, items] {
                              return trash && !trash->isLoading() && trash->trashItems().size() < items;
                          }))
            break;
    }
}

// ---- invoices, export and import ----------------------------------------------------------------------

void BM_OpenInvoice(benchmark::State &state)
{
    pressFromHome(
        state, kDashboardTab, [] { dashboard()->actions().openInvoice(DocumentKind::Sale, g_invoiceSale); },
        [] {
            auto *page = currentPage<InvoiceViewScreen>();
            return page && page->controller()->pagesCalculated();
        });
}

void removeFiles(const QString &pattern)
{
    const QDir folder(g_folder);
    for (const QString &name : folder.entryList({pattern}, QDir::Files))
        QFile::remove(folder.filePath(name));
}

// "Create PDF" on the invoice view, until the file is written and the progress has ended.
void BM_WriteInvoicePdf(benchmark::State &state)
{
    Measured measured(state);
    for (auto _ : state) {
        showHome(kDashboardTab);
        dashboard()->actions().openInvoice(DocumentKind::Sale, g_invoiceSale);
        auto *page = currentPage<InvoiceViewScreen>();
        settleQuietly([&] { return page && page->controller()->canExport(); });
        if (!measured.expect(page != nullptr, "the invoice did not open") ||
            !measured.run([page] { page->pdfButton()->click(); },
                          [page] { return !page->controller()->isGeneratingPdf(); }))
            break;
        const QStringList written = QDir(g_folder).entryList({QStringLiteral("invoice_*.pdf")}, QDir::Files);
        removeFiles(QStringLiteral("invoice_*.pdf"));
        if (!measured.expect(!written.isEmpty(), "no PDF was written"))
            break;
    }
}

const QString kBackupPattern = QStringLiteral("drevi_complete_backup_*.json");

// The export as the home page's Export button starts it.
// Keeps an exported file, outside the documents folder, as the file the import reads.
void keepForTheImport(const QString &written)
{
    g_backupFile = QDir(g_folder).filePath(QStringLiteral("../import.json"));
    QFile::remove(g_backupFile);
    QFile::rename(written, g_backupFile);
}

QString exportBook(Measured &measured)
{
    auto done = std::make_shared<bool>(false);
    QCoro::Task<> watching;
    const bool ran = measured.run(
        [&] {
            watching = flagWhenDone(
                registry().find<UnifiedImportExportController>()->exportCompleteDatabase(), done);
        },
        [done] { return *done; });
    const QStringList written = QDir(g_folder).entryList({kBackupPattern}, QDir::Files);
    if (!ran || written.size() != 1)
        return {};
    return QDir(g_folder).filePath(written.first());
}

void BM_Export(benchmark::State &state)
{
    Measured measured(state);
    for (auto _ : state) {
        showHome(kDashboardTab);
        const QString written = exportBook(measured);
        if (!measured.expect(!written.isEmpty(), "the export wrote no file"))
            break;
        if (g_backupFile.isEmpty())
            keepForTheImport(written);
        removeFiles(kBackupPattern);
    }
}

// The backup file the import reads: the export's first, or, when the export did not run before it,
// one written here outside the measurement.
bool haveBackupFile()
{
    if (!g_backupFile.isEmpty())
        return true;
    showHome(kDashboardTab);
    auto done = std::make_shared<bool>(false);
    QCoro::Task<> watching =
        flagWhenDone(registry().find<UnifiedImportExportController>()->exportCompleteDatabase(), done);
    settleQuietly([done] { return *done; });
    const QStringList written = QDir(g_folder).entryList({kBackupPattern}, QDir::Files);
    if (written.size() == 1)
        keepForTheImport(QDir(g_folder).filePath(written.first()));
    removeFiles(kBackupPattern);
    return !g_backupFile.isEmpty();
}

// The import of the book's own backup (every row merged over itself) as the home page's Import
// button starts it, the file picked and the import confirmed at once.
void BM_Import(benchmark::State &state)
{
    Measured measured(state);
    const bool written = haveBackupFile();
    PickedFile picked(g_backupFile);
    Ports::setFileDialogs(&picked);
    for (auto _ : state) {
        if (!measured.expect(written, "no backup file (the export wrote none)"))
            break;
        showHome(kDashboardTab);
        auto done = std::make_shared<bool>(false);
        QCoro::Task<> watching;
        if (!measured.run(
                [&] {
                    watching = flagWhenDone(
                        registry().find<UnifiedImportExportController>()->importCompleteDatabase(), done);
                },
                [done] { return *done; }))
            break;
    }
    Ports::setFileDialogs(nullptr);
}

// ---- the whole book at once -------------------------------------------------------------------------------

// Puts every item of `items` into the trash again as its own book deletes it, in one transaction,
// outside the measurement.
void trashAllAgain(const QList<TrashItem> &items)
{
    showHome(kDashboardTab);
    db().transaction([&] {
        for (const TrashItem &item : items) {
            switch (item.type) {
            case TrashItemType::transaction:
                db().softDeleteTransaction(item.id);
                break;
            case TrashItemType::category:
                db().softDeleteCategory(item.id);
                break;
            case TrashItemType::person:
                db().softDeletePerson(item.id);
                break;
            case TrashItemType::ledgerTransaction:
                db().softDeleteLedgerTransaction(item.id);
                break;
            case TrashItemType::party:
                db().softDeleteParty(item.id);
                break;
            case TrashItemType::product:
                db().softDeleteProduct(item.id);
                break;
            case TrashItemType::purchase:
                TradeWriter::deleteDocument(DocumentKind::Purchase, item.id);
                break;
            case TrashItemType::sale:
                TradeWriter::deleteDocument(DocumentKind::Sale, item.id);
                break;
            }
        }
    });
    settleQuietly();
}

// "Restore All" in the trash, confirmed: every item comes back at once. The items go back into the
// trash after each iteration.
void BM_RestoreAll(benchmark::State &state)
{
    Measured measured(state);
    for (auto _ : state) {
        UnifiedTrashScreen *screen =
            measured.require(trashPage(TrashController::allFilter), "the trash did not open");
        if (!screen)
            break;
        const QList<TrashItem> items = screen->controller()->trashItems();
        if (!measured.expect(!items.isEmpty(), "the trash is empty"))
            break;
        state.counters["items"] = double(items.size());
        const QPointer<TrashController> trash = screen->controller();
        if (!measured.run([screen] { screen->restoreAllButton()->click(); },
                          [trash] { return trash && !trash->isLoading() && trash->trashItems().isEmpty(); }))
            break;
        trashAllAgain(items);
    }
}

// A switch between the light and the dark theme on the home screen; an even number of iterations
// leaves the theme as it was.
void BM_SwitchTheme(benchmark::State &state)
{
    Measured measured(state);
    auto *theme = registry().find<ThemeController>();
    for (auto _ : state) {
        showHome(kDashboardTab);
        const ThemeMode next = theme->isDarkMode() ? ThemeMode::Light : ThemeMode::Dark;
        if (!measured.run([theme, next] { theme->setThemeMode(next); }))
            break;
    }
    if (theme->isDarkMode()) {
        theme->setThemeMode(ThemeMode::Light);
        settleQuietly();
    }
}

// The window's close on the home screen while a backup on exit is due: the backup is written, and
// the exit dialog, answered with Esc, keeps the application open.
void BM_ExitFlow(benchmark::State &state)
{
    Measured measured(state);
    HomeController *home = g_home->controller();
    for (auto _ : state) {
        showHome(kDashboardTab);
        Ports::preferences().setInt(HomeController::lastExportTimeKey, 0);
        auto done = std::make_shared<bool>(false);
        QCoro::Task<> exiting;
        if (!measured.run([&] { exiting = flagWhenDone(home->requestExit(), done); },
                          [&] { return *done && !home->isExitDialogShowing(); }))
            break;
        const bool written = !QDir(g_folder).entryList({kBackupPattern}, QDir::Files).isEmpty();
        removeFiles(kBackupPattern);
        if (!measured.expect(!home->isExitChosen(), "the application quit") ||
            !measured.expect(written, "no backup was written on exit"))
            break;
    }
}

// "Delete Full Database" on the settings page, both boxes ticked, confirmed: every book is emptied.
// One iteration, the last action: what it removes does not come back.
void BM_DeleteFullDatabase(benchmark::State &state)
{
    Measured measured(state);
    for (auto _ : state) {
        showHome(kDashboardTab);
        navigator()->toNamed(QStringLiteral("/settings"));
        settleQuietly();
        auto *settings = measured.require(currentPage<SettingsScreen>(), "the settings did not open");
        SettingsTile *entry = settings ? settings->entry(QStringLiteral("Delete Full Database")) : nullptr;
        if (!measured.expect(entry != nullptr, "the settings have no Delete Full Database"))
            break;
        entry->click();
        settleQuietly();
        auto *dialog = g_app->window()->findChild<DeleteDatabaseDialog *>();
        if (!measured.expect(dialog != nullptr, "the deletion dialog did not open"))
            break;
        dialog->understandTick()->setChecked(true);
        dialog->backedUpTick()->setChecked(true);
        dialog->deleteButton()->setFocus();
        settleQuietly();
        if (!measured.run([dialog] { typeKey(dialog->deleteButton(), Qt::Key_Space, QStringLiteral(" ")); },
                          [] { return shop()->sales().isEmpty() && entries()->transactions().isEmpty(); }))
            break;
    }
}

// ---- registration ---------------------------------------------------------------------------------------

// Every action runs a few times only: the book is large, and each run undoes itself.
template <class Run> benchmark::internal::Benchmark *action(Run run, const char *name, int iterations = 3)
{
    return benchmark::RegisterBenchmark(name,
                                        [run, name](benchmark::State &state) {
                                            g_action = name;
                                            run(state);
                                        })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
}

void registerActions()
{
    action([](benchmark::State &s) { BM_OpenTab(s, kDashboardTab, kBookTab); }, "open/dashboard-tab");
    action([](benchmark::State &s) { BM_OpenTab(s, kLedgerTab, kDashboardTab); }, "open/ledger-tab");
    action([](benchmark::State &s) { BM_OpenTab(s, kBookTab, kDashboardTab); }, "open/book-tab");
    action(BM_OpenTrash, "open/trash");
    action(BM_OpenSettings, "open/settings");
    action([](benchmark::State &s) { BM_OpenRoute(s, "/all-sales"); }, "open/all-sales");
    action([](benchmark::State &s) { BM_OpenRoute(s, "/all-purchases"); }, "open/all-purchases");
    action([](benchmark::State &s) { BM_OpenRoute(s, "/all-returns"); }, "open/all-returns");
    action([](benchmark::State &s) { BM_OpenRoute(s, "/products"); }, "open/products");
    action([](benchmark::State &s) { BM_OpenRoute(s, "/parties"); }, "open/parties");
    action([](benchmark::State &s) { BM_OpenRoute(s, "/low-stock"); }, "open/low-stock");
    action([](benchmark::State &s) { BM_OpenRoute(s, "/add-sale"); }, "open/new-sale-form");
    action(BM_OpenEditSale, "open/edit-sale-form");
    action(BM_OpenPerson, "open/person");
    action([](benchmark::State &s) { BM_BackFrom(s, "/add-sale"); }, "back/from-new-sale-form");
    action([](benchmark::State &s) { BM_BackFrom(s, "/all-sales"); }, "back/from-all-sales");

    action([](benchmark::State &s) { BM_SearchKeystroke(s, bookSearch, Qt::Key_R, "r"); }, "search/book");
    action([](benchmark::State &s) { BM_SearchKeystroke(s, ledgerSearch, Qt::Key_1, "1"); }, "search/ledger");
    action(
        [](benchmark::State &s) {
            BM_SearchKeystroke(
                s, [] { return listSearch(QStringLiteral("/all-sales")); }, Qt::Key_1, "1");
        },
        "search/all-sales");
    action(
        [](benchmark::State &s) {
            BM_SearchKeystroke(
                s, [] { return listSearch(QStringLiteral("/all-purchases")); }, Qt::Key_1, "1");
        },
        "search/all-purchases");
    action(BM_SwitchPeriod, "dashboard/switch-period");

    action([](benchmark::State &s) { BM_PostDocument(s, DocumentKind::Sale); }, "sale/post");
    action([](benchmark::State &s) { BM_EditDocument(s, DocumentKind::Sale); }, "sale/edit");
    action([](benchmark::State &s) { BM_DeleteDocument(s, DocumentKind::Sale); }, "sale/delete");
    action([](benchmark::State &s) { BM_PostDocument(s, DocumentKind::Purchase); }, "purchase/post");
    action([](benchmark::State &s) { BM_EditDocument(s, DocumentKind::Purchase); }, "purchase/edit");
    action([](benchmark::State &s) { BM_DeleteDocument(s, DocumentKind::Purchase); }, "purchase/delete");
    action(BM_PostReturn, "return/post");
    action(BM_DeleteReturn, "return/delete");

    action(BM_AddEntry, "entry/add");
    action(BM_EditEntry, "entry/edit");
    action(BM_DeleteEntry, "entry/delete");
    action(BM_AddLedgerEntry, "ledger-entry/add");
    action(BM_EditLedgerEntry, "ledger-entry/edit");
    action(BM_DeleteLedgerEntry, "ledger-entry/delete");
    action(BM_Transfer, "wallet/transfer");

    action([](benchmark::State &s) { BM_RestoreFromTrash(s, "Income-Expense"); }, "trash/restore-entry");
    action([](benchmark::State &s) { BM_RestoreFromTrash(s, "Ledger"); }, "trash/restore-ledger-entry");
    action([](benchmark::State &s) { BM_RestoreFromTrash(s, "Sales"); }, "trash/restore-sale");
    action([](benchmark::State &s) { BM_RestoreFromTrash(s, "Purchases"); }, "trash/restore-purchase");
    action([](benchmark::State &s) { BM_RestoreFromTrash(s, "Persons"); }, "trash/restore-person");
    action([](benchmark::State &s) { BM_RestoreFromTrash(s, "Products"); }, "trash/restore-product");
    action([](benchmark::State &s) { BM_RestoreFromTrash(s, "Categories"); }, "trash/restore-category");
    action(BM_RestorePartyFromTrash, "trash/restore-party");

    action(BM_OpenInvoice, "invoice/open");
    action(BM_WriteInvoicePdf, "invoice/write-pdf");
    action(BM_Export, "backup/export");
    action(BM_Import, "backup/import");
    action(BM_SwitchTheme, "theme/switch", 4);
    action(BM_ExitFlow, "exit/with-backup");
    action(BM_RestoreAll, "trash/restore-all");
    // Last: what they remove is gone for good.
    action(BM_EmptyTrash, "trash/empty");
    action(BM_DeleteFullDatabase, "settings/delete-full-database", 1);
}

// The CPU and wall time of a fixed piece of work on this thread (sorting the same million numbers),
// taken before and after the actions: on a loaded machine, or one whose clock runs slower, it grows,
// and the CPU figures of the table are read against it.
struct Calibration
{
    double cpuMs = 0;
    double wallMs = 0;
};
Calibration calibrate()
{
    std::vector<quint32> numbers(1'000'000);
    QElapsedTimer wall;
    wall.start();
    const qint64 cpuBefore = StallWatch::threadCpuNs();
    quint32 next = 20261216;
    for (quint32 &n : numbers) {
        next = next * 1664525u + 1013904223u;
        n = next;
    }
    std::sort(numbers.begin(), numbers.end());
    benchmark::DoNotOptimize(numbers.data());
    return {double(StallWatch::threadCpuNs() - cpuBefore) / 1e6, double(wall.nsecsElapsed()) / 1e6};
}
Calibration g_calibrationBefore;
qint64 g_startPeakKb = 0; // the process's peak once the book is open and its pages are built

// The closing table: per action the median time and the worst stall and GUI CPU time of every
// iteration, the first included, the off-CPU time of the longest stretch with the voluntary context
// switches in it and the longest time any stretch could not run, with the machine's load and the
// calibration (the wall times count other programs' work on a busy machine; the CPU times do not).
void printWorst()
{
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    const Calibration after = calibrate();
    std::printf("\nworst of every iteration (load average %.2f %.2f %.2f)\n", load[0], load[1], load[2]);
    std::printf("calibration: a fixed sort took %.1f ms CPU (%.1f ms wall) before the actions, %.1f ms CPU "
                "(%.1f ms wall) after\n",
                g_calibrationBefore.cpuMs, g_calibrationBefore.wallMs, after.cpuMs, after.wallMs);
    std::printf("process peak after the start: %.0f MB\n", double(g_startPeakKb) / 1024.0);
    std::printf("%-36s %5s %12s %9s %11s %11s %9s %11s %9s %13s\n", "action", "runs", "median_ms", "stall_ms",
                "gui_cpu_ms", "off_cpu_ms", "vol_csw", "blocked_ms", "peak_MB", "total_cpu_ms");
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    for (auto &[name, worst] : g_worst) {
        std::printf("%-36s %5zu %12.1f %9lld %11.1f %11.1f %9ld %11.1f %9.0f %13.1f\n", name.c_str(),
                    worst.timesMs.size(), median(worst.timesMs), static_cast<long long>(worst.stallMs),
                    worst.cpuMs, worst.offCpuMs, worst.switches, worst.blockedMs, worst.peakRiseMb,
                    median(worst.totalCpuMs));
    }
}

// The book the benchmark works on: a copy of the given one, else a fresh large book.
bool prepareBook(const QString &folder)
{
    QString given = qEnvironmentVariable("TOLVEN_LARGE_BOOK");
    const QString documents = qEnvironmentVariable("TOLVEN_DOCUMENTS_DIR");
    if (given.isEmpty() && !documents.isEmpty())
        given = QDir(documents).filePath(QStringLiteral("income_expense.sqlite"));
    const QString book = QDir(folder).filePath(QStringLiteral("income_expense.sqlite"));
    qputenv("TOLVEN_DOCUMENTS_DIR", QFile::encodeName(folder));
    if (!given.isEmpty()) {
        if (!QFile::copy(given, book)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(given));
            return false;
        }
        return true;
    }
    std::fprintf(stderr, "writing the large book ...\n");
    LargeBookWriter(db()).write();
    db().connection().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return true;
}

// Whether the sale form can store `sale` unchanged: it refuses a line whose product holds less than
// the line even with what the sale took back in stock, as a product that went below zero since does
// (the large book's writer sells past the stock, which the form never would).
bool stockCovers(const Sale &sale, const QSet<qint64> &belowZero)
{
    const QList<SaleItem> lines = db().getSaleItems(sale.id);
    return std::none_of(lines.cbegin(), lines.cend(),
                        [&](const SaleItem &line) { return belowZero.contains(line.productId); });
}

// The documents the actions work on: a sale and a purchase with a party and something paid to
// edit, another sale without returns to return against, and the newest sale's invoice.
bool chooseDocuments()
{
    const QList<Sale> &sales = shop()->sales();
    TradeDocumentActions actions(shop());
    QSet<qint64> belowZero;
    for (const Product &product : shop()->products())
        if (product.currentStock < 0)
            belowZero.insert(product.id);
    for (const Purchase &purchase : shop()->purchases()) {
        if (purchase.supplierId && purchase.paidAmount >= 1 &&
            !actions.hasActiveReturns(DocumentKind::Purchase, purchase.id)) {
            g_editedPurchase = purchase.id;
            break;
        }
    }
    for (const Sale &sale : sales) {
        if (!sale.customerId || sale.paidAmount < 1 || actions.hasActiveReturns(DocumentKind::Sale, sale.id))
            continue;
        if (!g_editedSale && stockCovers(sale, belowZero))
            g_editedSale = sale.id;
        else if (!g_returnedSale)
            g_returnedSale = sale.id;
        if (g_editedSale && g_returnedSale)
            break;
    }
    if (!sales.isEmpty())
        g_invoiceSale = sales.first().id;
    return g_editedSale && g_editedPurchase && g_returnedSale && g_invoiceSale;
}

} // namespace

int main(int argc, char **argv)
{
    keepFreedMemoryForReuse(); // as the application's main() does
    // A real window where there is a display (scripts/bench gives it one under Xvfb): painting,
    // the window system's events and its backing store cost what they cost the user.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication qtApp(argc, argv);
    std::fprintf(stderr, "window system: %s\n", qPrintable(QGuiApplication::platformName()));
    benchmark::Initialize(&argc, argv);
    // The book's own console lines (one per linked entry) would drown the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.warning=false\n*.debug=false"));

    QTemporaryDir scratch;
    g_folder = QDir(scratch.path()).filePath(QStringLiteral("book"));
    QDir().mkpath(g_folder);
    if (!prepareBook(g_folder))
        return 1;
    Ports::secureStore().write(UnifiedImportExportController::userIdKey, QStringLiteral("bench-user"));
    g_calibrationBefore = calibrate();

    {
        Application app(false);
        g_app = &app;
        KeyAnsweredDialogs dialogs(Ports::dialogs());
        // The community invitation pops up on its own after a while; it is no user's action.
        Ports::preferences().setInt(SettingsController::communityLastShownKey, Ports::clock().nowMs());
        Ports::setDialogs(&dialogs);
        app.window()->resize(1100, 720);
        // The start-up, measured once: the first page, built before the window shows (its whole
        // time and CPU time), then the loads after it until the dashboard has settled.
        perf().send("enable");
        QElapsedTimer loading;
        loading.start();
        const qint64 cpuBefore = StallWatch::threadCpuNs();
        // As the application's main() starts: the long book reads wait until the first page is
        // shown, and run after it.
        FirstFrameLoads::hold();
        new FirstPageLoads(app.navigator(), app.window());
        app.start(QStringLiteral("/"));
        const qint64 firstPage = loading.elapsed();
        noteIteration("start/first-page", firstPage, double(StallWatch::threadCpuNs() - cpuBefore) / 1e6,
                      double(firstPage));
        g_home = dynamic_cast<HomeScreen *>(app.navigator()->currentPage());
        if (!g_home) {
            std::fprintf(stderr, "the home page did not open\n");
            return 1;
        }
        StallWatch watch;
        QElapsedTimer afterFirst;
        watch.start();
        afterFirst.start();
        const qint64 loaded = settle(
            afterFirst, [] { return true; }, kQuietMs);
        noteIteration("start/settled-dashboard", watch.stop(), watch.cpuMs(), double(loaded),
                      watch.offCpuMs(), watch.voluntarySwitchesInLongest(), watch.blockedMs());
        perf().send("disable");
        if (qEnvironmentVariableIsSet("TOLVEN_STALL_TRACE"))
            std::fprintf(stderr,
                         "start/settled-dashboard: busiest stretch %.1f ms of GUI CPU, ended at %.6f\n",
                         watch.cpuMs(), watch.busiestEndSecs());
        settleQuietly();
        std::fprintf(stderr, "the large book loaded in %.1f s\n", double(loading.elapsed()) / 1000.0);
        if (!chooseDocuments()) {
            std::fprintf(stderr, "the book lacks the documents the actions need\n");
            return 1;
        }
        // The pages a user has had open by then: every tab of the home page built, and the list of
        // all sales opened once, so that each action pays for what it keeps up to date.
        for (const int tab : {kLedgerTab, kBookTab, kDashboardTab})
            showHome(tab);
        navigator()->toNamed(QStringLiteral("/all-sales"));
        settleQuietly();
        showHome(kDashboardTab);
        g_startPeakKb = memoryKb("VmHWM:");

        registerActions();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        printWorst();
        Ports::setDialogs(nullptr);
        g_app = nullptr;
    }
    // As the application does when it quits: a list still being freed or a checkpoint still running
    // on a worker would meet the statics being destroyed after main returns.
    stopWorkerThreads();
    AppDatabase::resetForTesting();
    return 0;
}
