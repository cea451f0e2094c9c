#pragma once

#include "book/transaction_controller.h"
#include "db/records.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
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

    qsizetype size() const { return m_controller ? qsizetype(m_order.size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    const Transaction &entry(qsizetype i) const
    {
        return (m_keeps ? m_kept : m_controller->transactions()).at(m_order.at(std::size_t(i)));
    }
    // The local calendar day of entry(i).
    QDate day(qsizetype i) const { return m_days.at(std::size_t(i)); }
    DayTotals dayTotals(const QDate &day) const { return m_dayTotals.value(day); }
    // Sums over the listed entries (the total view's figures follow the filters and the search).
    double income() const { return m_income; }
    double expense() const { return m_expense; }

    // The amount as the search sees it: the shortest decimal text that reads back as the same
    // number, with at least one digit after the point (1500 as "1500.0").
    static QString amountSearchText(double amount);

private:
    // Where the search puts an entry: 0 for a title that starts with the query, 1 for one that
    // holds it (or an amount that does), none when the entry is not listed at all.
    // Only the category filter and the search decide it here; the view's window is the controller's.
    std::optional<int> groupOf(const Transaction &entry) const;
    // The listed position of the entry at `source` in the controller's list, or -1.
    qsizetype listedAt(qsizetype source) const;
    void insertListed(qsizetype source, int group, const Observer &observer);
    void removeListed(qsizetype at, const Observer &observer);
    // The days and the money of the listed entries of `source`, then the sums.
    void sumUpListed(const QList<Transaction> &source);
    // The day totals and the sums, from the listed entries and their days.
    void sumUp();

    QPointer<const TransactionController> m_controller;
    // The list the positions point into, once the controller's is no longer it.
    QList<Transaction> m_kept;
    bool m_keeps = false;
    std::optional<qint64> m_categoryId;
    QString m_query;
    bool m_mayMatchAmount = false;
    // Vectors with room to spare: a new entry mostly goes first, which a QList makes room for by
    // copying itself whole.
    std::vector<qsizetype> m_order;
    // The entries of the first group come first in m_order (without a query every entry is in it).
    qsizetype m_firstGroup = 0;
    std::vector<QDate> m_days;
    // Each listed entry's amount and kind, beside its day: the sums walk these rather than the
    // entries, which lie far apart in a long book (the walk after each write cost milliseconds).
    struct Money
    {
        double amount = 0.0;
        bool income = false;
    };
    static Money moneyOf(const Transaction &entry) { return {entry.amount, entry.isIncome}; }
    std::vector<Money> m_money;
    QHash<QDate, DayTotals> m_dayTotals;
    double m_income = 0.0;
    double m_expense = 0.0;
};
