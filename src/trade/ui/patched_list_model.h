#pragma once

#include <QAbstractListModel>
#include <algorithm>
#include <iterator>
#include <vector>

// A list model that follows a list changing a few rows at a time. A reset would make a view forget
// its scroll position, its current row and its selection on every posting; here the rows the two
// lists share at their start and at their end stay where they are, only the rows between them are
// removed and inserted, and a kept row whose content differs is reported changed.
class PatchedListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Makes `rows` equal to `next`. `sameRow` tells whether two rows stand for the same record (its
    // id); records that compare unequal with == are reported changed.
    template <class Row, class SameRow>
    void patchRows(std::vector<Row> &rows, std::vector<Row> next, SameRow sameRow)
    {
        const std::size_t oldCount = rows.size();
        const std::size_t newCount = next.size();
        std::size_t head = 0;
        while (head < oldCount && head < newCount && sameRow(rows[head], next[head]))
            ++head;
        std::size_t tail = 0;
        while (tail < oldCount - head && tail < newCount - head &&
               sameRow(rows[oldCount - 1 - tail], next[newCount - 1 - tail]))
            ++tail;
        const std::size_t oldSpan = oldCount - head - tail;
        const std::size_t newSpan = newCount - head - tail;
        if (oldSpan > 0) {
            beginRemoveRows({}, int(head), int(head + oldSpan - 1));
            rows.erase(rows.begin() + qsizetype(head), rows.begin() + qsizetype(head + oldSpan));
            endRemoveRows();
        }
        if (newSpan > 0) {
            beginInsertRows({}, int(head), int(head + newSpan - 1));
            rows.insert(rows.begin() + qsizetype(head),
                        std::make_move_iterator(next.begin() + qsizetype(head)),
                        std::make_move_iterator(next.begin() + qsizetype(head + newSpan)));
            endInsertRows();
        }
        // The kept rows at both ends: each one that differs is taken over and reported, in runs.
        const auto takeOver = [&](std::size_t first, std::size_t last) {
            std::size_t i = first;
            while (i < last) {
                if (rows[i] == next[i]) {
                    ++i;
                    continue;
                }
                const std::size_t runStart = i;
                for (; i < last && !(rows[i] == next[i]); ++i)
                    rows[i] = std::move(next[i]);
                emit dataChanged(index(int(runStart)), index(int(i - 1)));
            }
        };
        takeOver(0, head);
        takeOver(head + newSpan, newCount);
    }
};
