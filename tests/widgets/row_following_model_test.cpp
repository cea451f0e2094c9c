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
    const QtMessageHandler previous = qInstallMessageHandler(collectComplaints);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_complaints.clear();
        RowsModel model;
        model.setRows(c.before);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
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
        EXPECT_TRUE(g_complaints.isEmpty()) << g_complaints.join(u'\n').toStdString();
    }
    qInstallMessageHandler(previous);
}
