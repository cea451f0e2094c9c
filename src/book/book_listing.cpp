#include "book/book_listing.h"

#include "book/amount_text.h"
#include "book/transaction_controller.h"

#include <algorithm>

QString BookListing::amountSearchText(double amount)
{
    return AmountText::shortest(amount);
}

BookListing BookListing::build(const TransactionController &controller, const QString &query)
{
    BookListing listing;
    QList<Transaction> viewEntries = controller.getFilteredTransactionsByMonth();
    const auto categoryId = controller.selectedCategoryId();

    listing.entries.reserve(viewEntries.size());
    if (query.isEmpty()) {
        for (Transaction &t : viewEntries)
            if (!categoryId || t.categoryId == categoryId)
                listing.entries.append(std::move(t));
    } else {
        // Titles that start with the query come first; each group keeps the newest-first order.
        QList<Transaction> others;
        for (Transaction &t : viewEntries) {
            if (categoryId && t.categoryId != categoryId)
                continue;
            const QString title = t.title ? t.title->toLower() : QString();
            if (title.startsWith(query))
                listing.entries.append(std::move(t));
            else if (title.contains(query) || amountSearchText(t.amount).contains(query))
                others.append(std::move(t));
        }
        listing.entries.append(std::move(others));
    }

    // Entries mostly come in runs of one day: the day window is recomputed only when an entry
    // falls outside the last one.
    listing.days.reserve(listing.entries.size());
    qint64 windowStart = 1;
    qint64 windowEnd = 0;
    QDate day;
    for (const Transaction &t : listing.entries) {
        const qint64 secs = t.date.secs();
        if (secs < windowStart || secs > windowEnd) {
            day = QDateTime::fromSecsSinceEpoch(secs).date();
            std::tie(windowStart, windowEnd) = TransactionController::dayWindow(QDateTime(day, QTime(12, 0)));
        }
        listing.days.append(day);
        DayTotals &totals = listing.dayTotals[day];
        if (t.isIncome) {
            totals.income += t.amount;
            listing.income += t.amount;
        } else {
            totals.expense += t.amount;
            listing.expense += t.amount;
        }
    }
    return listing;
}
