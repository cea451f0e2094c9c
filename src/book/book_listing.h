#pragma once

#include "db/records.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class TransactionController;

// What the book screen lists: the entries of the current view after the category filter and the
// search, in their display order, with each entry's local day and the income and expense totals
// of every day, all worked out in one pass so that the list's headers only look them up.
//
// It shares the controller's list of entries (no copy) and keeps positions into it, so a long
// book is filtered without copying its records.
class BookListing
{
public:
    struct DayTotals
    {
        double income = 0.0;
        double expense = 0.0;
    };

    // `query` is the search text already in lower case, not trimmed.
    static BookListing build(const TransactionController &controller, const QString &query);

    qsizetype size() const { return m_order.size(); }
    bool isEmpty() const { return m_order.isEmpty(); }
    const Transaction &entry(qsizetype i) const { return m_source.at(m_order.at(i)); }
    // The local calendar day of entry(i).
    QDate day(qsizetype i) const { return m_days.at(i); }
    DayTotals dayTotals(const QDate &day) const { return m_dayTotals.value(day); }
    // Sums over the listed entries (the total view's figures follow the filters and the search).
    double income() const { return m_income; }
    double expense() const { return m_expense; }

    // The amount as the search sees it: the shortest decimal text that reads back as the same
    // number, with at least one digit after the point (1500 as "1500.0").
    static QString amountSearchText(double amount);

private:
    QList<Transaction> m_source;
    QList<qsizetype> m_order;
    QList<QDate> m_days;
    QHash<QDate, DayTotals> m_dayTotals;
    double m_income = 0.0;
    double m_expense = 0.0;
};
