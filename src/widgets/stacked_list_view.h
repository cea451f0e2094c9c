#pragma once

#include "widgets/roomy_list_view.h"
#include "widgets/row_stack.h"

#include <QBasicTimer>
#include <QDeadlineTimer>
#include <QPersistentModelIndex>
#include <utility>

// A list in one column whose rows differ in height, placed by the list itself: it keeps each row's
// height in a RowStack, so that a row put in, taken out or changed costs the rows changed, where a
// plain list view lays every row of the list out again (and asks the delegate for the size of each)
// after any row comes or goes.
//
// The rows in view are measured before they are drawn; the others are measured a batch at a time
// while the event loop is idle, standing at a guessed height until then, and the row at the top of
// the view keeps its place while rows above it are measured. Everything else (keys, the current
// row, the room under the last row, what a screen reader is told) is the list view's.
class StackedListView : public RoomyListView
{
    Q_OBJECT

public:
    explicit StackedListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void doItemsLayout() override;
    void reset() override;
    void setRootIndex(const QModelIndex &index) override;

    // The roles whose change can change a row's height. A change that names its roles, none of them
    // one of these, keeps every height; with none set, every change may change heights.
    void setSizeRoles(const QList<int> &roles) { m_sizeRoles = roles; }

    // The rows' width and their height together.
    QSize viewportSizeHint() const override;
    // Rows not measured yet (for tests and benches: none once the idle batches are done).
    qsizetype unmeasuredRows() const { return m_rows.unmeasuredCount(); }

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    int rowsHeight() const override;
    void updateViewGeometries() override;

private:
    // The options a row is measured with: the view's own at the viewport's width.
    QStyleOptionViewItem measuring() const;
    int measure(int row, const QStyleOptionViewItem &option) const;
    // Measures rows [from, to) that are not measured, until `until`; tells whether a height changed.
    bool measureRows(qsizetype from, qsizetype to,
                     QDeadlineTimer until = QDeadlineTimer(QDeadlineTimer::Forever));
    // The first and the last row that stand between heights `top` and `bottom` of the rows (both
    // in); the first after the last when none does.
    std::pair<qsizetype, qsizetype> rowsBetween(qint64 top, qint64 bottom) const;
    // Measures the rows that the view shows.
    bool measureShown();
    // Measures the next idle batch, keeping the top row in view where it stands.
    void measureBatch();
    void measureLater();
    // The rows follow the model again from nothing (a reset, a new root, rows moved or laid out anew).
    void restack();
    void rowsGone(const QModelIndex &parent, int start, int end);
    bool ours(const QModelIndex &parent) const { return parent == rootIndex(); }
    bool acts(int row) const;
    void placesChanged();

    RowStack m_rows;
    // False until the rows are stacked from the model again.
    bool m_stacked = false;
    // The width the rows were measured at.
    int m_measuredWidth = -1;
    // The height an unmeasured row stands at: that of the rows measured so far, on average.
    int m_guess = 0;
    QBasicTimer m_measuring;
    QPersistentModelIndex m_hover;
    QList<int> m_sizeRoles;
    QList<QMetaObject::Connection> m_modelConnections;
};
