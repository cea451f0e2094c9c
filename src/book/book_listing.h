#pragma once

#include "book/transaction_controller.h"
#include "db/records.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// What the book screen lists: the entries of the current view after the category filter and the
// search, in their display order, with each entry's local day and the income and expense totals
// of every day, all worked out in one pass so that the list's headers only look them up.
//
// It reads the controller's list of entries (no copy) through positions into it, so a long book is
// filtered without copying its records, and a patch of a few entries is followed (follow()) without
// going over the whole book again. A listing holds while the controller's list stays as it was
// built or followed, or, once it keeps the list it was built from (keepEntries()), until it is
// replaced; one whose controller is gone lists nothing.
//
// A long book's listing is worked out on a worker (compute()) from a Request, which holds what the
// build reads, and bound to the controller once it is back.
class BookListing
{
public:
    // What a build reads: the entries (a shared copy of the controller's list), the view's filter,
    // the category filter and the search.
    struct Request
    {
        QList<Transaction> entries;
        EntryViewFilter view;
        std::optional<qint64> categoryId;
        QString query;
    };
    // From this many entries on, the book screen works its listing out on a worker.
    static constexpr qsizetype buildApartFrom = 4096;
    struct DayTotals
    {
        double income = 0.0;
        double expense = 0.0;
    };

    // What follow() tells as it changes the listing: each is called just before (`about`) and just
    // after (`done`) the listed entry at `at` is taken out or put in, and `replaced` after an entry
    // kept its place.
    struct Observer
    {
        std::function<void(qsizetype at)> aboutToRemove;
        std::function<void(qsizetype at)> removed;
        std::function<void(qsizetype at)> aboutToInsert;
        std::function<void(qsizetype at)> inserted;
        std::function<void(qsizetype at)> replaced;
    };

    // `query` is the search text already in lower case, not trimmed.
    static BookListing build(const TransactionController &controller, const QString &query);
    // What build() lists without a query, a category, a wallet or a period: every one of `entries`.
    // It reads only `entries`, so a worker that read them works it out; it lists nothing until
    // bound to the controller that took them, unchanged.
    static BookListing ofEveryEntry(const QList<Transaction> &entries);
    void bindTo(const TransactionController &controller) { m_controller = &controller; }
    // ofEveryEntry() of entries handed over one at a time, in the list's order: a reload that compares
    // each entry it reads with the list held lists them as they pass, without a list of them.
    class OfEveryEntry;
    static Request requestOf(const TransactionController &controller, const QString &query);
    // The listing of `request`, on any thread; it lists nothing until bound to the controller whose
    // list the request holds, on the controller's thread.
    static BookListing compute(const Request &request);

    // Holds on to the controller's list as it is now, which the listing goes on reading when the
    // controller replaces it; follow() no longer applies then. Until the listing goes, the old list
    // stays in memory: releaseKept() hands it over to be dropped where that costs nothing.
    void keepEntries();
    QList<Transaction> releaseKept() { return std::exchange(m_kept, {}); }

    // Follows the steps of a patch of the controller's entries (TransactionController::
    // transactionsPatched) as if the listing were built again with the same query: the same entries
    // in the same order with the same days and sums.
    void follow(const QList<EntryStep> &steps, const Observer &observer);

    qsizetype size() const { return m_controller ? m_groups[0].size() + m_groups[1].size() : 0; }
    bool isEmpty() const { return size() == 0; }
    const Transaction &entry(qsizetype i) const
    {
        return (m_keeps ? m_kept : m_controller->transactions()).at(listed(i).source);
    }
    // The local calendar day of entry(i).
    QDate day(qsizetype i) const { return listed(i).day; }
    DayTotals dayTotals(const QDate &day) const { return m_days.day(day.toJulianDay()); }
    // Sums over the listed entries (the total view's figures follow the filters and the search).
    double income() const { return m_days.total().income; }
    double expense() const { return m_days.total().expense; }

    // The amount as the search sees it: the shortest decimal text that reads back as the same
    // number, with at least one digit after the point (1500 as "1500.0").
    static QString amountSearchText(double amount);

private:
    struct Money
    {
        double amount = 0.0;
        bool income = false;
    };
    static Money moneyOf(const Transaction &entry) { return {entry.amount, entry.isIncome}; }
    // A listed entry: its place in the controller's list, its local day and its money (the sums
    // read these rather than the entries, which lie far apart in a long book).
    struct Listed
    {
        qsizetype source = 0;
        QDate day;
        Money money;
    };

    // The listed entries of one search group, in the controller's order (their places rise), held
    // in blocks of a few hundred. An entry goes in or out by moving the rest of its block alone, and
    // when the controller's list takes in or lets go of a row, the places after it move by one
    // through each later block's offset: a long book's listing follows a change without moving or
    // renumbering every entry.
    class Group
    {
    public:
        qsizetype size() const { return m_size; }
        Listed at(qsizetype i) const;
        // The first position whose entry stands at `source` in the controller's list or after it.
        qsizetype lowerBound(qsizetype source) const;
        // Adds an entry after every other one (a build).
        void append(const Listed &entry);
        void insert(qsizetype i, Listed entry);
        void erase(qsizetype i);
        void setMoney(qsizetype i, Money money);
        // The entries at `source` and after it in the controller's list move by `by` places.
        void shiftFrom(qsizetype source, qsizetype by);
        // Calls `visit(entry)` for the entries at positions [from, to), in order.
        template <class Visit> void visit(qsizetype from, qsizetype to, Visit visit) const;

    private:
        struct Block
        {
            // Each entry's place less `offset`.
            std::vector<Listed> entries;
            qsizetype offset = 0;
        };
        // The block holding position i (the last one for the position after the end).
        std::size_t blockOf(qsizetype i) const;
        // The first block whose last entry stands at `source` or after it.
        std::size_t firstBlockReaching(qsizetype source) const;
        void moveStarts(std::size_t after, qsizetype by);

        std::vector<Block> m_blocks;
        // The position of each block's first entry.
        std::vector<qsizetype> m_starts;
        qsizetype m_size = 0;
    };

    // The totals of each listed day, by Julian day, and their sums over a fixed tree of days: a
    // node adds up the nodes below it (sixteen days, or nodes, to one) in the order of their days.
    // The sums depend only on the days' totals, never on the order in which the listing came to
    // hold them, so a followed listing's figures are those of a fresh build to the last bit, and a
    // change of one day adds up again only the nodes above it.
    class DaySums
    {
    public:
        DayTotals day(qint64 julianDay) const;
        // A day without listed entries is none.
        void set(qint64 julianDay, const std::optional<DayTotals> &totals);
        // Every day at once, from none.
        void build(std::map<qint64, DayTotals> days);
        DayTotals total() const { return m_total; }

    private:
        static constexpr int levelBits = 4;
        static constexpr int levels = 15;
        using Level = std::map<qint64, DayTotals>;
        // The nodes of `level` under the node `key` of the level above.
        static std::optional<DayTotals> addUp(const Level &level, qint64 key);
        // The nodes of the top level, which no node adds up.
        DayTotals addUpTop() const;

        // Level 0 holds the days; a node of level l + 1 has the key of its nodes of level l shifted
        // right by levelBits.
        std::array<Level, levels> m_levels;
        DayTotals m_total;
    };

    // Where the search puts an entry: 0 for a title that starts with the query, 1 for one that
    // holds it (or an amount that does), none when the entry is not listed at all.
    // Only the category filter and the search decide it here; the view's window is the controller's.
    std::optional<int> groupOf(const Transaction &entry) const;
    Listed listed(qsizetype i) const
    {
        const qsizetype first = m_groups[0].size();
        return i < first ? m_groups[0].at(i) : m_groups[1].at(i - first);
    }
    // Where the entry at `source` in the controller's list is listed: its group and its position
    // in it, or none.
    std::optional<std::pair<int, qsizetype>> listedAt(qsizetype source) const;
    // The listing's position of the entry at `at` in `group`.
    qsizetype positionOf(int group, qsizetype at) const { return group == 0 ? at : m_groups[0].size() + at; }
    // Each answers the day of the entry it put in or took out.
    QDate insertListed(qsizetype source, int group, const Observer &observer);
    QDate removeListed(int group, qsizetype at, const Observer &observer);
    // The days and the totals of the listed entries, from none.
    void sumUp();
    // The totals of one day: in each group the day's entries added up in their order, then the
    // first group's totals and the second's; none without a listed entry that day.
    std::optional<DayTotals> totalsOf(const QDate &day) const;

    QPointer<const TransactionController> m_controller;
    // The list the positions point into, once the controller's is no longer it.
    QList<Transaction> m_kept;
    bool m_keeps = false;
    std::optional<qint64> m_categoryId;
    QString m_query;
    bool m_mayMatchAmount = false;
    // The entries of the first group are listed first (without a query every entry is in it).
    std::array<Group, 2> m_groups;
    DaySums m_days;
};

class BookListing::OfEveryEntry
{
public:
    // `expected`: about as many entries as will come.
    explicit OfEveryEntry(qsizetype expected);
    void add(const Transaction &entry);
    BookListing finish();

private:
    std::vector<qint64> m_secs;
    std::vector<Money> m_money;
};
