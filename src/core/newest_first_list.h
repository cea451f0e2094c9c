#pragma once

#include "core/list_room.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

// One change a patch made to a list, in the order the patch made them: the row at `at` was taken
// out, put in, or written over where it stood.
struct RowStep
{
    enum class Kind
    {
        Removed,
        Inserted,
        Replaced
    };
    Kind kind;
    qsizetype at;

    bool operator==(const RowStep &) const = default;
};

// Takes `steps` in their order, calling `remove(at)` and `insert(at)` for the rows that go and come,
// and returns where the rows put in or written over stand once every step is taken: each step names a
// place in the list as it stood then, so a later step may still move a row put in before it.
template <class Remove, class Insert>
std::vector<qsizetype> followRowSteps(const QList<RowStep> &steps, Remove remove, Insert insert)
{
    std::vector<qsizetype> fresh;
    for (const RowStep &step : steps) {
        switch (step.kind) {
        case RowStep::Kind::Removed:
            remove(step.at);
            std::erase(fresh, step.at);
            for (qsizetype &at : fresh)
                at -= at > step.at ? 1 : 0;
            break;
        case RowStep::Kind::Inserted:
            for (qsizetype &at : fresh)
                at += at >= step.at ? 1 : 0;
            insert(step.at);
            fresh.push_back(step.at);
            break;
        case RowStep::Kind::Replaced:
            fresh.push_back(step.at);
            break;
        }
    }
    return fresh;
}

// What a list read again differs in from the list it held, as runs in the order of the old list:
// each takes out `removed` rows at `at` and puts in `added` rows there, the next ones of `rows`.
// `base` is the version of the list the positions are of (NewestFirstList::version()).
template <class Row> struct ListPatch
{
    struct Run
    {
        qsizetype at;
        qsizetype removed;
        qsizetype added;

        bool operator==(const Run &) const = default;
    };
    QList<Run> runs;
    QList<Row> rows;
    quint64 base = 0;
};

// Works out the patch that turns `old` into the rows read again, taken one at a time in the order
// of the read, where they are read (on a worker): a reload after a bulk change then holds the rows
// that changed rather than a second copy of a list of a hundred thousand. The rows of one second
// are compared in a run; a row that moved, or rows of one second in another order, come as their
// second's rows taken out and put in again. Whatever the order of the rows, the patched list holds
// the rows read, in the order read.
template <class Row> class ListDiff
{
public:
    using SecsOf = qint64 (*)(const Row &);

    ListDiff(QList<Row> old, SecsOf secsOf, quint64 base) : m_old(std::move(old)), m_secsOf(secsOf)
    {
        m_patch.base = base;
    }

    void take(Row row)
    {
        const qint64 secs = m_secsOf(row);
        if (!m_second.isEmpty() && secs != m_secs)
            compareSecond();
        m_secs = secs;
        m_second.append(std::move(row));
    }

    // The patch, after the last row; lets go of the old rows (the caller's thread frees them).
    ListPatch<Row> finish()
    {
        if (!m_second.isEmpty())
            compareSecond();
        addRun(m_next, m_old.size() - m_next, {});
        m_old = {};
        return std::move(m_patch);
    }

private:
    // Compares the rows read of one second with the old rows of that second; the old rows listed
    // before them are gone.
    void compareSecond()
    {
        qsizetype first = m_next;
        while (first < m_old.size() && m_secsOf(m_old.at(first)) > m_secs)
            ++first;
        qsizetype last = first;
        while (last < m_old.size() && m_secsOf(m_old.at(last)) == m_secs)
            ++last;
        addRun(m_next, first - m_next, {});
        const bool sameRows = last - first == m_second.size() &&
                              std::equal(m_second.cbegin(), m_second.cend(), m_old.cbegin() + first,
                                         [](const Row &a, const Row &b) { return a.id == b.id; });
        if (sameRows) {
            for (qsizetype i = 0; i < m_second.size(); ++i)
                if (!(m_second.at(i) == m_old.at(first + i)))
                    addRun(first + i, 1, {m_second.at(i)});
        } else {
            addRun(first, last - first, m_second);
        }
        m_next = last;
        m_second.clear();
    }

    // A run that begins where the last one ends joins it.
    void addRun(qsizetype at, qsizetype removed, const QList<Row> &added)
    {
        if (removed == 0 && added.isEmpty())
            return;
        auto &runs = m_patch.runs;
        if (!runs.isEmpty() && runs.last().at + runs.last().removed == at) {
            runs.last().removed += removed;
            runs.last().added += added.size();
        } else {
            runs.append({at, removed, added.size()});
        }
        m_patch.rows.append(added);
    }

    QList<Row> m_old;
    SecsOf m_secsOf;
    ListPatch<Row> m_patch;
    qsizetype m_next = 0; // the first old row not yet compared
    qint64 m_secs = 0;    // the second of the rows in m_second
    QList<Row> m_second;
};

// A long list read again on a worker: what changed in the list held, when that is long, or else the
// whole list read (a first reading, where a patch of every row would cost as much), its ids noted
// there so that the first change finds its row at once. `readAll()` answers every row;
// `readEach(take)` hands them to `take` one at a time, in the same order.
template <class Row> struct ListReading
{
    std::optional<QList<Row>> whole;
    std::optional<QHash<qint64, qint64>> wholeSecs;
    ListPatch<Row> changes;
    // From this many rows on, the list held is patched.
    static constexpr qsizetype patchedFrom = 4096;

    template <class ReadAll, class ReadEach>
    static ListReading of(const QList<Row> &held, qint64 (*secsOf)(const Row &), quint64 base,
                          ReadAll readAll, ReadEach readEach)
    {
        ListReading reading;
        if (held.size() < patchedFrom) {
            reading.whole = readAll();
            reading.wholeSecs.emplace();
            reading.wholeSecs->reserve(reading.whole->size());
            for (const Row &row : std::as_const(*reading.whole))
                reading.wholeSecs->insert(row.id, secsOf(row));
            reading.changes.base = base;
            return reading;
        }
        ListDiff<Row> diff(held, secsOf, base);
        readEach([&](Row &&row) { diff.take(std::move(row)); });
        reading.changes = diff.finish();
        return reading;
    }
};

// Versions of every list, in one sequence: a list put in place of another never takes up a version the
// one before it had, so a patch worked out against the old list is never applied to the new one.
inline quint64 nextListVersion()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// A list of rows with an id, newest first: a time in seconds falling, and among rows of one time
// the higher id first. A row is found by its id through the time it was listed under, by halving
// the list, so that a change to one row of a hundred thousand costs what the change costs rather
// than a walk over every row. The rows are changed in place: a list that no copy shares is patched
// without being copied.
//
// The ids' times are noted the first time a row is looked for, or handed over with the rows by the
// worker that read them (ListReading).
template <class Row> class NewestFirstList
{
public:
    using SecsOf = qint64 (*)(const Row &);

    explicit NewestFirstList(SecsOf secsOf) : m_secsOf(secsOf) {}
    NewestFirstList(SecsOf secsOf, QList<Row> rows) : m_secsOf(secsOf), m_rows(std::move(rows)) {}

    const QList<Row> &rows() const { return m_rows; }
    qsizetype size() const { return m_rows.size(); }
    // Changes with every change to the list: a patch worked out elsewhere applies to this version.
    quint64 version() const { return m_version; }

    // Puts `rows`, in this order already, in place of the list and answers the list it held.
    QList<Row> replace(QList<Row> rows)
    {
        m_version = nextListVersion();
        m_secs.reset();
        return std::exchange(m_rows, std::move(rows));
    }

    // Takes a reading of the list on a worker (ListReading): puts the whole list read in its place, or
    // applies the changes; false, having changed nothing, when the list has changed since.
    bool take(ListReading<Row> reading)
    {
        if (reading.changes.base != m_version)
            return false;
        if (!reading.whole)
            return apply(std::move(reading.changes));
        m_version = nextListVersion();
        m_rows = std::move(*reading.whole);
        m_secs = std::move(reading.wholeSecs);
        return true;
    }

    // Applies a patch worked out against version() (ListDiff) in place, in one pass over the rows
    // after its first run, and without a second array while no copy shares the list; false, having
    // changed nothing, when the list has changed since.
    bool apply(ListPatch<Row> patch)
    {
        if (patch.base != m_version)
            return false;
        m_version = nextListVersion();
        if (patch.runs.isEmpty())
            return true;
        if (m_secs) {
            for (const auto &run : std::as_const(patch.runs))
                for (qsizetype i = run.at; i < run.at + run.removed; ++i)
                    m_secs->remove(m_rows.at(i).id);
            for (const Row &row : std::as_const(patch.rows))
                m_secs->insert(row.id, m_secsOf(row));
        }
        // Each run writes over as many of its rows as it keeps; the rest it takes out, the rows
        // behind moving up (front to back), or the rows it adds make room (back to front).
        const auto kept = [](const auto &run) { return std::min(run.removed, run.added); };
        std::vector<qsizetype> goneBefore;
        goneBefore.reserve(std::size_t(patch.runs.size()));
        qsizetype gone = 0;
        qsizetype from = patch.runs.first().at;
        for (const auto &run : std::as_const(patch.runs)) {
            goneBefore.push_back(gone);
            const qsizetype out = run.removed - kept(run);
            if (out == 0)
                continue;
            const qsizetype outAt = run.at + kept(run);
            if (gone > 0)
                std::move(m_rows.begin() + from, m_rows.begin() + outAt, m_rows.begin() + from - gone);
            from = outAt + out;
            gone += out;
        }
        if (gone > 0) {
            std::move(m_rows.begin() + from, m_rows.end(), m_rows.begin() + from - gone);
            m_rows.resize(m_rows.size() - gone);
        }
        qsizetype more = 0;
        for (const auto &run : std::as_const(patch.runs))
            more += run.added - kept(run);
        if (more > 0) {
            qsizetype end = m_rows.size();
            m_rows.resize(end + more);
            for (qsizetype r = patch.runs.size() - 1; r >= 0 && more > 0; --r) {
                const auto &run = patch.runs.at(r);
                const qsizetype in = run.added - kept(run);
                if (in == 0)
                    continue;
                const qsizetype inAt = run.at - goneBefore[std::size_t(r)] + kept(run);
                std::move_backward(m_rows.begin() + inAt, m_rows.begin() + end, m_rows.begin() + end + more);
                end = inAt;
                more -= in;
            }
        }
        qsizetype shift = 0;
        qsizetype next = 0;
        for (const auto &run : std::as_const(patch.runs)) {
            for (qsizetype i = 0; i < run.added; ++i)
                m_rows[run.at + shift + i] = std::move(patch.rows[next++]);
            shift += run.added - run.removed;
        }
        return true;
    }

    void noteEveryRow()
    {
        if (m_secs)
            return;
        m_secs.emplace();
        m_secs->reserve(m_rows.size());
        for (const Row &row : std::as_const(m_rows))
            m_secs->insert(row.id, m_secsOf(row));
    }

    // Where the row with `id` stands; none when the list holds no such row.
    std::optional<qsizetype> indexOf(qint64 id)
    {
        noteEveryRow();
        const auto secs = m_secs->constFind(id);
        if (secs == m_secs->cend())
            return std::nullopt;
        // The rows of one second are looked through one by one: a list read in the order of its
        // times alone need not hold them by falling id.
        const auto first = std::partition_point(m_rows.cbegin(), m_rows.cend(),
                                                [&](const Row &r) { return m_secsOf(r) > *secs; });
        for (auto row = first; row != m_rows.cend() && m_secsOf(*row) == *secs; ++row)
            if (row->id == id)
                return row - m_rows.cbegin();
        return std::nullopt;
    }

    // Whether `row` may stand at `at` in place of the row there, its neighbours before and after it.
    bool fitsAt(qsizetype at, const Row &row) const
    {
        return (at == 0 || before(m_rows.at(at - 1), row)) &&
               (at + 1 == m_rows.size() || before(row, m_rows.at(at + 1)));
    }

    // The three changes a patch is made of. replaceAt() takes a row that fitsAt() its place.
    void replaceAt(qsizetype at, const Row &row)
    {
        m_version = nextListVersion();
        noteEveryRow();
        m_secs->remove(m_rows.at(at).id);
        m_secs->insert(row.id, m_secsOf(row));
        m_rows[at] = row;
    }
    void removeAt(qsizetype at)
    {
        m_version = nextListVersion();
        noteEveryRow();
        m_secs->remove(m_rows.at(at).id);
        ListRoom::removeAt(m_rows, at);
    }
    // Answers where the row went.
    qsizetype insert(const Row &row)
    {
        m_version = nextListVersion();
        noteEveryRow();
        const qsizetype at = placeOf(m_secsOf(row), row.id);
        m_secs->insert(row.id, m_secsOf(row));
        ListRoom::insertAt(m_rows, at, row);
        return at;
    }

    // Puts the row read again for `id` where the order lists it, in place when it keeps its place,
    // or takes it out when there is none to list; appends the steps it took to `steps`.
    void place(qint64 id, const std::optional<Row> &row, QList<RowStep> &steps)
    {
        if (const std::optional<qsizetype> at = indexOf(id)) {
            if (row && fitsAt(*at, *row)) {
                replaceAt(*at, *row);
                steps.append({RowStep::Kind::Replaced, *at});
                return;
            }
            removeAt(*at);
            steps.append({RowStep::Kind::Removed, *at});
        }
        if (row)
            steps.append({RowStep::Kind::Inserted, insert(*row)});
    }

private:
    bool before(const Row &a, const Row &b) const
    {
        return std::pair(m_secsOf(a), a.id) > std::pair(m_secsOf(b), b.id);
    }
    // The first place whose row is not listed before a row of this time and id.
    qsizetype placeOf(qint64 secs, qint64 id) const
    {
        const auto key = std::pair(secs, id);
        return std::partition_point(m_rows.cbegin(), m_rows.cend(),
                                    [&](const Row &r) { return std::pair(m_secsOf(r), r.id) > key; }) -
               m_rows.cbegin();
    }

    SecsOf m_secsOf;
    QList<Row> m_rows;
    std::optional<QHash<qint64, qint64>> m_secs;
    quint64 m_version = nextListVersion();
};
