#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>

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
    // Makes `rows` equal to `next`. Records are told apart by `idOf`; when the records both lists
    // hold come in another order (or an id repeats), or too many runs change, the model is reset.
    template <class Row, class IdOf> void followRows(QList<Row> &rows, const QList<Row> &next, IdOf idOf)
    {
        QHash<qint64, qsizetype> nextAt;
        nextAt.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            nextAt.insert(idOf(next.at(i)), i);
        bool inOrder = nextAt.size() == next.size();
        qsizetype last = -1;
        QHash<qint64, qsizetype> seen;
        for (qsizetype i = 0; inOrder && i < rows.size(); ++i) {
            const qint64 id = idOf(rows.at(i));
            if (seen.contains(id))
                inOrder = false;
            seen.insert(id, i);
            if (const auto at = nextAt.constFind(id); at != nextAt.cend()) {
                inOrder = inOrder && *at > last;
                last = *at;
            }
        }
        qsizetype runs = 0;
        for (qsizetype i = 0; inOrder && i < rows.size(); ++i)
            if (!nextAt.contains(idOf(rows.at(i))) && (i == 0 || nextAt.contains(idOf(rows.at(i - 1)))))
                ++runs;
        for (qsizetype i = 0; inOrder && i < next.size(); ++i)
            if (!seen.contains(idOf(next.at(i))) && (i == 0 || seen.contains(idOf(next.at(i - 1)))))
                ++runs;
        if (!inOrder || runs > kMostRuns) {
            beginResetModel();
            rows = next;
            endResetModel();
            return;
        }
        // The rows that left, from the end, a run at a time.
        for (qsizetype row = rows.size() - 1; row >= 0;) {
            if (nextAt.contains(idOf(rows.at(row)))) {
                --row;
                continue;
            }
            qsizetype first = row;
            while (first > 0 && !nextAt.contains(idOf(rows.at(first - 1))))
                --first;
            beginRemoveRows({}, int(first), int(row));
            rows.remove(first, row - first + 1);
            endRemoveRows();
            row = first - 1;
        }
        // What is left stands in the new order: the new rows come before the next row kept.
        for (qsizetype i = 0; i < next.size();) {
            const qsizetype kept = i < rows.size() ? nextAt.value(idOf(rows.at(i))) : next.size();
            if (kept == i) {
                if (!(rows.at(i) == next.at(i))) {
                    rows[i] = next.at(i);
                    emit dataChanged(index(int(i)), index(int(i)));
                }
                ++i;
                continue;
            }
            beginInsertRows({}, int(i), int(kept - 1));
            for (qsizetype k = i; k < kept; ++k)
                rows.insert(k, next.at(k));
            endInsertRows();
            i = kept;
        }
    }
};
