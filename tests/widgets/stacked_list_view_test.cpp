// The list that places its rows itself, beside a plain list view over the same rows of differing
// heights: the same rows at the same places after rows come, go and change, found at the same
// points; a row taken out of a long list asks the delegate for no size; rows measured late never
// move the row at the top of the view.

#include "support/recording_ports.h"
#include "support/wait_until.h"
#include "widgets/stacked_list_view.h"

#include <QHBoxLayout>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <functional>

namespace {

// Counts the sizes the view asks for.
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++asked;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int asked = 0;
};

// Counts the places asked of the list.
class CountingView : public StackedListView
{
public:
    QRect visualRect(const QModelIndex &index) const override
    {
        ++places;
        return StackedListView::visualRect(index);
    }
    mutable int places = 0;
    using StackedListView::setSelection;
};

class PlainView : public QListView
{
public:
    using QListView::setSelection;
};

// The rows selected by a rectangle of the viewport, top to bottom.
template <class View> QList<int> selectedBy(View *view, const QRect &rect)
{
    view->setSelection(rect, QItemSelectionModel::ClearAndSelect);
    QList<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStandardItem *rowOf(int height)
{
    auto *item = new QStandardItem(QStringLiteral("Row %1").arg(height));
    item->setSizeHint(QSize(200, height));
    return item;
}

class StackedListViewTest : public PortsTest
{
protected:
    void SetUp() override
    {
        PortsTest::SetUp();
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(plain);
        layout->addWidget(stacked);
        plain->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        plain->setSelectionMode(QAbstractItemView::ExtendedSelection);
        stacked->setSelectionMode(QAbstractItemView::ExtendedSelection);
        stacked->setItemDelegate(delegate);
        window.resize(640, 400);
    }
    void fill(int rows, const std::function<int(int)> &height)
    {
        model.clear();
        for (int row = 0; row < rows; ++row)
            model.appendRow(rowOf(height(row)));
    }
    void showBoth()
    {
        plain->setModel(&model);
        stacked->setModel(&model);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    void settle()
    {
        processEvents();
        ASSERT_TRUE(waitUntil([this] { return stacked->unmeasuredRows() == 0; }));
    }

    QWidget window;
    PlainView *plain = new PlainView;
    CountingView *stacked = new CountingView;
    CountingDelegate *delegate = new CountingDelegate(stacked);
    QStandardItemModel model;
};

} // namespace

TEST_F(StackedListViewTest, PlacesAndFindsEveryRowAsAPlainListViewAfterEachChange)
{
    fill(300, [](int row) { return 18 + row % 4 * 11; });
    showBoth();
    struct Change
    {
        const char *name;
        std::function<void()> run;
    };
    const QList<Change> changes{
        {"as shown", [] {}},
        {"rows put in at the top", [this] { model.insertRows(0, 3); }},
        {"rows put in the middle",
         [this] {
             model.insertRow(40, rowOf(70));
             model.insertRow(40, rowOf(5));
         }},
        {"rows taken out", [this] { model.removeRows(10, 7); }},
        {"a row grown", [this] { model.item(25)->setSizeHint(QSize(200, 90)); }},
        {"more rows put in than are measured at once", [this] { model.insertRows(100, 900); }},
        {"a long run taken out", [this] { model.removeRows(50, 700); }},
        {"the last row taken out", [this] { model.removeRow(model.rowCount() - 1); }},
        {"every row anew", [this] { fill(120, [](int row) { return 30 + row % 3; }); }},
        {"every row taken out", [this] { model.removeRows(0, model.rowCount()); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        change.run();
        settle();
        plain->scrollToTop();
        stacked->scrollToTop();
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            const QRect want = plain->visualRect(index);
            const QRect got = stacked->visualRect(index);
            ASSERT_EQ(got.top(), want.top()) << "row " << row;
            ASSERT_EQ(got.height(), want.height()) << "row " << row;
            ASSERT_EQ(got.width(), stacked->viewport()->width());
            if (got.bottom() < stacked->viewport()->height()) {
                ASSERT_EQ(stacked->indexAt(got.center()), index) << "row " << row;
                ASSERT_EQ(stacked->indexAt(QPoint(3, got.bottom())), index) << "row " << row;
            }
        }
        // A click's point, a drag over rows, one from the top, one past the last row, one below the rows.
        for (const QRect &rect : {QRect(5, 20, 1, 1), QRect(5, 37, 60, 150), QRect(5, 0, 60, 90),
                                  QRect(5, 150, 60, 2000), QRect(5, 1500, 60, 40)}) {
            ASSERT_EQ(selectedBy(stacked, rect), selectedBy(plain, rect)) << rect.y() << "+" << rect.height();
        }
        const int last = model.rowCount() - 1;
        const int height = last < 0 ? 0 : plain->visualRect(model.index(last, 0)).bottom() + 1;
        EXPECT_EQ(stacked->viewportSizeHint().height(), height);
        if (last >= 0) {
            stacked->scrollTo(model.index(last, 0));
            EXPECT_TRUE(stacked->viewport()->rect().contains(stacked->visualRect(model.index(last, 0))));
        }
    }
}

TEST_F(StackedListViewTest, AChangeInALongListMeasuresAndPlacesOnlyTheRowsInIt)
{
    fill(20'000, [](int row) { return row % 2 ? 72 : 24; });
    showBoth();
    for (const auto &[name, change] : QList<std::pair<const char *, std::function<void()>>>{
             {"a row taken out", [this] { model.removeRows(9'000, 2); }},
             {"a row put in", [this] { model.insertRow(100, rowOf(72)); }},
             {"a row changed", [this] { model.item(5'000)->setText(QStringLiteral("changed")); }},
             {"every row told changed in what it shows", [this] {
                  stacked->setSizeRoles({Qt::SizeHintRole});
                  emit model.dataChanged(model.index(0, 0), model.index(model.rowCount() - 1, 0),
                                         {Qt::DisplayRole});
              }}}) {
        SCOPED_TRACE(name);
        delegate->asked = 0;
        stacked->places = 0;
        change();
        settle();
        EXPECT_LE(stacked->places, 100) << "the list placed every row of the change";
        stacked->viewport()->repaint();
        EXPECT_LE(delegate->asked, 2) << "the list laid out more rows than changed";
    }
}

TEST_F(StackedListViewTest, RowsMeasuredLateLeaveTheRowAtTheTopWhereItStands)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first rows are short, so the others stand at a height guessed too small until measured;
    // the list is scrolled before the event loop turns, while they are.
    fill(20'000, [](int row) { return row < 64 ? 10 : 40; });
    stacked->setModel(&model);
    const QModelIndex far = model.index(15'000, 0);
    stacked->scrollTo(far, QAbstractItemView::PositionAtTop);
    ASSERT_EQ(stacked->unmeasuredRows(), 20'000 - 64 - 1) << "rows above the one shown were measured already";
    settle();
    EXPECT_EQ(stacked->visualRect(far).top(), 0);
    EXPECT_EQ(stacked->viewportSizeHint().height(), 64 * 10 + (20'000 - 64) * 40);
}

// A day's header is a row that no key reaches: Home, or Up onto the day's first row, brings it into
// view with the row it leads, so the rows' day is never left above the view.
TEST_F(StackedListViewTest, TheRowsAKeyCannotReachComeIntoViewWithTheRowTheyLead)
{
    // Days of a gap, a header and four rows.
    fill(600, [](int row) { return row % 6 == 0 ? 12 : row % 6 == 1 ? 26 : 60; });
    for (int row = 0; row < model.rowCount(); row += 6) {
        model.item(row)->setFlags(Qt::NoItemFlags);
        model.item(row + 1)->setFlags(Qt::NoItemFlags);
    }
    showBoth();
    stacked->setFocus();
    const struct
    {
        const char *name;
        int current;
        Qt::Key key;
        int lead; // the first row that must stand in view
    } cases[] = {
        {"Home from the end", 599, Qt::Key_Home, 0},
        {"Up onto a day's first row", 303, Qt::Key_Up, 300},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        stacked->setCurrentIndex(model.index(c.current, 0));
        stacked->scrollTo(model.index(c.current, 0), QAbstractItemView::PositionAtTop);
        QTest::keyClick(stacked, c.key);
        const QModelIndex current = stacked->currentIndex();
        ASSERT_TRUE(current.isValid());
        ASSERT_EQ(current.row(), c.lead + 2);
        EXPECT_GE(stacked->visualRect(model.index(c.lead, 0)).top(), 0);
        EXPECT_LE(stacked->visualRect(current).bottom(), stacked->viewport()->height());
    }
}

TEST_F(StackedListViewTest, WhatAScrollLeavesOnTheScreenIsTheRowsAtTheirPlaces)
{
    fill(2000, [](int row) { return 18 + row % 5 * 9; });
    showBoth();
    QScreen *screen = window.screen();
    for (int step : {37, 37, 120, -50, 300, -13}) {
        SCOPED_TRACE(step);
        stacked->verticalScrollBar()->setValue(stacked->verticalScrollBar()->value() + step);
        processEvents();
        const QRect area(stacked->viewport()->mapTo(&window, QPoint(0, 0)), stacked->viewport()->size());
        const QImage shown =
            screen->grabWindow(window.winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
        const QImage drawn = stacked->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), drawn.size());
        EXPECT_TRUE(shown == drawn) << "the screen shows rows where they no longer stand";
    }
}
