#pragma once

// Room in the arrays of long lists. A list read again after every change is allocated once at the
// size it will have, with a share more at both ends: a newest-first list takes new rows at its
// front, and a list read again may have grown. Growing a list step by step instead copies every row
// read so far and leaves it with up to twice the rows' memory, which a large book pays for each of
// its long lists twice while a reload builds the new one beside the old.

#include <QList>
#include <algorithm>
#include <utility>

namespace ListRoom {

// The spare rows kept at each end of a list of `rows` rows.
constexpr qsizetype spareFor(qsizetype rows)
{
    return rows / 16 + 16;
}

// An empty list with room for `rows` rows and the spare at each end: rows appended up to that
// count go in without a copy, and as many as the spare go in before the first one.
template <class T> QList<T> forRows(qsizetype rows)
{
    const qsizetype spare = spareFor(rows);
    QArrayDataPointer<T> data(QTypedArrayData<T>::allocate(spare + rows + spare));
    data.setBegin(data.data() + spare);
    return QList<T>(std::move(data));
}

// `list`'s rows moved (not copied) into a list made for as many: for a list that grew past its
// room or holds far fewer rows than it has room for.
template <class T> QList<T> refit(QList<T> list)
{
    QList<T> fitting = forRows<T>(list.size());
    for (T &row : list)
        fitting.append(std::move(row));
    return fitting;
}

// Puts `row` in at `at`, moving the rows on the shorter side of it: those before it go one place
// towards the front, into the room there, when they are fewer. QList::insert moves every row
// after the place, and a newest-first list takes most of its new rows near its front.
template <class T> void insertAt(QList<T> &list, qsizetype at, T row)
{
    if (at == 0 || at >= list.size() - at) {
        list.insert(at, std::move(row));
        return;
    }
    list.prepend(T());
    std::move(list.begin() + 1, list.begin() + at + 1, list.begin());
    list[at] = std::move(row);
}

// Takes out the row at `at`, moving the rows on the shorter side of it, as insertAt() does.
template <class T> void removeAt(QList<T> &list, qsizetype at)
{
    if (at == 0 || at >= list.size() - at - 1) {
        list.remove(at);
        return;
    }
    std::move_backward(list.begin(), list.begin() + at, list.begin() + at + 1);
    list.removeFirst();
}

} // namespace ListRoom
