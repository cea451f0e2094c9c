#include "core/newest_first_list.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

struct Row
{
    qint64 id = 0;
    qint64 secs = 0;
    int version = 0;

    bool operator==(const Row &) const = default;
};

qint64 secsOf(const Row &row)
{
    return row.secs;
}

// What a full read lists: newest first, then the higher id first.
QList<Row> sorted(QList<Row> rows)
{
    std::sort(rows.begin(), rows.end(),
              [](const Row &a, const Row &b) { return std::pair(a.secs, a.id) > std::pair(b.secs, b.id); });
    return rows;
}

// Replays the steps on the ids of the list before them, as a list model does: a row put in or
// written over is read from the list as it ends, once every step is taken.
std::vector<qint64> replayed(const QList<Row> &before, const QList<RowStep> &steps, const QList<Row> &after)
{
    std::vector<qint64> ids;
    for (const Row &row : before)
        ids.push_back(row.id);
    const std::vector<qsizetype> fresh = followRowSteps(
        steps, [&](qsizetype at) { ids.erase(ids.begin() + at); },
        [&](qsizetype at) { ids.insert(ids.begin() + at, -1); });
    for (const qsizetype at : fresh)
        ids[std::size_t(at)] = after.at(at).id;
    return ids;
}

std::vector<qint64> idsOf(const QList<Row> &rows)
{
    std::vector<qint64> ids;
    for (const Row &row : rows)
        ids.push_back(row.id);
    return ids;
}

} // namespace

// Each change to a list of rows in the order a read gives them (one second holding three rows):
// the list ends as a read of the changed rows lists them, and its steps, replayed on the list as it
// was, give the same rows with only the changed ones read anew.
TEST(NewestFirstList, APlacedRowStandsWhereAReadListsItAndItsStepsLeadThere)
{
    const QList<Row> start = sorted({{1, 100}, {2, 200}, {3, 200}, {4, 200}, {5, 300}, {6, 400}});
    struct Case
    {
        const char *name;
        std::vector<std::pair<qint64, std::optional<Row>>> changes;
        std::vector<RowStep::Kind> kinds;
    };
    using K = RowStep::Kind;
    const Case cases[] = {
        {"a new row, newest of all", {{7, Row{7, 500}}}, {K::Inserted}},
        {"a new row, oldest of all", {{7, Row{7, 50}}}, {K::Inserted}},
        {"a new row inside a second", {{7, Row{7, 200}}}, {K::Inserted}},
        {"a row written over in its place", {{3, Row{3, 200, 1}}}, {K::Replaced}},
        {"a row taken out", {{3, std::nullopt}}, {K::Removed}},
        {"the last row taken out", {{1, std::nullopt}}, {K::Removed}},
        {"a row moved to the front", {{2, Row{2, 900}}}, {K::Removed, K::Inserted}},
        {"a row moved within its neighbours' times", {{5, Row{5, 350}}}, {K::Replaced}},
        {"an unknown row taken out", {{9, std::nullopt}}, {}},
        {"several rows at once",
         {{6, std::nullopt}, {1, Row{1, 600}}, {4, Row{4, 200, 2}}, {8, Row{8, 250}}},
         {K::Removed, K::Removed, K::Inserted, K::Replaced, K::Inserted}},
    };
    for (const Case &c : cases) {
        NewestFirstList<Row> list(secsOf, start);
        QList<Row> expected = start;
        QList<RowStep> steps;
        for (const auto &[id, row] : c.changes) {
            list.place(id, row, steps);
            expected.removeIf([id](const Row &r) { return r.id == id; });
            if (row)
                expected.append(*row);
        }
        expected = sorted(expected);
        EXPECT_EQ(list.rows(), expected) << c.name;
        std::vector<RowStep::Kind> kinds;
        for (const RowStep &step : steps)
            kinds.push_back(step.kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_EQ(replayed(start, steps, list.rows()), idsOf(expected)) << c.name;
        for (const Row &row : expected)
            EXPECT_EQ(list.indexOf(row.id), expected.indexOf(row)) << c.name << " row " << row.id;
    }
}

// A list read in the order of its times alone may hold the rows of one second by rising id; each
// is still found, so a change to one of them replaces it rather than listing it twice.
TEST(NewestFirstList, RowsOfOneSecondInAnyOrderAreFound)
{
    NewestFirstList<Row> list(secsOf, {{9, 300}, {2, 200}, {5, 200}, {7, 200}, {1, 100}});
    for (const qint64 id : {2, 5, 7})
        EXPECT_EQ(list.indexOf(id), list.rows().indexOf(Row{id, 200})) << id;
    QList<RowStep> steps;
    list.place(5, Row{5, 200, 1}, steps);
    list.place(7, std::nullopt, steps);
    EXPECT_EQ(idsOf(list.rows()), (std::vector<qint64>{9, 2, 5, 1}));
    EXPECT_EQ(list.rows().at(2).version, 1);
    EXPECT_EQ(list.indexOf(7), std::nullopt);
}

// A copy handed to a worker keeps the list as it was when taken; a new list forgets the old ids.
TEST(NewestFirstList, ACopyKeepsItsRowsAndANewListItsOwnIds)
{
    NewestFirstList<Row> list(secsOf, {{2, 200}, {1, 100}});
    const QList<Row> copy = list.rows();
    QList<RowStep> steps;
    list.place(3, Row{3, 300}, steps);
    EXPECT_EQ(copy, (QList<Row>{{2, 200}, {1, 100}}));
    EXPECT_EQ(list.size(), 3);
    const QList<Row> old = list.replace({{4, 400}});
    EXPECT_EQ(old.size(), 3);
    EXPECT_EQ(list.indexOf(2), std::nullopt);
    EXPECT_EQ(list.indexOf(4), 0);
}

namespace {

// The patch of `before` that the rows of `after`, read in this order, give.
ListPatch<Row> patchOf(const QList<Row> &before, const QList<Row> &after, quint64 base = 0)
{
    ListDiff<Row> diff(before, secsOf, base);
    for (const Row &row : after)
        diff.take(row);
    return diff.finish();
}

} // namespace

// A list read again is patched to what was read, whatever changed where: rows put in, taken out,
// written over or moved at either end and between, rows of one second in another order, everything
// or nothing. The patch holds only the rows that changed, and the list finds every row it holds.
TEST(NewestFirstList, APatchOfARowsReadAgainLeavesTheRowsRead)
{
    const QList<Row> start = sorted({{1, 100},
                                     {2, 200},
                                     {3, 200},
                                     {4, 200},
                                     {5, 300},
                                     {6, 400},
                                     {7, 500},
                                     {8, 600},
                                     {9, 700},
                                     {10, 800}});
    const auto without = [&](std::initializer_list<qint64> ids) {
        QList<Row> rows = start;
        rows.removeIf([&](const Row &r) { return std::find(ids.begin(), ids.end(), r.id) != ids.end(); });
        return rows;
    };
    const auto with = [&](QList<Row> rows, std::initializer_list<Row> added) {
        rows.append(QList<Row>(added));
        return sorted(rows);
    };
    struct Case
    {
        const char *name;
        QList<Row> after;
        qsizetype changedRows;
    };
    QList<Row> edited = start;
    edited[4].version = 1;
    QList<Row> twoEdited = edited;
    twoEdited[9].version = 1;
    QList<Row> moved = without({5});
    moved = with(moved, {{5, 750}});
    QList<Row> reordered = start;
    std::swap(reordered[6], reordered[8]); // the three rows of second 200
    const Case cases[] = {
        {"unchanged", start, 0},
        {"a new row first", with(start, {{11, 900}}), 1},
        {"a new row last", with(start, {{11, 50}}), 1},
        {"new rows between", with(start, {{11, 250}, {12, 650}, {13, 650}}), 3},
        {"a new row in a second held", with(start, {{11, 200}}), 4},
        {"the first row gone", without({10}), 0},
        {"the last row gone", without({1}), 0},
        {"rows gone between", without({3, 7, 8}), 2},
        {"one row written over", edited, 1},
        {"two rows written over", twoEdited, 2},
        {"a row moved", moved, 1},
        {"a second in another order", reordered, 3},
        {"rows put in, taken out and written over",
         with(without({1, 6, 9}), {{11, 900}, {12, 350}, {6, 150}}), 3},
        {"everything gone", {}, 0},
    };
    for (const Case &c : cases) {
        NewestFirstList<Row> list(secsOf, start);
        list.noteEveryRow();
        ListPatch<Row> patch = patchOf(list.rows(), c.after, list.version());
        EXPECT_EQ(patch.rows.size(), c.changedRows) << c.name;
        ASSERT_TRUE(list.apply(std::move(patch))) << c.name;
        EXPECT_EQ(list.rows(), c.after) << c.name;
        for (const Row &row : c.after)
            EXPECT_EQ(list.indexOf(row.id), std::optional<qsizetype>(&row - c.after.constData())) << c.name;
        for (const Row &row : start) {
            const bool kept =
                std::any_of(c.after.cbegin(), c.after.cend(), [&](const Row &r) { return r.id == row.id; });
            EXPECT_EQ(list.indexOf(row.id).has_value(), kept) << c.name;
        }
    }
    NewestFirstList<Row> empty(secsOf);
    ASSERT_TRUE(empty.apply(patchOf({}, start, empty.version())));
    EXPECT_EQ(empty.rows(), start);
}

// A patch is of the list as it stood when it was worked out: one that comes after a change to the
// list changes nothing. A list no copy shares is patched where it lies, without a second array.
TEST(NewestFirstList, APatchAppliesInPlaceToTheListItWasWorkedOutFor)
{
    QList<Row> rows;
    rows.reserve(64);
    rows.append(sorted({{1, 100}, {2, 200}, {3, 300}, {4, 400}}));
    NewestFirstList<Row> list(secsOf, std::move(rows));
    ListPatch<Row> stale = patchOf(list.rows(), sorted({{5, 500}, {4, 400}, {1, 100}}), list.version());
    list.insert({6, 600});
    EXPECT_FALSE(list.apply(stale));
    EXPECT_EQ(idsOf(list.rows()), (std::vector<qint64>{6, 4, 3, 2, 1}));

    const Row *const lies = list.rows().constData();
    ASSERT_TRUE(list.apply(
        patchOf(list.rows(), sorted({{7, 700}, {5, 500}, {4, 400}, {2, 250}, {1, 100}}), list.version())));
    EXPECT_EQ(idsOf(list.rows()), (std::vector<qint64>{7, 5, 4, 2, 1}));
    EXPECT_EQ(list.rows().constData(), lies);
}
