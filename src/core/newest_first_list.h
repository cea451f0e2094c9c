#pragma once

#include "core/list_room.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <optional>
#include <utility>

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

// A list of rows with an id, newest first: a time in seconds falling, and among rows of one time
// the higher id first. A row is found by its id through the time it was listed under, by halving
// the list, so that a change to one row of a hundred thousand costs what the change costs rather
// than a walk over every row. The rows are changed in place: a list that no copy shares is patched
// without being copied.
//
// The ids' times are noted the first time a row is looked for, or ahead of it (noteEveryRow(), on
// the worker that read the rows).
template <class Row> class NewestFirstList
{
public:
    using SecsOf = qint64 (*)(const Row &);

    explicit NewestFirstList(SecsOf secsOf) : m_secsOf(secsOf) {}
    NewestFirstList(SecsOf secsOf, QList<Row> rows) : m_secsOf(secsOf), m_rows(std::move(rows)) {}

    const QList<Row> &rows() const { return m_rows; }
    qsizetype size() const { return m_rows.size(); }

    // Puts `rows`, in this order already, in place of the list and answers the list it held.
    QList<Row> replace(QList<Row> rows)
    {
        m_secs.reset();
        return std::exchange(m_rows, std::move(rows));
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
        noteEveryRow();
        m_secs->remove(m_rows.at(at).id);
        m_secs->insert(row.id, m_secsOf(row));
        m_rows[at] = row;
    }
    void removeAt(qsizetype at)
    {
        noteEveryRow();
        m_secs->remove(m_rows.at(at).id);
        ListRoom::removeAt(m_rows, at);
    }
    // Answers where the row went.
    qsizetype insert(const Row &row)
    {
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
};
