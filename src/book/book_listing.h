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
struct BookListing
{
    struct DayTotals
    {
        double income = 0.0;
        double expense = 0.0;
    };

    QList<Transaction> entries;
    // The local calendar day of entries[i].
    QList<QDate> days;
    QHash<QDate, DayTotals> dayTotals;
    // Sums over `entries` (the total view's figures follow the filters and the search).
    double income = 0.0;
    double expense = 0.0;

    // `query` is the search text already in lower case, not trimmed.
    static BookListing build(const TransactionController &controller, const QString &query);

    // The amount as the search sees it: the shortest decimal text that reads back as the same
    // number, with at least one digit after the point (1500 as "1500.0").
    static QString amountSearchText(double amount);
};
