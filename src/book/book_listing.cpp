#include "book/book_listing.h"

#include "book/transaction_controller.h"
#include "core/amount_text.h"

#include <QRegularExpression>

QString BookListing::amountSearchText(double amount)
{
    return AmountText::shortest(amount);
}

BookListing BookListing::build(const TransactionController &controller, const QString &query)
{
    BookListing listing;
    listing.m_source = controller.transactions();
    const QList<qsizetype> viewEntries = controller.filteredIndexes();
    const auto categoryId = controller.selectedCategoryId();

    listing.m_order.reserve(viewEntries.size());
    if (query.isEmpty()) {
        for (qsizetype i : viewEntries)
            if (!categoryId || listing.m_source.at(i).categoryId == categoryId)
                listing.m_order.append(i);
    } else {
        // An amount's text holds only digits, a point and a minus sign: other queries never match
        // one, and the amounts need not be written out.
        static const QRegularExpression amountLike(QStringLiteral(R"(^[0-9.\-]+$)"));
        const bool mayMatchAmount = amountLike.match(query).hasMatch();
        // Titles that start with the query come first; each group keeps the newest-first order.
        QList<qsizetype> others;
        static const QString untitled;
        for (qsizetype i : viewEntries) {
            const Transaction &t = listing.m_source.at(i);
            if (categoryId && t.categoryId != categoryId)
                continue;
            const QString &title = t.title ? *t.title : untitled;
            if (title.startsWith(query, Qt::CaseInsensitive))
                listing.m_order.append(i);
            else if (title.contains(query, Qt::CaseInsensitive) ||
                     (mayMatchAmount && amountSearchText(t.amount).contains(query)))
                others.append(i);
        }
        listing.m_order.append(others);
    }

    // Entries mostly come in runs of one day: the day window is recomputed, and the day's totals
    // looked up, only when an entry falls outside the last one.
    listing.m_days.reserve(listing.m_order.size());
    qint64 windowStart = 1;
    qint64 windowEnd = 0;
    QDate day;
    DayTotals run;
    auto flush = [&] {
        if (!day.isValid())
            return;
        DayTotals &totals = listing.m_dayTotals[day];
        totals.income += run.income;
        totals.expense += run.expense;
        run = {};
    };
    for (qsizetype i : std::as_const(listing.m_order)) {
        const Transaction &t = listing.m_source.at(i);
        const qint64 secs = t.date.secs();
        if (secs < windowStart || secs > windowEnd) {
            flush();
            day = QDateTime::fromSecsSinceEpoch(secs).date();
            std::tie(windowStart, windowEnd) = TransactionController::dayWindow(QDateTime(day, QTime(12, 0)));
        }
        listing.m_days.append(day);
        if (t.isIncome) {
            run.income += t.amount;
            listing.m_income += t.amount;
        } else {
            run.expense += t.amount;
            listing.m_expense += t.amount;
        }
    }
    flush();
    return listing;
}
