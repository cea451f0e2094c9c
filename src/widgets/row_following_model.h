#pragma once

#include "core/worker_thread.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>
#include <utility>

// A list model over records with an id that takes each new list row by row: the rows whose records
// left go, the new ones come in their places, and a record that changed is announced as changed.
// A view then keeps its scroll position, its selection and its current row across a change of one
// row elsewhere, which a reset of the whole model would lose.
class RowFollowingModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // A new list that differs in more runs of rows than this (a search that narrows a long list)
    // resets the model: one new layout rather than one for each run.
    static constexpr qsizetype kMostRuns = 16;

protected:
    // Makes `rows` equal to `next`. Records are told apart by `idOf`. The rows both lists share at
    // their start and at their end stay where they are, found by comparing ids in place: a posting
    // changes one row of a list of a hundred thousand, and this finds it without hashing a row.
    // The rows between are followed by id; when the records both hold there come in another order
    // (or an id repeats among them), or too many runs change, the model is reset.
    template <class Row, class IdOf> void followRows(QList<Row> &rows, const QList<Row> &next, IdOf idOf)
    {
        // A list opening on a hundred thousand rows shares them rather than copying each.
        if (rows.isEmpty()) {
            if (!next.isEmpty()) {
                beginInsertRows({}, 0, int(next.size() - 1));
                rows = next;
                endInsertRows();
            }
            return;
        }
        const qsizetype shorter = std::min(rows.size(), next.size());
        qsizetype head = 0;
        while (head < shorter && idOf(rows.at(head)) == idOf(next.at(head)))
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head &&
               idOf(rows.at(rows.size() - 1 - tail)) == idOf(next.at(next.size() - 1 - tail)))
            ++tail;
        const qsizetype oldSpan = rows.size() - head - tail;
        const qsizetype newSpan = next.size() - head - tail;
        if (oldSpan == 0 || newSpan == 0) {
            if (oldSpan > 0) {
                beginRemoveRows({}, int(head), int(head + oldSpan - 1));
                rows.remove(head, oldSpan);
                endRemoveRows();
            }
            if (newSpan > 0)
                insertRun(rows, next, head, newSpan);
        } else if (!followSpan(rows, next, head, oldSpan, newSpan, idOf)) {
            beginResetModel();
            // These rows are most often the only copy left of the list a reload replaced: freeing
            // a long one here would hold the window up.
            dropList(std::exchange(rows, next));
            endResetModel();
            return;
        }
        takeOverChanged(rows, next, 0, head);
        takeOverChanged(rows, next, next.size() - tail, next.size());
    }

private:
    // Follows the rows between the shared start and end by id; false, having changed nothing, when
    // only a reset can follow them.
    template <class Row, class IdOf>
    bool followSpan(QList<Row> &rows, const QList<Row> &next, qsizetype head, qsizetype oldSpan,
                    qsizetype newSpan, IdOf idOf)
    {
        QHash<qint64, qsizetype> nextAt;
        nextAt.reserve(newSpan);
        for (qsizetype i = head; i < head + newSpan; ++i)
            nextAt.insert(idOf(next.at(i)), i);
        if (nextAt.size() != newSpan)
            return false;
        QSet<qint64> oldIds;
        oldIds.reserve(oldSpan);
        qsizetype runs = 0;
        qsizetype last = -1;
        bool previousKept = true;
        for (qsizetype i = head; i < head + oldSpan; ++i) {
            const qint64 id = idOf(rows.at(i));
            if (oldIds.contains(id))
                return false;
            oldIds.insert(id);
            const auto at = nextAt.constFind(id);
            const bool kept = at != nextAt.cend();
            if (kept) {
                if (*at < last)
                    return false;
                last = *at;
            } else if (previousKept) {
                ++runs;
            }
            previousKept = kept;
        }
        previousKept = true;
        for (qsizetype i = head; i < head + newSpan; ++i) {
            const bool kept = oldIds.contains(idOf(next.at(i)));
            if (!kept && previousKept)
                ++runs;
            previousKept = kept;
        }
        if (runs > kMostRuns)
            return false;

        // The rows that left, from the end, a run at a time.
        for (qsizetype row = head + oldSpan - 1; row >= head;) {
            if (nextAt.contains(idOf(rows.at(row)))) {
                --row;
                continue;
            }
            qsizetype first = row;
            while (first > head && !nextAt.contains(idOf(rows.at(first - 1))))
                --first;
            beginRemoveRows({}, int(first), int(row));
            rows.remove(first, row - first + 1);
            endRemoveRows();
            row = first - 1;
        }
        // What is left stands in the new order: the new rows come before the next row kept.
        const qsizetype tail = next.size() - head - newSpan;
        for (qsizetype i = head; i < head + newSpan;) {
            const qsizetype kept = i < rows.size() - tail ? nextAt.value(idOf(rows.at(i))) : head + newSpan;
            if (kept == i) {
                takeOverChanged(rows, next, i, i + 1);
                ++i;
                continue;
            }
            insertRun(rows, next, i, kept - i);
            i = kept;
        }
        return true;
    }

    // Inserts next's rows [at, at + count) at `at`: room for the run in one move, then its rows.
    template <class Row>
    void insertRun(QList<Row> &rows, const QList<Row> &next, qsizetype at, qsizetype count)
    {
        beginInsertRows({}, int(at), int(at + count - 1));
        rows.insert(at, count, next.at(at));
        std::copy(next.cbegin() + at + 1, next.cbegin() + at + count, rows.begin() + at + 1);
        endInsertRows();
    }

    // The kept rows [first, last), standing where next has them: each that differs is taken over and
    // reported, a run of them at a time.
    template <class Row>
    void takeOverChanged(QList<Row> &rows, const QList<Row> &next, qsizetype first, qsizetype last)
    {
        for (qsizetype i = first; i < last;) {
            if (rows.at(i) == next.at(i)) {
                ++i;
                continue;
            }
            const qsizetype runStart = i;
            for (; i < last && !(rows.at(i) == next.at(i)); ++i)
                rows[i] = next.at(i);
            emit dataChanged(index(int(runStart)), index(int(i - 1)));
        }
    }
};
