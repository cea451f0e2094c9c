#include "book/transaction_controller.h"

#include "book/book_events.h"
#include "book/book_listing.h"
#include "book/book_writer.h"
#include "book/wallet_controller.h"
#include "core/app_snack_bar.h"
#include "core/first_frame_loads.h"
#include "core/guarded_call.h"
#include "core/input_limits.h"
#include "core/ports.h"
#include "core/worker_thread.h"
#include "db/app_database.h"
#include "db/read_apart.h"
#include "db/row_status.h"
#include "db/wallet_effects.h"

#include <QPointer>
#include <algorithm>
#include <exception>
#include <ranges>
#include <utility>
#include <vector>

namespace {

const QString kEntriesTable = QStringLiteral("transactions");

// The order of the full list: newest date first, and among entries of one date the higher id first,
// as the date index hands them out.
bool listedBefore(const Transaction &a, const Transaction &b)
{
    return std::pair(a.date.secs(), a.id) > std::pair(b.date.secs(), b.id);
}

// The list is newest first: the window's entries stand together, found by halving it.
std::pair<double, double> sumWindow(const QList<Transaction> &entries, std::pair<qint64, qint64> window)
{
    double income = 0.0;
    double expense = 0.0;
    const auto from = std::partition_point(entries.cbegin(), entries.cend(), [&](const Transaction &t) {
        return t.date.secs() > window.second;
    });
    const auto to = std::partition_point(from, entries.cend(),
                                         [&](const Transaction &t) { return t.date.secs() >= window.first; });
    for (const Transaction &t : std::ranges::subrange(from, to)) {
        if (t.status != kStatusActive)
            continue;
        if (t.isIncome)
            income += t.amount;
        else
            expense += t.amount;
    }
    return {income, expense};
}

// Every active entry as what changed in the list held, and the listing of them all, made on a worker
// thread: after a bulk change a second list of every entry beside the first would double its memory.
struct EveryEntryRead
{
    ListReading<Transaction> entries;
    std::shared_ptr<BookListing> listing;
};

// The list as it stood when the read began, which the read compares with. The controller lets go of
// it before the patch applies: a list still shared then would be copied whole to be patched.
struct HeldEntries
{
    QList<Transaction> rows;
    quint64 version;
};

// Every active entry, read on a worker thread; nothing when the read failed: the caller reads again on
// its own thread, where the failure is reported.
QCoro::Task<std::optional<EveryEntryRead>> allEntriesApart(AppDatabase &db, std::shared_ptr<HeldEntries> held)
{
    try {
        QCoro::Task<EveryEntryRead> reading = readApart(db, [held](AppDatabase &book) {
            std::shared_ptr<BookListing> listing;
            ListReading<Transaction> entries = ListReading<Transaction>::of(
                held->rows, TransactionController::entrySecs, held->version,
                [&] {
                    QList<Transaction> all = book.getAllTransactions();
                    listing = std::make_shared<BookListing>(BookListing::ofEveryEntry(all));
                    return all;
                },
                [&](const auto &take) {
                    BookListing::OfEveryEntry every(held->rows.size());
                    book.readAllTransactions([&](Transaction &&row) {
                        every.add(row);
                        take(std::move(row));
                    });
                    listing = std::make_shared<BookListing>(every.finish());
                });
            return EveryEntryRead{std::move(entries), std::move(listing)};
        });
        co_return co_await reading;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// An entry's amount shows as at least 0.01 and is within what the book stores, and its date is one
// the book can show; a refused one is told to the user.
bool entryAccepted(double amount, const QDateTime &date)
{
    if (!InputLimits::showsAsPositive(amount)) {
        AppSnackBar::error(QStringLiteral("Please enter a valid amount"));
        return false;
    }
    if (!InputLimits::acceptsNumber(amount)) {
        AppSnackBar::error(InputLimits::numberTooLargeText(QStringLiteral("Amount")));
        return false;
    }
    if (!InputLimits::acceptsDate(date)) {
        AppSnackBar::error(QStringLiteral("Enter a valid date"));
        return false;
    }
    return true;
}

} // namespace

TransactionController::TransactionController(WalletController &wallets, QObject *parent)
    : Controller(parent), m_database(AppDatabase::instance()), m_wallets(&wallets),
      m_selectedDate(Ports::clock().now())
{
}

void TransactionController::onInit()
{
    // The wallet list belongs to WalletController, which follows the wallets itself.
    connect(&m_database.changes(), &BookChanges::changed, this,
            [this](BookParts parts, const ChangedRows &rows) {
                if (parts.testFlag(BookPart::Entries)) {
                    // A posting elsewhere writes an entry or two; the book holds every entry, so patching
                    // those beats reading them all again. A book still showing its first entries only
                    // reads them all, as before.
                    if (m_hasAllEntries && rows.known(kEntriesTable))
                        patchTransactions(rows.rowsOf(kEntriesTable));
                    else
                        loadTransactions();
                }
                if (parts.testFlag(BookPart::Categories))
                    loadCategories();
            });
    loadFirstEntries();
    loadCategories();
    loadWallets();
}

void TransactionController::loadFirstEntries()
{
    // A long book shows its newest entries first: whole local days, enough for a first screen.
    // The rest is read once they are on screen, or at start-up once the window is.
    setLoadingFlag(m_isLoading, true);
    try {
        if (const auto last = m_database.getActiveTransactionDateAt(firstEntriesCount - 1)) {
            const Timestamp dayStart = Timestamp::fromSecs(dayWindow(last->toDateTime()).first);
            replaceEntries({entrySecs, m_database.getActiveTransactionsSince(dayStart)});
            m_hasAllEntries = !m_database.hasActiveTransactionsBefore(dayStart);
        } else {
            replaceEntries({entrySecs, m_database.getAllTransactions()});
            m_hasAllEntries = true;
        }
    } catch (const std::exception &e) {
        AppSnackBar::failedTo("load transactions", e);
    }
    setLoadingFlag(m_isLoading, false);
    emit transactionsChanged();
    if (!m_hasAllEntries)
        FirstFrameLoads::runAfterPaint(this, [this] { QCoro::Task<> reading = readRemainingEntriesApart(); });
}

QCoro::Task<> TransactionController::readRemainingEntriesApart()
{
    if (m_hasAllEntries || m_readingRemaining || m_readingApart)
        co_return;
    QCoro::Task<> reading = takeEveryEntryApart(ReadApart::Remaining);
    co_await reading;
}

QCoro::Task<> TransactionController::takeEveryEntryApart(ReadApart why)
{
    const bool remaining = why == ReadApart::Remaining;
    const QPointer<TransactionController> alive(this);
    // An entry written while the read ran is not in its patch: the list is read again, on the
    // worker (here a long book's read would hold the window), before the read is done, its flag on
    // all along. The list stays as its own changes left it meanwhile.
    bool again = false;
    do {
        again = false;
        auto held =
            std::make_shared<HeldEntries>(HeldEntries{m_transactions.rows(), m_transactions.version()});
        QCoro::Task<> reading = GuardedCall::run(
            this,
            [&again, remaining](TransactionController *self, bool on) {
                if (remaining)
                    self->m_readingApart = on;
                else if (on || !again)
                    self->setLoadingFlag(self->m_isLoading, on);
            },
            [this, held] { return allEntriesApart(m_database, held); },
            [this, held, &again, remaining](std::optional<EveryEntryRead> read) {
                dropList(std::exchange(held->rows, {}));
                if (remaining) {
                    m_readingApart = false;
                    // A search or the figures may have read every entry here meanwhile; that list
                    // is followed since.
                    if (m_hasAllEntries)
                        return;
                }
                if (!read) {
                    if (remaining)
                        loadRemainingEntries();
                    else
                        loadTransactions();
                    return;
                }
                again = !patchAllEntries(std::move(read->entries), std::move(read->listing));
            },
            // The read answers nothing for a failure, which the load on this thread tells.
            [](const std::exception &) {});
        co_await reading;
    } while (again && alive);
}

void TransactionController::loadRemainingEntries()
{
    // Not again from inside: a read that failed leaves the first screen, and what it notifies must
    // not start the read once more.
    if (m_hasAllEntries || m_readingRemaining)
        return;
    // The list stays on screen while the rest is read (a search being typed keeps its field).
    m_readingRemaining = true;
    readAllEntries();
    m_readingRemaining = false;
    emit transactionsChanged();
}

bool TransactionController::figuresReadTheRest(const QString &view)
{
    // Figures are sums over every entry: the first screen alone would understate them. The reload
    // works out the figures of the view shown.
    if (m_hasAllEntries || m_readingRemaining)
        return false;
    loadRemainingEntries();
    return m_hasAllEntries && m_summaryView == view;
}

void TransactionController::setLoadingFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    emit isLoadingChanged();
}

void TransactionController::setSelectedCategoryId(std::optional<qint64> id)
{
    if (m_selectedCategoryId == id)
        return;
    m_selectedCategoryId = id;
    emit filtersChanged();
}

void TransactionController::setSelectedWalletId(std::optional<qint64> id)
{
    if (m_selectedWalletId == id)
        return;
    m_selectedWalletId = id;
    emit filtersChanged();
}

void TransactionController::loadTransactions()
{
    setLoadingFlag(m_isLoading, true);
    readAllEntries();
    setLoadingFlag(m_isLoading, false);
    emit transactionsChanged();
}

void TransactionController::readAllEntries()
{
    try {
        takeAllEntries({entrySecs, m_database.getAllTransactions()});
    } catch (const std::exception &e) {
        AppSnackBar::failedTo("load transactions", e);
    }
}

void TransactionController::replaceEntries(NewestFirstList<Transaction> entries)
{
    emit transactionsAboutToBeReplaced();
    dropList(std::exchange(m_transactions, std::move(entries)).replace({}));
}

void TransactionController::takeAllEntries(NewestFirstList<Transaction> entries)
{
    replaceEntries(std::move(entries));
    m_hasAllEntries = true;
    if (m_summaryView == QLatin1String("month"))
        calculateMonthlySummary();
    else if (m_summaryView == QLatin1String("today"))
        calculateTodaySummary();
}

void TransactionController::announceAllEntries(std::shared_ptr<BookListing> listing)
{
    m_listingOfEveryEntry = std::move(listing);
    emit transactionsChanged();
    m_listingOfEveryEntry.reset();
}

bool TransactionController::hasListingOfEveryEntry() const
{
    return m_listingOfEveryEntry && !viewWindow() && !m_selectedCategoryId && !m_selectedWalletId;
}

std::shared_ptr<BookListing> TransactionController::takeListingOfEveryEntry()
{
    std::shared_ptr<BookListing> listing = std::exchange(m_listingOfEveryEntry, nullptr);
    if (!listing || viewWindow() || m_selectedCategoryId || m_selectedWalletId)
        return nullptr;
    listing->bindTo(*this);
    return listing;
}

bool TransactionController::patchAllEntries(ListReading<Transaction> entries,
                                            std::shared_ptr<BookListing> listing)
{
    // Told with the listing of the entries as they will stand at hand: a screen that takes it need
    // not keep the list it shows, which the patch would then copy whole.
    if (entries.changes.base != m_transactions.version())
        return false;
    m_listingOfEveryEntry = listing;
    emit transactionsAboutToBeReplaced();
    [[maybe_unused]] const bool taken = m_transactions.take(std::move(entries));
    Q_ASSERT(taken);
    m_hasAllEntries = true;
    if (m_summaryView == QLatin1String("month"))
        calculateMonthlySummary();
    else if (m_summaryView == QLatin1String("today"))
        calculateTodaySummary();
    setLoadingFlag(m_isLoading, false);
    announceAllEntries(std::move(listing));
    return true;
}

QCoro::Task<> TransactionController::reloadEntries()
{
    QCoro::Task<> reading = takeEveryEntryApart(ReadApart::Reload);
    co_await reading;
}

void TransactionController::patchTransactions(const QSet<qint64> &ids)
{
    // A patch is over before anything draws: it shows no loading state (the screens would build
    // their filters and strips again for it). Every named row is read before the list changes, so
    // a failed read leaves it whole for the full load that follows.
    std::vector<std::pair<qint64, std::optional<Transaction>>> rows;
    try {
        rows.reserve(std::size_t(ids.size()));
        for (const qint64 id : ids)
            rows.emplace_back(id, m_database.getTransactionById(id));
    } catch (const std::exception &) {
        loadTransactions();
        return;
    }
    // Each step names a place in the list as it stands when the step is taken, while the screens read
    // an inserted or replaced row from the list as it ends: so rows that keep their place are written
    // over first, the removals follow, and the insertions come last, in the order of their final
    // places, which no later step moves. (Rows of one commit come in the hash order of their ids.)
    QList<EntryStep> steps;
    QList<qint64> replaced;
    QList<Transaction> inserted;
    for (const auto &[id, row] : rows) {
        const std::optional<qsizetype> old = m_transactions.indexOf(id);
        const bool listed = row && row->status == kStatusActive;
        // An edit that keeps its place (same date) is written over the old row.
        if (old && listed && m_transactions.fitsAt(*old, *row)) {
            m_transactions.replaceAt(*old, *row);
            replaced.append(id);
            continue;
        }
        if (old) {
            m_transactions.removeAt(*old);
            steps.append({EntryStep::Kind::Removed, *old});
        }
        if (listed)
            inserted.append(*row);
    }
    // Ordered through pointers: the rows stay where they are, and GCC 12 does not mistake a
    // moved-from title of a sorted row for an uninitialised one.
    std::vector<const Transaction *> order;
    order.reserve(size_t(inserted.size()));
    for (const Transaction &row : std::as_const(inserted))
        order.push_back(&row);
    std::sort(order.begin(), order.end(),
              [](const Transaction *a, const Transaction *b) { return listedBefore(*a, *b); });
    for (const Transaction *row : order)
        m_transactions.insert(*row);
    // Sorted, so an insertion's place is final when it is taken: later ones stand behind it.
    for (const Transaction *row : order)
        steps.append({EntryStep::Kind::Inserted, *m_transactions.indexOf(row->id)});
    for (const qint64 id : std::as_const(replaced))
        steps.append({EntryStep::Kind::Replaced, *m_transactions.indexOf(id)});
    if (m_summaryView == QLatin1String("month"))
        calculateMonthlySummary();
    else if (m_summaryView == QLatin1String("today"))
        calculateTodaySummary();
    emit transactionsPatched(steps);
    emit transactionsChanged();
}

void TransactionController::loadWallets()
{
    setLoadingFlag(m_isLoadingWallets, true);
    try {
        auto wallets = m_database.getAllWallets();
        if (auto *walletsController = walletController())
            walletsController->setWallets(std::move(wallets));
    } catch (const std::exception &e) {
        AppSnackBar::failedTo("load wallets", e);
    }
    setLoadingFlag(m_isLoadingWallets, false);
}

void TransactionController::loadCategories()
{
    setLoadingFlag(m_isLoadingCategories, true);
    try {
        m_categories = m_database.getAllCategories();
    } catch (const std::exception &e) {
        AppSnackBar::failedTo("load categories", e);
    }
    setLoadingFlag(m_isLoadingCategories, false);
    emit categoriesChanged();
}

std::pair<qint64, qint64> TransactionController::dayWindow(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    return {QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch(),
            QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch()};
}

std::pair<qint64, qint64> TransactionController::monthWindow(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    const QDate first(day.year(), day.month(), 1);
    return {QDateTime(first, QTime(0, 0, 0)).toSecsSinceEpoch(),
            QDateTime(first.addMonths(1), QTime(0, 0, 0)).toSecsSinceEpoch() - 1};
}

void TransactionController::calculateTodaySummary()
{
    if (figuresReadTheRest(QStringLiteral("today")))
        return;
    std::tie(m_todayIncome, m_todayExpense) = sumWindow(m_transactions.rows(), dayWindow(m_selectedDate));
    emit figuresChanged();
}

void TransactionController::calculateMonthlySummary()
{
    if (figuresReadTheRest(QStringLiteral("month")))
        return;
    std::tie(m_monthIncome, m_monthExpense) = sumWindow(m_transactions.rows(), monthWindow(m_selectedDate));
    emit figuresChanged();
}

void TransactionController::toggleSummaryView(const QString &view)
{
    m_summaryView = view;
    // Recomputed before the screen draws again, so the switch and its figures change together.
    if (view == QLatin1String("month"))
        calculateMonthlySummary();
    else if (view == QLatin1String("today"))
        calculateTodaySummary();
    emit summaryViewChanged();
}

void TransactionController::changeSelectedMonth(const QDateTime &date)
{
    m_selectedDate = date;
    emit selectedDateChanged();
    calculateMonthlySummary();
}

void TransactionController::changeSelectedDay(const QDateTime &date)
{
    m_selectedDate = date;
    emit selectedDateChanged();
    calculateTodaySummary();
}

std::optional<std::pair<qint64, qint64>> TransactionController::viewWindow() const
{
    if (m_summaryView == QLatin1String("month"))
        return monthWindow(m_selectedDate);
    if (m_summaryView == QLatin1String("today"))
        return dayWindow(m_selectedDate);
    return std::nullopt;
}

bool EntryViewFilter::keeps(const Transaction &entry) const
{
    if (window) {
        const qint64 secs = entry.date.secs();
        if (secs < window->first || secs > window->second || entry.status != kStatusActive)
            return false;
    }
    return !walletId || entry.walletId == walletId;
}

QList<qsizetype> EntryViewFilter::indexesIn(const QList<Transaction> &entries) const
{
    QList<qsizetype> result;
    result.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (keeps(entries.at(i)))
            result.append(i);
    return result;
}

EntryViewFilter TransactionController::viewFilter() const
{
    return {viewWindow(), m_selectedWalletId};
}

bool TransactionController::inView(const Transaction &entry) const
{
    return viewFilter().keeps(entry);
}

QList<qsizetype> TransactionController::filteredIndexes() const
{
    return viewFilter().indexesIn(m_transactions.rows());
}

QList<Transaction> TransactionController::getFilteredTransactionsByMonth() const
{
    QList<Transaction> result;
    const QList<qsizetype> indexes = filteredIndexes();
    result.reserve(indexes.size());
    for (qsizetype i : indexes)
        result.append(m_transactions.rows().at(i));
    return result;
}

double TransactionController::totalWalletBalance() const
{
    double total = 0.0;
    if (const auto *wallets = walletController())
        for (const Wallet &w : wallets->wallets())
            total += w.balance;
    return total;
}

std::optional<QString> TransactionController::getWalletName(std::optional<qint64> walletId) const
{
    if (!walletId)
        return std::nullopt;
    if (const auto *wallets = walletController())
        for (const Wallet &w : wallets->wallets())
            if (w.id == *walletId)
                return w.name;
    return std::nullopt;
}

std::optional<QString> TransactionController::getCategoryName(std::optional<qint64> categoryId) const
{
    if (!categoryId)
        return std::nullopt;
    for (const Category &c : m_categories)
        if (c.id == *categoryId)
            return c.name;
    return std::nullopt;
}

void TransactionController::moveCategory(int from, int to)
{
    if (from < 0 || from >= m_categories.size() || to < 0 || to >= m_categories.size() || from == to)
        return;
    m_categories.move(from, to);
    emit categoriesChanged();
}

void TransactionController::reportFailure(const char *operation, const std::exception &e)
{
    // A refusal carries the text the user sees; anything else is a failure of the operation.
    if (dynamic_cast<const BookError *>(&e) || dynamic_cast<const WalletRefused *>(&e))
        AppSnackBar::error(QString::fromUtf8(e.what()));
    else
        AppSnackBar::failedTo(operation, e);
}

bool TransactionController::addTransaction(const std::optional<QString> &title, double amount, bool isIncome,
                                           const QDateTime &date, std::optional<qint64> categoryId,
                                           std::optional<qint64> walletId)
{
    if (!entryAccepted(amount, date))
        return false;
    try {
        BookWriter::addEntry({title, amount, isIncome, Timestamp::fromDateTime(date), categoryId, walletId});
    } catch (const std::exception &e) {
        reportFailure(isIncome ? "add income" : "add expense", e);
        return false;
    }
    emit BookEvents::instance().entryCommitted();
    AppSnackBar::success(isIncome ? QStringLiteral("Income added") : QStringLiteral("Expense added"));
    return true;
}

bool TransactionController::updateTransaction(qint64 id, const std::optional<QString> &title, double amount,
                                              bool isIncome, const QDateTime &date,
                                              std::optional<qint64> categoryId,
                                              std::optional<qint64> walletId)
{
    if (!entryAccepted(amount, date))
        return false;
    BookWriter::Outcome outcome = BookWriter::Outcome::Missing;
    try {
        outcome = BookWriter::updateEntry(
            id, {title, amount, isIncome, Timestamp::fromDateTime(date), categoryId, walletId});
    } catch (const std::exception &e) {
        reportFailure("update transaction", e);
        return false;
    }
    if (outcome != BookWriter::Outcome::Written) {
        // Gone or in the trash since its form opened: the form stays, and says why.
        AppSnackBar::error(QStringLiteral("Transaction not found"));
        return false;
    }
    AppSnackBar::success(QStringLiteral("Updated successfully"));
    return true;
}

bool TransactionController::deleteTransaction(qint64 id)
{
    BookWriter::Outcome outcome = BookWriter::Outcome::Missing;
    try {
        outcome = BookWriter::deleteEntry(id);
    } catch (const std::exception &e) {
        reportFailure("delete transaction", e);
        return false;
    }
    if (outcome == BookWriter::Outcome::NotActive) {
        // Already in the trash: nothing to undo a second time; the list may just be stale.
        loadTransactions();
        return false;
    }
    if (outcome == BookWriter::Outcome::Missing) {
        // Nothing was written, so nothing announces a change: the list may just be stale.
        loadTransactions();
        loadWallets();
    }
    emit BookEvents::instance().entryCommitted();
    AppSnackBar::success(QStringLiteral("Moved to trash"));
    return outcome == BookWriter::Outcome::Written;
}

bool TransactionController::categoryNameExists(const QString &name, std::optional<qint64> excludeId)
{
    return m_database.categoryNameExists(name, excludeId);
}

bool TransactionController::saveCategory(const std::optional<Category> &category, const QString &name)
{
    try {
        if (!category) {
            BookWriter::addCategory(name);
            AppSnackBar::success(QStringLiteral("Category added"));
        } else {
            BookWriter::updateCategory(*category, name);
            AppSnackBar::success(QStringLiteral("Category updated"));
        }
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Error: "), e);
        return false;
    }
    return true;
}

void TransactionController::reorderCategories(int oldIndex, int newIndex)
{
    if (oldIndex < newIndex)
        --newIndex;
    moveCategory(oldIndex, newIndex);
    try {
        BookWriter::reorderCategories(m_categories);
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Error reordering: "), e);
        loadCategories();
    }
}

bool TransactionController::deleteCategory(qint64 id)
{
    try {
        BookWriter::deleteCategory(id);
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Error: "), e);
        return false;
    }
    AppSnackBar::success(QStringLiteral("Category moved to trash"));
    return true;
}
