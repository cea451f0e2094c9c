#pragma once

#include "book/wallet_controller.h"
#include "core/controller.h"
#include "core/newest_first_list.h"
#include "db/records.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

class AppDatabase;

// One change a patch made to TransactionController::transactions().
using EntryStep = RowStep;

// Which entries the book's current view keeps: those inside its window of seconds (none for the
// total view; active ones only) and of the chosen wallet. A value, so that a worker may apply it
// to a list it was handed.
struct EntryViewFilter
{
    std::optional<std::pair<qint64, qint64>> window;
    std::optional<qint64> walletId;

    bool keeps(const Transaction &entry) const;
    // The positions in `entries` of the entries kept.
    QList<qsizetype> indexesIn(const QList<Transaction> &entries) const;
};

// The income and expense book: every active entry and category in memory, the summary view with
// its selected date and figures, the screen's two filters, and the entry writes with their
// wallet effects.
class BookListing;

class TransactionController : public Controller
{
    Q_OBJECT

public:
    // Fills `wallets` with the book's wallets and names entries' wallets from it.
    explicit TransactionController(WalletController &wallets, QObject *parent = nullptr);

    void onInit() override;

    const QList<Transaction> &transactions() const { return m_transactions.rows(); }
    const QList<Category> &categories() const { return m_categories; }
    bool isLoadingWallets() const { return m_isLoadingWallets; }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingCategories() const { return m_isLoadingCategories; }

    std::optional<qint64> selectedCategoryId() const { return m_selectedCategoryId; }
    void setSelectedCategoryId(std::optional<qint64> id);
    std::optional<qint64> selectedWalletId() const { return m_selectedWalletId; }
    void setSelectedWalletId(std::optional<qint64> id);

    const QString &summaryView() const { return m_summaryView; }
    const QDateTime &selectedDate() const { return m_selectedDate; }
    double todayIncome() const { return m_todayIncome; }
    double todayExpense() const { return m_todayExpense; }
    double monthIncome() const { return m_monthIncome; }
    double monthExpense() const { return m_monthExpense; }

    // Every active entry, newest first.
    void loadTransactions();
    // The newest entries of a long book (whole days, at least firstEntriesCount of them); the rest
    // follows after the next paint. Until then hasAllEntries() is false, and the figures over
    // every entry (today's, the month's) read the rest first when asked for.
    void loadFirstEntries();
    void loadRemainingEntries();
    bool hasAllEntries() const { return m_hasAllEntries; }
    // While transactionsChanged tells of every entry read on a worker thread: the listing of them
    // all (BookListing::ofEveryEntry), worked out on that thread, when the view keeps every entry
    // (no category, no wallet, the total view); a screen without a search takes it instead of going
    // over the whole book on the window's thread. Null otherwise, and once taken.
    std::shared_ptr<BookListing> takeListingOfEveryEntry();
    // Whether takeListingOfEveryEntry() will answer a listing: told before the list changes, so
    // that a screen that takes it need not keep the list it shows.
    bool hasListingOfEveryEntry() const;
    static constexpr qint64 firstEntriesCount = 100;
    void loadWallets();
    // loadTransactions() after a bulk rewrite, the entries read on a worker thread while the event
    // loop turns; the same list, figures and signals in the same order.
    QCoro::Task<> reloadEntries();
    void loadCategories();
    void calculateTodaySummary();
    void calculateMonthlySummary();
    void toggleSummaryView(const QString &view);
    void changeSelectedMonth(const QDateTime &date);
    void changeSelectedDay(const QDateTime &date);

    // The entries of the current view (and wallet filter), newest first, as a new list.
    QList<Transaction> getFilteredTransactionsByMonth() const;
    // The same entries as positions in transactions().
    QList<qsizetype> filteredIndexes() const;
    // What decides those entries.
    EntryViewFilter viewFilter() const;
    // Whether an entry is one of those entries (the view's window and the wallet filter).
    bool inView(const Transaction &entry) const;
    double totalWalletBalance() const;
    std::optional<QString> getWalletName(std::optional<qint64> walletId) const;
    std::optional<QString> getCategoryName(std::optional<qint64> categoryId) const;

    // The category screen reorders the list in place before it writes the new order.
    void moveCategory(int from, int to);

    // The category screen's operations; each reports its outcome as a notice. The list follows
    // through the change hub.
    bool categoryNameExists(const QString &name, std::optional<qint64> excludeId);
    // A new category (none given) or a rename of the given one.
    bool saveCategory(const std::optional<Category> &category, const QString &name);
    // newIndex counts positions before the dragged category is taken out, as a reorderable list
    // reports it.
    void reorderCategories(int oldIndex, int newIndex);
    bool deleteCategory(qint64 id);

    // Each answers whether it wrote; refusals and failures are reported as notices. The lists
    // follow through the change hub; an added or trashed entry is announced on BookEvents. An entry
    // is refused, as its form refuses it, with an amount below what shows as 0.01 or beyond the
    // books' bound, a date the book cannot show (InputLimits) or control characters in its title.
    bool addTransaction(const std::optional<QString> &title, double amount, bool isIncome,
                        const QDateTime &date, std::optional<qint64> categoryId,
                        std::optional<qint64> walletId);
    bool updateTransaction(qint64 id, const std::optional<QString> &title, double amount, bool isIncome,
                           const QDateTime &date, std::optional<qint64> categoryId,
                           std::optional<qint64> walletId);
    bool deleteTransaction(qint64 id);

    // The time the list of entries is ordered by.
    static qint64 entrySecs(const Transaction &entry) { return entry.date.secs(); }

    // Day and month windows, as local-time second ranges [first, last].
    static std::pair<qint64, qint64> dayWindow(const QDateTime &date);
    static std::pair<qint64, qint64> monthWindow(const QDateTime &date);

signals:
    // The whole list is about to be replaced by another, or changed in place by a reload (a load, not
    // a patch of a few entries): whoever reads it through positions may take a copy of it now, which
    // stays as it is (a reload's in place by copying it whole), or let go of what it reads at once,
    // where the listing of every entry comes next (hasListingOfEveryEntry()).
    void transactionsAboutToBeReplaced();
    void transactionsChanged();
    // A patch of a few entries: the steps it made, announced just before its transactionsChanged, so
    // that a list can follow them row by row instead of listing every entry again.
    void transactionsPatched(const QList<EntryStep> &steps);
    void categoriesChanged();
    void isLoadingChanged();
    void filtersChanged();
    void summaryViewChanged();
    void selectedDateChanged();
    void figuresChanged();

private:
    // The change hub named the entries a transaction wrote: those rows are read again and put where
    // a full load would list them (or taken out), and the figures follow, as loadTransactions does.
    void patchTransactions(const QSet<qint64> &ids);
    // Null once the wallets went (the registry deletes them apart from this controller).
    WalletController *walletController() const { return m_wallets.data(); }
    void setLoadingFlag(bool &flag, bool value);
    void readAllEntries();
    // loadRemainingEntries() with the entries read on a worker thread while the event loop turns
    // (after the first page, a large book would hold the window up); a read here meanwhile wins.
    QCoro::Task<> readRemainingEntriesApart();
    // Why every entry is read on a worker: a reload (loading all along), or the rest of a long book
    // after its first screen.
    enum class ReadApart
    {
        Reload,
        Remaining
    };
    // Reads every entry on a worker and takes the read, reading again until a read finds the list as
    // it left it.
    QCoro::Task<> takeEveryEntryApart(ReadApart why);
    void takeAllEntries(NewestFirstList<Transaction> entries);
    // Takes every entry read on a worker (what changed in the list, or the whole list) and announces
    // them with their listing; false, taking nothing, when the list changed after the read compared it.
    bool patchAllEntries(ListReading<Transaction> entries, std::shared_ptr<BookListing> listing);
    // transactionsChanged after takeAllEntries(), with the listing of the entries taken to take
    // meanwhile.
    void announceAllEntries(std::shared_ptr<BookListing> listing);
    // Puts `entries` in place of the list, told first by transactionsAboutToBeReplaced.
    void replaceEntries(NewestFirstList<Transaction> entries);
    bool figuresReadTheRest(const QString &view);
    static void reportFailure(const char *operation, const std::exception &e);
    // The current view's window of seconds; none for the total view.
    std::optional<std::pair<qint64, qint64>> viewWindow() const;

    AppDatabase &m_database;
    QPointer<WalletController> m_wallets;
    NewestFirstList<Transaction> m_transactions{entrySecs};
    QList<Category> m_categories;
    bool m_isLoadingWallets = false;
    bool m_isLoading = false;
    bool m_hasAllEntries = true;
    bool m_readingRemaining = false;
    bool m_readingApart = false;
    std::shared_ptr<BookListing> m_listingOfEveryEntry;
    bool m_isLoadingCategories = false;
    std::optional<qint64> m_selectedCategoryId;
    std::optional<qint64> m_selectedWalletId;
    QString m_summaryView = QStringLiteral("total");
    QDateTime m_selectedDate;
    double m_todayIncome = 0.0;
    double m_todayExpense = 0.0;
    double m_monthIncome = 0.0;
    double m_monthExpense = 0.0;
};
