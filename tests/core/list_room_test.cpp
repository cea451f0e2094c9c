// A row put in or taken out of a long list moves the rows on the shorter side of it; the list ends
// as QList::insert and QList::remove leave it, wherever the place, with or without room at its
// front, and a copy that shared the list keeps its rows.

#include "core/list_room.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace {

QList<QString> numbered(qsizetype count, bool withRoom)
{
    QList<QString> list = withRoom ? ListRoom::forRows<QString>(count) : QList<QString>();
    for (qsizetype i = 0; i < count; ++i)
        list.append(QString::number(i));
    return list;
}

} // namespace

TEST(ListRoom, InsertAtAndRemoveAtLeaveTheRowsOfInsertAndRemove)
{
    constexpr qsizetype count = 9;
    for (const bool withRoom : {true, false}) {
        for (qsizetype at = 0; at <= count; ++at) {
            SCOPED_TRACE(testing::Message() << (withRoom ? "with room, " : "without room, ") << "at " << at);
            QList<QString> expected = numbered(count, withRoom);
            expected.insert(at, QStringLiteral("new"));
            QList<QString> list = numbered(count, withRoom);
            const QList<QString> shared = list;
            ListRoom::insertAt(list, at, QStringLiteral("new"));
            EXPECT_EQ(list, expected);
            EXPECT_EQ(shared, numbered(count, withRoom));

            if (at == count)
                continue;
            expected = numbered(count, withRoom);
            expected.remove(at);
            list = numbered(count, withRoom);
            const QList<QString> sharedAgain = list;
            ListRoom::removeAt(list, at);
            EXPECT_EQ(list, expected);
            EXPECT_EQ(sharedAgain, numbered(count, withRoom));
        }
    }
}

TEST(ListRoom, RowsPutInAndTakenOutNearTheFrontOneAfterAnotherKeepTheirOrder)
{
    // A run of postings and deletions near the front uses up the room there and makes more.
    QList<QString> list = numbered(40, true);
    std::vector<QString> model(list.cbegin(), list.cend());
    for (int step = 0; step < 200; ++step) {
        const qsizetype at = step % 7;
        if (step % 3 == 2) {
            ListRoom::removeAt(list, at);
            model.erase(model.begin() + at);
        } else {
            const QString row = QStringLiteral("p%1").arg(step);
            ListRoom::insertAt(list, at, row);
            model.insert(model.begin() + at, row);
        }
        ASSERT_EQ(std::vector<QString>(list.cbegin(), list.cend()), model) << "after step " << step;
    }
}
