#include "book/book_listing.h"

#include "book/transaction_controller.h"
#include "core/amount_text.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// The local day of a time in seconds. The zone's offset from UTC holds between two of its
// transitions: within them a day is plain arithmetic, and only a time outside asks the zone again
// (a conversion through the C library's local time reads the zone's file for every call).
class LocalDays
{
public:
    QDate dayOf(qint64 secs)
    {
        if (secs < m_from || secs >= m_to)
            settle(secs);
        constexpr qint64 secsPerDay = 24 * 60 * 60;
        constexpr qint64 epochJulianDay = 2440588; // 1970-01-01
        const qint64 local = secs + m_offset;
        const qint64 days = local / secsPerDay - (local % secsPerDay < 0 ? 1 : 0);
        return QDate::fromJulianDay(epochJulianDay + days);
    }

private:
    void settle(qint64 secs)
    {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc());
        m_offset = m_zone.offsetFromUtc(at);
        m_from = std::numeric_limits<qint64>::min();
        m_to = std::numeric_limits<qint64>::max();
        if (!m_zone.hasTransitions())
            return;
        if (const auto before = m_zone.previousTransition(at.addSecs(1)); before.atUtc.isValid())
            m_from = before.atUtc.toSecsSinceEpoch();
        if (const auto after = m_zone.nextTransition(at); after.atUtc.isValid())
            m_to = after.atUtc.toSecsSinceEpoch();
    }

    QTimeZone m_zone = QTimeZone::systemTimeZone();
    qint64 m_offset = 0;
    qint64 m_from = 0;
    qint64 m_to = 0;
};

// Room for the entries added after a listing was built.
constexpr std::size_t listingRoom = 64;

// An amount's text holds only digits, a point and a minus sign: other queries never match one, and
// the amounts need not be written out.
bool mayMatchAmount(const QString &query)
{
    static const QRegularExpression amountLike(QStringLiteral(R"(^[0-9.\-]+$)"));
    return amountLike.match(query).hasMatch();
}

} // namespace

QString BookListing::amountSearchText(double amount)
{
    return AmountText::shortest(amount);
}

std::optional<int> BookListing::groupOf(const Transaction &entry) const
{
    if (m_categoryId && entry.categoryId != m_categoryId)
        return std::nullopt;
    if (m_query.isEmpty())
        return 0;
    // Titles that start with the query come first; each group keeps the newest-first order.
    static const QString untitled;
    const QString &title = entry.title ? *entry.title : untitled;
    // One search of the title answers both: its first match is at the start exactly when the
    // title starts with the query.
    const qsizetype at = title.indexOf(m_query, 0, Qt::CaseInsensitive);
    if (at == 0)
        return 0;
    if (at > 0 || (m_mayMatchAmount && amountSearchText(entry.amount).contains(m_query)))
        return 1;
    return std::nullopt;
}

BookListing BookListing::build(const TransactionController &controller, const QString &query)
{
    BookListing listing = compute(requestOf(controller, query));
    listing.bindTo(controller);
    return listing;
}

BookListing::Request BookListing::requestOf(const TransactionController &controller, const QString &query)
{
    return {controller.transactions(), controller.viewFilter(), controller.selectedCategoryId(), query};
}

BookListing BookListing::compute(const Request &request)
{
    BookListing listing;
    listing.m_categoryId = request.categoryId;
    listing.m_query = request.query;
    listing.m_mayMatchAmount = !request.query.isEmpty() && mayMatchAmount(request.query);
    const QList<Transaction> &source = request.entries;
    const QList<qsizetype> viewEntries = request.view.indexesIn(source);

    listing.m_order.reserve(std::size_t(viewEntries.size()) + listingRoom);
    std::vector<qsizetype> others;
    others.reserve(std::size_t(viewEntries.size()));
    for (qsizetype i : viewEntries) {
        if (const auto group = listing.groupOf(source.at(i)))
            (*group == 0 ? listing.m_order : others).push_back(i);
    }
    listing.m_firstGroup = qsizetype(listing.m_order.size());
    listing.m_order.insert(listing.m_order.end(), others.cbegin(), others.cend());
    listing.sumUpListed(source);
    return listing;
}

BookListing BookListing::ofEveryEntry(const QList<Transaction> &entries)
{
    BookListing listing;
    listing.m_order.reserve(std::size_t(entries.size()) + listingRoom);
    listing.m_order.resize(std::size_t(entries.size()));
    std::iota(listing.m_order.begin(), listing.m_order.end(), qsizetype(0));
    listing.m_firstGroup = entries.size();
    listing.sumUpListed(entries);
    return listing;
}

void BookListing::sumUpListed(const QList<Transaction> &source)
{
    m_days.reserve(m_order.size() + listingRoom);
    m_money.reserve(m_order.size() + listingRoom);
    LocalDays days;
    for (qsizetype i : m_order) {
        m_days.push_back(days.dayOf(source.at(i).date.secs()));
        m_money.push_back(moneyOf(source.at(i)));
    }
    sumUp();
}

void BookListing::keepEntries()
{
    if (!m_controller || m_keeps)
        return;
    m_kept = m_controller->transactions();
    m_keeps = true;
}

void BookListing::sumUp()
{
    m_dayTotals.clear();
    m_income = 0.0;
    m_expense = 0.0;
    // Summed in runs of one day, then into the day's totals: the same sums in the same order
    // whether the listing was built or followed.
    QDate day;
    DayTotals run;
    auto flush = [&] {
        if (!day.isValid())
            return;
        DayTotals &totals = m_dayTotals[day];
        totals.income += run.income;
        totals.expense += run.expense;
        run = {};
    };
    for (std::size_t k = 0; k < m_order.size(); ++k) {
        if (m_days[k] != day) {
            flush();
            day = m_days[k];
        }
        const Money &t = m_money[k];
        if (t.income) {
            run.income += t.amount;
            m_income += t.amount;
        } else {
            run.expense += t.amount;
            m_expense += t.amount;
        }
    }
    flush();
}

qsizetype BookListing::listedAt(qsizetype source) const
{
    // Each group lists its entries in the controller's order, so their positions rise.
    for (const auto &[from, to] :
         {std::pair(qsizetype(0), m_firstGroup), std::pair(m_firstGroup, qsizetype(m_order.size()))}) {
        const auto found = std::lower_bound(m_order.cbegin() + from, m_order.cbegin() + to, source);
        if (found != m_order.cbegin() + to && *found == source)
            return found - m_order.cbegin();
    }
    return -1;
}

void BookListing::insertListed(qsizetype source, int group, const Observer &observer)
{
    const auto from = m_order.cbegin() + (group == 0 ? 0 : m_firstGroup);
    const auto to = group == 0 ? m_order.cbegin() + m_firstGroup : m_order.cend();
    const qsizetype at = std::lower_bound(from, to, source) - m_order.cbegin();
    const Transaction &entry = m_controller->transactions().at(source);
    const QDate day = LocalDays().dayOf(entry.date.secs());
    observer.aboutToInsert(at);
    m_order.insert(m_order.begin() + at, source);
    m_days.insert(m_days.begin() + at, day);
    m_money.insert(m_money.begin() + at, moneyOf(entry));
    if (group == 0)
        ++m_firstGroup;
    observer.inserted(at);
}

void BookListing::removeListed(qsizetype at, const Observer &observer)
{
    observer.aboutToRemove(at);
    m_order.erase(m_order.begin() + at);
    m_days.erase(m_days.begin() + at);
    m_money.erase(m_money.begin() + at);
    if (at < m_firstGroup)
        --m_firstGroup;
    observer.removed(at);
}

void BookListing::follow(const QList<EntryStep> &steps, const Observer &observer)
{
    if (!m_controller || m_keeps)
        return;
    const TransactionController &controller = *m_controller;
    const QList<Transaction> &source = controller.transactions();
    auto groupAt = [&](qsizetype i) -> std::optional<int> {
        return controller.inView(source.at(i)) ? groupOf(source.at(i)) : std::nullopt;
    };
    for (const EntryStep &step : steps) {
        switch (step.kind) {
        case EntryStep::Kind::Removed:
            if (const qsizetype at = listedAt(step.at); at >= 0)
                removeListed(at, observer);
            for (qsizetype &i : m_order)
                if (i > step.at)
                    --i;
            break;
        case EntryStep::Kind::Inserted:
            for (qsizetype &i : m_order)
                if (i >= step.at)
                    ++i;
            if (const auto group = groupAt(step.at))
                insertListed(step.at, *group, observer);
            break;
        case EntryStep::Kind::Replaced: {
            const qsizetype at = listedAt(step.at);
            const auto group = groupAt(step.at);
            // An entry that stays in its place and on its day changes no row's kind or height.
            if (at >= 0 && group && *group == (at < m_firstGroup ? 0 : 1) &&
                m_days[std::size_t(at)] == LocalDays().dayOf(source.at(step.at).date.secs())) {
                m_money[std::size_t(at)] = moneyOf(source.at(step.at));
                observer.replaced(at);
                break;
            }
            if (at >= 0)
                removeListed(at, observer);
            if (group)
                insertListed(step.at, *group, observer);
            break;
        }
        }
    }
    sumUp();
}
