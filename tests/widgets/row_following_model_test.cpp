// A list model that takes each new list row by row: the rows end equal to the new list, the model
// stays consistent through every signal, and the rows kept are the same rows to a view (its
// selection and persistent indexes follow them) unless the kept rows changed their order.

#include "widgets/row_following_model.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Row
{
    qint64 id = 0;
    QString text;
    friend bool operator==(const Row &, const Row &) = default;
};

class RowsModel : public RowFollowingModel
{
public:
    using RowFollowingModel::RowFollowingModel;

    void setRows(const QList<Row> &rows)
    {
        followRows(m_rows, rows, [](const Row &r) { return r.id; });
    }
    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const Row &row = m_rows.at(index.row());
        if (role == Qt::UserRole)
            return row.id;
        return role == Qt::DisplayRole ? QVariant(row.text) : QVariant();
    }

private:
    QList<Row> m_rows;
};

QList<Row> rows(std::initializer_list<qint64> ids)
{
    QList<Row> made;
    for (const qint64 id : ids)
        made.append({id, QStringLiteral("row %1").arg(id)});
    return made;
}

QList<Row> evenAndOdd()
{
    QList<Row> made;
    for (qint64 id = 100; id > 0; --id)
        made.append({id, QStringLiteral("row %1").arg(id)});
    return made;
}

QList<Row> evenOnly()
{
    QList<Row> made = evenAndOdd();
    made.removeIf([](const Row &r) { return r.id % 2 == 1; });
    return made;
}

QList<Row> changed(QList<Row> list, qint64 id)
{
    for (Row &row : list)
        if (row.id == id)
            row.text += QStringLiteral(" changed");
    return list;
}

// Fails on every complaint of the model tester.
QStringList g_complaints;
void collectComplaints(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_complaints << message;
}

// Runs `check` on a model that holds `before`, watched by the model tester throughout; fails on
// every complaint of the tester.
template <class Check> void onWatchedModel(const QList<Row> &before, Check check)
{
    g_complaints.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectComplaints);
    {
        RowsModel model;
        model.setRows(before);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        check(model);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_complaints.isEmpty()) << g_complaints.join(u'\n').toStdString();
}

} // namespace

TEST(RowFollowingModelTest, TakesEachNewListRowByRowAndKeepsTheRowsItKeeps)
{
    struct Case
    {
        const char *name;
        QList<Row> before;
        QList<Row> after;
        bool reset; // the kept rows changed their order: the model starts again
    };
    const std::vector<Case> cases = {
        {"a row added on top", rows({5, 4, 3, 2, 1}), rows({6, 5, 4, 3, 2, 1}), false},
        {"a row added in the middle", rows({5, 4, 2, 1}), rows({5, 4, 3, 2, 1}), false},
        {"rows added at the end", rows({5, 4}), rows({5, 4, 3, 2}), false},
        {"a row taken out", rows({5, 4, 3, 2, 1}), rows({5, 4, 2, 1}), false},
        {"runs taken out and others added", rows({9, 8, 7, 6, 5, 4, 3}), rows({10, 9, 6, 5, 2}), false},
        {"a row changed", rows({3, 2, 1}), changed(rows({3, 2, 1}), 2), false},
        {"nothing changed", rows({3, 2, 1}), rows({3, 2, 1}), false},
        {"from none", rows({}), rows({3, 2, 1}), false},
        {"to none", rows({3, 2, 1}), rows({}), false},
        {"two kept rows swapped", rows({4, 3, 2, 1}), rows({4, 2, 3, 1}), true},
        {"a search that leaves every other row", evenAndOdd(), evenOnly(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        onWatchedModel(c.before, [&c](RowsModel &model) {
            QList<QPersistentModelIndex> held;
            for (int row = 0; row < model.rowCount(); ++row)
                held.append(QPersistentModelIndex(model.index(row, 0)));
            QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
            QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

            model.setRows(c.after);

            EXPECT_EQ(model.rows(), c.after);
            EXPECT_EQ(resets.size(), c.reset ? 1 : 0);
            EXPECT_EQ(changes.size(), c.name == std::string("a row changed") ? 1 : 0);
            for (int i = 0; i < held.size(); ++i) {
                const qint64 id = c.before.at(i).id;
                const bool kept =
                    std::any_of(c.after.cbegin(), c.after.cend(), [id](const Row &r) { return r.id == id; });
                if (c.reset || !kept) {
                    EXPECT_FALSE(held.at(i).isValid()) << "row " << id;
                } else {
                    ASSERT_TRUE(held.at(i).isValid()) << "row " << id;
                    EXPECT_EQ(held.at(i).data(Qt::UserRole).toLongLong(), id);
                }
            }
        });
    }
}

namespace {

// What a model told its views, one word a signal: "+2..3" rows inserted, "-1..1" removed, "~0..1"
// changed, "reset".
QStringList toldSignals(RowsModel &model, const QList<Row> &after)
{
    QStringList told;
    const auto range = [&told](const char *sign, int first, int last) {
        told << QStringLiteral("%1%2..%3").arg(QLatin1String(sign)).arg(first).arg(last);
    };
    // The connections end with this call: they hold its locals.
    const QObject listening;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &listening,
                     [&](const QModelIndex &, int first, int last) { range("+", first, last); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &listening,
                     [&](const QModelIndex &, int first, int last) { range("-", first, last); });
    QObject::connect(
        &model, &QAbstractItemModel::dataChanged, &listening,
        [&](const QModelIndex &from, const QModelIndex &to) { range("~", from.row(), to.row()); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &listening,
                     [&] { told << QStringLiteral("reset"); });
    model.setRows(after);
    return told;
}

QList<Row> counted(qint64 count)
{
    QList<Row> made;
    for (qint64 id = 1; id <= count; ++id)
        made.append({id, QStringLiteral("row %1").arg(id)});
    return made;
}

// The rows of `count` with every other one of the first `taken` * 2 taken out: `taken` runs.
QList<Row> withRunsTakenOut(qint64 count, qint64 taken)
{
    QList<Row> made = counted(count);
    made.removeIf([taken](const Row &r) { return r.id % 2 == 0 && r.id <= 2 * taken; });
    return made;
}

// What withRunsTakenOut tells, the runs from the end.
QStringList runsRemoved(qint64 taken)
{
    QStringList told;
    for (qint64 run = taken - 1; run >= 0; --run)
        told << QStringLiteral("-%1..%1").arg(2 * run + 1);
    return told;
}

} // namespace

// A new list is followed with the fewest signals: the rows shared at both ends stay, the rows between
// are followed by id, and only a change of order among the kept rows, a repeated id among the rows
// between or too many runs starts the model again.
TEST(RowFollowingModelTest, TellsTheViewsOnlyTheRowsThatCameLeftOrChanged)
{
    struct Case
    {
        const char *name;
        QList<Row> before;
        QList<Row> after;
        QStringList told;
    };
    const qint64 most = RowFollowingModel::kMostRuns;
    const std::vector<Case> cases = {
        {"a row added at the front", rows({3, 2, 1}), rows({4, 3, 2, 1}), {"+0..0"}},
        {"a row added in the middle", rows({5, 4, 2, 1}), rows({5, 4, 3, 2, 1}), {"+2..2"}},
        {"rows added at the end", rows({5, 4}), rows({5, 4, 3, 2}), {"+2..3"}},
        {"a row removed", rows({5, 4, 3, 2, 1}), rows({5, 4, 2, 1}), {"-2..2"}},
        {"a row changed", rows({3, 2, 1}), changed(rows({3, 2, 1}), 2), {"~1..1"}},
        {"two rows side by side changed",
         rows({3, 2, 1}),
         changed(changed(rows({3, 2, 1}), 3), 2),
         {"~0..1"}},
        {"a change among the rows between and one in the shared end",
         rows({4, 3, 2, 1}),
         changed(changed(rows({5, 4, 3, 1}), 4), 1),
         {"-2..2", "+0..0", "~1..1", "~3..3"}},
        {"one row left and another came between kept rows, one of them changed",
         rows({6, 5, 4, 3, 2, 1}),
         changed(rows({7, 6, 4, 3, 2}), 4),
         {"-5..5", "-1..1", "+0..0", "~2..2"}},
        {"a row moved", rows({5, 4, 3, 2, 1}), rows({5, 2, 4, 3, 1}), {"reset"}},
        {"an id repeated beside its twin", rows({3, 2, 1}), rows({3, 2, 2, 1}), {"+2..2"}},
        {"an id repeated among the rows between", rows({4, 3, 2, 1}), rows({9, 2, 2, 8}), {"reset"}},
        {"as many runs as are followed", counted(50), withRunsTakenOut(50, most), runsRemoved(most)},
        {"one run more", counted(50), withRunsTakenOut(50, most + 1), {"reset"}},
        {"nothing changed", rows({3, 2, 1}), rows({3, 2, 1}), {}},
        {"from none", rows({}), rows({3, 2, 1}), {"+0..2"}},
        {"to none", rows({3, 2, 1}), rows({}), {"-0..2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        onWatchedModel(c.before, [&c](RowsModel &model) {
            const QStringList told = toldSignals(model, c.after);
            EXPECT_EQ(model.rows(), c.after);
            EXPECT_EQ(told, c.told);
        });
    }
}
