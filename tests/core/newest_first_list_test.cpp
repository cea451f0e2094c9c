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
    std::vector<qsizetype> fresh;
    for (const RowStep &step : steps) {
        switch (step.kind) {
        case RowStep::Kind::Removed:
            ids.erase(ids.begin() + step.at);
            std::erase(fresh, step.at);
            for (qsizetype &at : fresh)
                at -= at > step.at ? 1 : 0;
            break;
        case RowStep::Kind::Inserted:
            for (qsizetype &at : fresh)
                at += at >= step.at ? 1 : 0;
            ids.insert(ids.begin() + step.at, -1);
            fresh.push_back(step.at);
            break;
        case RowStep::Kind::Replaced:
            fresh.push_back(step.at);
            break;
        }
    }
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
