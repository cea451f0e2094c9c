/*
 * Builds and maintains a listing of the book's entries: the entries of a view, split into group 0
 * (titles starting with the search query) and group 1 (the query further in the title, or in the
 * amount), with per-day income and expense totals. Each listed entry keeps its index in the
 * controller's list, its local day and its money, and each group keeps these indexes ascending so
 * it can be searched by them. compute and OfEveryEntry make a listing in one pass, and sumUp adds
 * up its days. follow then keeps a bound listing in step with inserted, removed and replaced
 * entries, telling the observer before and after each row change and adding up again only the days
 * it touched. Groups hold entries in blocks whose offsets let every later index shift with one
 * addition per block, and DaySums keeps the totals in levels of maps so that a changed day updates
 * only its ancestors and the grand total.
 */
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
        // m_from and m_to both start at zero, an empty range, so the first call always settles;
        // later calls settle again only when a time lies across one of the zone's transitions.
        if (secs < m_from || secs >= m_to)
            settle(secs);
        constexpr qint64 secsPerDay = 24 * 60 * 60;
        constexpr qint64 epochJulianDay = 2440588; // 1970-01-01
        const qint64 local = secs + m_offset;
        // Rounds toward minus infinity where division truncates toward zero: a local time of -1
        // second gives 0 - 1 = -1 day, the day before the epoch.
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
        // The offset holds from the last transition at or before secs (asking before the next
        // second counts a transition at secs itself) up to the first one after it; a missing
        // transition on either side leaves that bound open.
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

// A listing's groups hold their entries in blocks of this many (twice as many before a block is
// split): a block is moved within itself as an entry goes in or out, and each change walks over the
// blocks' offsets and starts.
constexpr std::size_t blockSize = 512;

// The first second of a local day as if the zone were UTC; the day's entries lie within a day of it
// on either side, whatever the zone's offset.
qint64 naiveStartOf(const QDate &day)
{
    constexpr qint64 epochJulianDay = 2440588; // 1970-01-01
    // For example, 1970-01-02 gives 86400 in every zone.
    return (day.toJulianDay() - epochJulianDay) * 24 * 60 * 60;
}

// An amount's text holds only digits, a point and a minus sign: other queries never match one, and
// the amounts need not be written out.
bool mayMatchAmount(const QString &query)
{
    // The pattern needs at least one character, so an empty query is never amount-like.
    static const QRegularExpression amountLike(QStringLiteral(R"(^[0-9.\-]+$)"));
    return amountLike.match(query).hasMatch();
}

} // namespace

QString BookListing::amountSearchText(double amount)
{
    // For example, an amount of 5 is searched as "5.0", so the query "5.0" finds it.
    return AmountText::shortest(amount);
}

std::optional<int> BookListing::groupOf(const Transaction &entry) const
{
    // With a category chosen, entries of any other category are in neither group.
    if (m_categoryId && entry.categoryId != m_categoryId)
        return std::nullopt;
    // Without a query every entry that passes goes to group 0, and group 1 stays empty.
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
    // For example, the query "12" puts an untitled entry of 120 in group 1, because "120.0"
    // contains it.
    if (at > 0 || (m_mayMatchAmount && amountSearchText(entry.amount).contains(m_query)))
        return 1;
    return std::nullopt;
}

BookListing BookListing::build(const TransactionController &controller, const QString &query)
{
    // compute works on the request alone; only its result is bound to the controller.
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
    // Decided once per listing, so groupOf does not write out an amount for a query that could
    // never match one.
    listing.m_mayMatchAmount = !request.query.isEmpty() && mayMatchAmount(request.query);
    const QList<Transaction> &source = request.entries;
    // One LocalDays serves the whole loop, so the zone is asked again only when entries cross one
    // of its transitions.
    LocalDays days;
    // Each listed entry keeps i, its index in the source list; lowerBound and listedAt later
    // search the groups by it, so they rely on these indexes arriving in ascending order.
    for (qsizetype i : request.view.indexesIn(source)) {
        const Transaction &entry = source.at(i);
        if (const auto group = listing.groupOf(entry))
            listing.m_groups[std::size_t(*group)].append({i, days.dayOf(entry.date.secs()), moneyOf(entry)});
    }
    listing.sumUp();
    return listing;
}

BookListing BookListing::ofEveryEntry(const QList<Transaction> &entries)
{
    OfEveryEntry every(entries.size());
    // Every entry goes into group 0 in the list's order, with no view, category or query.
    for (const Transaction &entry : entries)
        every.add(entry);
    return every.finish();
}

BookListing::OfEveryEntry::OfEveryEntry(qsizetype expected)
{
    // Reserves a sixteenth more than expected: 1600 expected entries make room for 1700.
    const auto room = std::size_t(expected + expected / 16);
    m_secs.reserve(room);
    m_money.reserve(room);
}

void BookListing::OfEveryEntry::add(const Transaction &entry)
{
    // Only the time and the money are kept here; finish turns the times into days with one
    // LocalDays.
    m_secs.push_back(entry.date.secs());
    m_money.push_back(moneyOf(entry));
}

BookListing BookListing::OfEveryEntry::finish()
{
    BookListing listing;
    LocalDays days;
    for (std::size_t i = 0; i < m_secs.size(); ++i)
        listing.m_groups[0].append({qsizetype(i), days.dayOf(m_secs[i]), m_money[i]});
    m_secs = {};
    m_money = {};
    listing.sumUp();
    return listing;
}

void BookListing::keepEntries()
{
    // Copies the controller's entries into m_kept once; with m_keeps set, follow returns at once,
    // so the listing no longer changes with the controller.
    if (!m_controller || m_keeps)
        return;
    m_kept = m_controller->transactions();
    m_keeps = true;
}

namespace {

void add(BookListing::DayTotals &totals, double amount, bool income)
{
    (income ? totals.income : totals.expense) += amount;
}

void add(BookListing::DayTotals &totals, const BookListing::DayTotals &more)
{
    totals.income += more.income;
    totals.expense += more.expense;
}

} // namespace

// ---- the groups' blocks -------------------------------------------------------------------------------

BookListing::Listed BookListing::Group::at(qsizetype i) const
{
    // Blocks store sources less their offset; adding the offset back gives the index in the
    // controller's list.
    const std::size_t b = blockOf(i);
    Listed entry = m_blocks[b].entries[std::size_t(i - m_starts[b])];
    entry.source += m_blocks[b].offset;
    return entry;
}

std::size_t BookListing::Group::blockOf(qsizetype i) const
{
    // m_starts[b] is the group position of block b's first entry, and the last start not above i
    // names i's block: starts 0, 512 and 1024 put i = 600 in block 1. An empty group answers block
    // 0.
    const auto after = std::upper_bound(m_starts.cbegin(), m_starts.cend(), i);
    return after == m_starts.cbegin() ? 0 : std::size_t(after - m_starts.cbegin() - 1);
}

std::size_t BookListing::Group::firstBlockReaching(qsizetype source) const
{
    // Sources ascend through the blocks, so their last entries rise from block to block; the
    // answer is the first block whose last source reaches the one asked, or the block count when
    // none does. back() needs every block to be non-empty, which erase keeps.
    return std::size_t(std::partition_point(m_blocks.cbegin(), m_blocks.cend(),
                                            [source](const Block &block) {
                                                return block.entries.back().source + block.offset < source;
                                            }) -
                       m_blocks.cbegin());
}

qsizetype BookListing::Group::lowerBound(qsizetype source) const
{
    const std::size_t b = firstBlockReaching(source);
    // No listed source reaches this one: the position after the last entry.
    if (b == m_blocks.size())
        return m_size;
    const Block &block = m_blocks[b];
    const auto at =
        std::partition_point(block.entries.cbegin(), block.entries.cend(),
                             [&](const Listed &entry) { return entry.source + block.offset < source; });
    // The block's start plus the place within it gives the group position of the first source not
    // below the one asked.
    return m_starts[b] + (at - block.entries.cbegin());
}

void BookListing::Group::append(const Listed &entry)
{
    // A new block starts only when the last one holds blockSize entries, so the blocks of a
    // freshly built group are full except the last.
    if (m_blocks.empty() || m_blocks.back().entries.size() >= blockSize) {
        m_blocks.emplace_back();
        m_blocks.back().entries.reserve(blockSize);
        m_starts.push_back(m_size);
    }
    Listed stored = entry;
    // Stored relative to the last block's offset, which shiftFrom may have raised.
    stored.source -= m_blocks.back().offset;
    m_blocks.back().entries.push_back(stored);
    ++m_size;
}

void BookListing::Group::moveStarts(std::size_t after, qsizetype by)
{
    for (std::size_t b = after + 1; b < m_starts.size(); ++b)
        m_starts[b] += by;
}

void BookListing::Group::insert(qsizetype i, Listed entry)
{
    // An empty group has no block for blockOf to find.
    if (m_blocks.empty()) {
        append(entry);
        return;
    }
    const std::size_t b = blockOf(i);
    Block &block = m_blocks[b];
    entry.source -= block.offset;
    // For i equal to the group's size, blockOf names the last block and the entry goes at its end.
    block.entries.insert(block.entries.begin() + (i - m_starts[b]), entry);
    ++m_size;
    moveStarts(b, 1);
    // A block holds at most 2 * blockSize - 1 entries. For example, a block starting at position
    // 2048 that reaches 1024 entries keeps 512, and the new block starts at 2560.
    if (block.entries.size() < 2 * blockSize)
        return;
    // A full block is split in two halves of its entries, with its offset.
    Block upper;
    // Both halves keep the same offset, because their stored sources are relative to it.
    upper.offset = block.offset;
    upper.entries.assign(block.entries.cbegin() + qsizetype(blockSize), block.entries.cend());
    block.entries.resize(blockSize);
    const qsizetype upperStart = m_starts[b] + qsizetype(blockSize);
    m_blocks.insert(m_blocks.begin() + qsizetype(b) + 1, std::move(upper));
    m_starts.insert(m_starts.begin() + qsizetype(b) + 1, upperStart);
}

void BookListing::Group::erase(qsizetype i)
{
    const std::size_t b = blockOf(i);
    Block &block = m_blocks[b];
    block.entries.erase(block.entries.begin() + (i - m_starts[b]));
    --m_size;
    moveStarts(b, -1);
    // An emptied block is dropped with its start, so no block stays empty for firstBlockReaching.
    if (!block.entries.empty())
        return;
    m_blocks.erase(m_blocks.begin() + qsizetype(b));
    m_starts.erase(m_starts.begin() + qsizetype(b));
}

void BookListing::Group::setMoney(qsizetype i, Money money)
{
    const std::size_t b = blockOf(i);
    m_blocks[b].entries[std::size_t(i - m_starts[b])].money = money;
}

void BookListing::Group::shiftFrom(qsizetype source, qsizetype by)
{
    // Only the first block that reaches the source can hold entries on both sides of it. Every
    // later block holds larger sources only, so raising its offset shifts all its entries at once:
    // after an insert at 40, entries at 40 and above move up one and those below stay.
    const std::size_t first = firstBlockReaching(source);
    if (first == m_blocks.size())
        return;
    Block &block = m_blocks[first];
    for (Listed &entry : block.entries)
        if (entry.source + block.offset >= source)
            entry.source += by;
    for (std::size_t b = first + 1; b < m_blocks.size(); ++b)
        m_blocks[b].offset += by;
}

template <class Visit> void BookListing::Group::visit(qsizetype from, qsizetype to, Visit visit) const
{
    // An empty or reversed range visits nothing.
    if (from >= to)
        return;
    std::size_t b = blockOf(from);
    std::size_t k = std::size_t(from - m_starts[b]);
    for (qsizetype i = from; i < to; ++i) {
        // Past a block's last entry the walk goes on at the next block's first.
        if (k == m_blocks[b].entries.size()) {
            ++b;
            k = 0;
        }
        Listed entry = m_blocks[b].entries[k++];
        entry.source += m_blocks[b].offset;
        visit(entry);
    }
}

// ---- the sums over the days ---------------------------------------------------------------------------

BookListing::DayTotals BookListing::DaySums::day(qint64 julianDay) const
{
    // A day with no listed entries answers zero income and zero expense.
    const auto found = m_levels[0].find(julianDay);
    return found == m_levels[0].end() ? DayTotals{} : found->second;
}

std::optional<BookListing::DayTotals> BookListing::DaySums::addUp(const Level &level, qint64 key)
{
    // A node's children are the nodes below whose keys, shifted right by levelBits, equal its key;
    // they stand together in the map from key << levelBits on. The answer is nullopt when none is
    // left.
    auto node = level.lower_bound(key << levelBits);
    if (node == level.end() || (node->first >> levelBits) != key)
        return std::nullopt;
    DayTotals sum = node->second;
    for (++node; node != level.end() && (node->first >> levelBits) == key; ++node)
        add(sum, node->second);
    return sum;
}

BookListing::DayTotals BookListing::DaySums::addUpTop() const
{
    // The sum of the top level's nodes is the grand total of every day.
    const Level &top = m_levels[levels - 1];
    if (top.empty())
        return {};
    auto node = top.cbegin();
    DayTotals sum = node->second;
    for (++node; node != top.cend(); ++node)
        add(sum, node->second);
    return sum;
}

void BookListing::DaySums::set(qint64 julianDay, const std::optional<DayTotals> &totals)
{
    // Without totals the day is removed, so an emptied day leaves no zero node behind.
    if (totals)
        m_levels[0][julianDay] = *totals;
    else
        m_levels[0].erase(julianDay);
    // Each ancestor of the day is added up again from its children, so one change costs one addUp
    // per level instead of a sum over every day.
    for (int level = 0; level + 1 < levels; ++level) {
        const qint64 key = julianDay >> (levelBits * (level + 1));
        Level &above = m_levels[std::size_t(level) + 1];
        if (const auto sum = addUp(m_levels[std::size_t(level)], key))
            above[key] = *sum;
        else
            above.erase(key);
    }
    m_total = addUpTop();
}

void BookListing::DaySums::build(std::map<qint64, DayTotals> days)
{
    m_levels[0] = std::move(days);
    for (int level = 0; level + 1 < levels; ++level) {
        const Level &below = m_levels[std::size_t(level)];
        Level &above = m_levels[std::size_t(level) + 1];
        above.clear();
        for (auto node = below.cbegin(); node != below.cend();) {
            const qint64 key = node->first >> levelBits;
            // Keys come in ascending order, so each one goes at the end; addUp always finds
            // children here, because key comes from an existing node.
            above.emplace_hint(above.end(), key, *addUp(below, key));
            // Skips the rest of this key's children.
            while (node != below.cend() && (node->first >> levelBits) == key)
                ++node;
        }
    }
    m_total = addUpTop();
}

void BookListing::sumUp()
{
    // Each group's entries of a day added up in their order (a day may come back after a change of
    // the zone's offset), then the first group's totals and the second's, as totalsOf() does.
    std::array<std::map<qint64, DayTotals>, 2> parts;
    for (std::size_t group = 0; group < 2; ++group) {
        // run points at the current day's totals, so the map is searched only when the day changes
        // from one entry to the next.
        DayTotals *run = nullptr;
        QDate runDay;
        m_groups[group].visit(0, m_groups[group].size(), [&](const Listed &entry) {
            if (!run || entry.day != runDay) {
                runDay = entry.day;
                run = &parts[group][runDay.toJulianDay()];
            }
            add(*run, entry.money.amount, entry.money.income);
        });
    }
    // Adding in this order keeps the sums of a fresh build equal, to the last bit of each
    // floating-point total, to the sums that follow later writes through totalsOf.
    for (const auto &[day, totals] : parts[1]) {
        if (const auto first = parts[0].find(day); first != parts[0].end())
            add(first->second, totals);
        else
            parts[0].emplace(day, totals);
    }
    m_days.build(std::move(parts[0]));
}

std::optional<BookListing::DayTotals> BookListing::totalsOf(const QDate &day) const
{
    // The controller's list falls in time: the entries within a day of the day stand together.
    const QList<Transaction> &source = m_controller->transactions();
    // For example, 1970-01-02 has a naive start of 86400, so from is 0 and to is 259200: the three
    // naive days that hold that local day's entries under any offset within a day.
    const qint64 from = naiveStartOf(day) - 24 * 60 * 60;
    const qint64 to = naiveStartOf(day) + 2 * 24 * 60 * 60;
    // Counts the entries at or after secs, which in a list falling in time is the index of the
    // first entry older than secs.
    const auto secsAtLeast = [&](qint64 secs) {
        return std::partition_point(source.cbegin(), source.cend(),
                                    [secs](const Transaction &t) { return t.date.secs() >= secs; }) -
               source.cbegin();
    };
    // The entries from newest up to past lie in [from, to); lowerBound turns these list indexes
    // into each group's positions.
    const qsizetype newest = secsAtLeast(to);
    const qsizetype past = secsAtLeast(from);
    std::optional<DayTotals> totals;
    for (const Group &group : m_groups) {
        std::optional<DayTotals> part;
        group.visit(group.lowerBound(newest), group.lowerBound(past), [&](const Listed &entry) {
            // The window also holds neighbouring days, and only entries listed on this day count.
            if (entry.day != day)
                return;
            if (!part)
                part.emplace();
            add(*part, entry.money.amount, entry.money.income);
        });
        // The answer is nullopt when neither group lists an entry on the day, and set() then drops
        // the day from the sums.
        if (part && totals)
            add(*totals, *part);
        else if (part)
            totals = part;
    }
    return totals;
}

std::optional<std::pair<int, qsizetype>> BookListing::listedAt(qsizetype source) const
{
    // groupOf picks at most one group, so the first match is the only one; a source in neither
    // group answers nullopt.
    for (int group = 0; group < 2; ++group) {
        const Group &entries = m_groups[std::size_t(group)];
        if (const qsizetype at = entries.lowerBound(source);
            at < entries.size() && entries.at(at).source == source)
            return std::pair(group, at);
    }
    return std::nullopt;
}

QDate BookListing::insertListed(qsizetype source, int group, const Observer &observer)
{
    Group &entries = m_groups[std::size_t(group)];
    const qsizetype at = entries.lowerBound(source);
    const Transaction &entry = m_controller->transactions().at(source);
    // A fresh LocalDays settles the zone for this one time.
    const QDate day = LocalDays().dayOf(entry.date.secs());
    // The observer hears of the row before and after the group changes, at the same position.
    observer.aboutToInsert(positionOf(group, at));
    entries.insert(at, {source, day, moneyOf(entry)});
    observer.inserted(positionOf(group, at));
    return day;
}

QDate BookListing::removeListed(int group, qsizetype at, const Observer &observer)
{
    Group &entries = m_groups[std::size_t(group)];
    // The day is read before the erase and answered, so follow adds up its totals again.
    const QDate day = entries.at(at).day;
    observer.aboutToRemove(positionOf(group, at));
    entries.erase(at);
    observer.removed(positionOf(group, at));
    return day;
}

void BookListing::follow(const QList<EntryStep> &steps, const Observer &observer)
{
    // An unbound or kept listing ignores the steps.
    if (!m_controller || m_keeps)
        return;
    const TransactionController &controller = *m_controller;
    const QList<Transaction> &source = controller.transactions();
    // An entry outside the controller's view is in no group, as in compute.
    auto groupAt = [&](qsizetype i) -> std::optional<int> {
        return controller.inView(source.at(i)) ? groupOf(source.at(i)) : std::nullopt;
    };
    // Only the days an entry came to or left are added up again.
    QList<QDate> touched;
    for (const EntryStep &step : steps) {
        switch (step.kind) {
        case EntryStep::Kind::Removed:
            // The removed entry is looked up by its old index before the later indexes move down;
            // an entry that was never listed only shifts the others.
            if (const auto found = listedAt(step.at))
                touched.append(removeListed(found->first, found->second, observer));
            for (Group &group : m_groups)
                group.shiftFrom(step.at + 1, -1);
            break;
        case EntryStep::Kind::Inserted:
            // Shifting first frees the index: the entry that stood at step.at moves to step.at + 1
            // before the new one is looked up and inserted there.
            for (Group &group : m_groups)
                group.shiftFrom(step.at, 1);
            if (const auto group = groupAt(step.at))
                touched.append(insertListed(step.at, *group, observer));
            break;
        case EntryStep::Kind::Replaced: {
            const auto found = listedAt(step.at);
            const auto group = groupAt(step.at);
            // An entry that stays in its place and on its day changes no row's kind or height.
            if (found && group && *group == found->first &&
                m_groups[std::size_t(found->first)].at(found->second).day ==
                    LocalDays().dayOf(source.at(step.at).date.secs())) {
                m_groups[std::size_t(found->first)].setMoney(found->second, moneyOf(source.at(step.at)));
                touched.append(m_groups[std::size_t(found->first)].at(found->second).day);
                observer.replaced(positionOf(found->first, found->second));
                break;
            }
            // Otherwise the row moves, out of its old group or place and, if it is still listed,
            // into its new one; both days are added up again.
            if (found)
                touched.append(removeListed(found->first, found->second, observer));
            if (group)
                touched.append(insertListed(step.at, *group, observer));
            break;
        }
        }
    }
    // Each touched day is added up once, however many steps touched it.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const QDate &day : std::as_const(touched))
        m_days.set(day.toJulianDay(), totalsOf(day));
}
