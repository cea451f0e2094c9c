#include "widgets/stacked_list_view.h"

#include "widgets/spoken_row.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>
#include <algorithm>
#include <limits>

namespace {

// Rows measured at once when they come in or change; more wait for the idle batches.
constexpr qsizetype kMeasureAtOnce = 256;
// How long one idle batch measures rows, so that a turn of the event loop stays short.
constexpr qint64 kBatchMs = 4;
// Rows measured before the first draw of a new list, to guess the others' height by.
constexpr qsizetype kGuessRows = 64;

} // namespace

StackedListView::StackedListView(QWidget *parent) : RoomyListView(parent)
{
    setFlow(QListView::TopToBottom);
    setWrapping(false);
}

void StackedListView::setModel(QAbstractItemModel *model)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_stacked = false;
    RoomyListView::setModel(model);
    if (!model)
        return;
    m_modelConnections = {
        connect(model, &QAbstractItemModel::rowsRemoved, this, &StackedListView::rowsGone),
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { m_stacked = false; }),
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this] {
                    m_stacked = false;
                    scheduleDelayedItemsLayout();
                }),
    };
}

void StackedListView::reset()
{
    m_stacked = false;
    m_hover = QPersistentModelIndex();
    // The plain list view's own layout is never used here.
    QAbstractItemView::reset();
}

void StackedListView::setRootIndex(const QModelIndex &index)
{
    m_stacked = false;
    QAbstractItemView::setRootIndex(index);
}

QStyleOptionViewItem StackedListView::measuring() const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = QRect(0, 0, viewport()->width(), 0);
    return option;
}

int StackedListView::measure(int row, const QStyleOptionViewItem &option) const
{
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    QAbstractItemDelegate *delegate = itemDelegateForIndex(index);
    return delegate ? std::max(0, delegate->sizeHint(option, index).height()) : 0;
}

void StackedListView::restack()
{
    const qsizetype count = model() ? model()->rowCount(rootIndex()) : 0;
    const qsizetype first = std::min(count, kGuessRows);
    const QStyleOptionViewItem option = measuring();
    QList<int> heights;
    qint64 sum = 0;
    for (qsizetype row = 0; row < first; ++row) {
        heights.append(measure(int(row), option));
        sum += heights.last();
    }
    m_guess = first > 0 ? int(std::max<qint64>(1, sum / first)) : 1;
    m_rows.reset(count, m_guess);
    for (qsizetype row = 0; row < first; ++row)
        m_rows.setHeight(row, heights.at(row));
    m_measuredWidth = viewport()->width();
    m_stacked = true;
}

bool StackedListView::measureRows(qsizetype from, qsizetype to, QDeadlineTimer until)
{
    const QStyleOptionViewItem option = measuring();
    bool changed = false;
    to = std::min(to, m_rows.size());
    int measured = 0;
    for (qsizetype row = m_rows.firstUnmeasured(from); row < to; row = m_rows.firstUnmeasured(row + 1)) {
        changed |= m_rows.setHeight(row, measure(int(row), option));
        // The clock is read now and then: it costs about what a row costs.
        if (++measured % 64 == 0 && until.hasExpired())
            break;
    }
    return changed;
}

std::pair<qsizetype, qsizetype> StackedListView::rowsBetween(qint64 top, qint64 bottom) const
{
    // A view scrolled past the rows (for a moment, before the bars follow rows that went) shows none:
    // a walk from the first row would measure or place every row above it.
    const qint64 height = m_rows.height();
    if (m_rows.size() == 0 || bottom < top || bottom < 0 || top >= height)
        return {0, -1};
    return {m_rows.rowAt(std::max<qint64>(0, top)), m_rows.rowAt(std::min(bottom, height - 1))};
}

bool StackedListView::measureShown()
{
    if (!m_stacked)
        restack();
    if (m_rows.unmeasuredCount() == 0)
        return false;
    const qint64 top = verticalOffset();
    const qint64 bottom = top + viewport()->height();
    const QStyleOptionViewItem option = measuring();
    bool changed = false;
    // Those that stand in view at their heights so far; a row measured taller or shorter than
    // guessed brings fewer or more after it.
    auto [row, last] = rowsBetween(top, bottom - 1);
    if (row > last)
        return false;
    for (qint64 y = m_rows.top(row); row < m_rows.size() && y < bottom; ++row) {
        if (!m_rows.isMeasured(row))
            changed |= m_rows.setHeight(row, measure(int(row), option));
        y += m_rows.heightOf(row);
    }
    return changed;
}

void StackedListView::measureLater()
{
    if (m_rows.unmeasuredCount() > 0 && !m_measuring.isActive())
        m_measuring.start(0, this);
}

void StackedListView::measureBatch()
{
    if (!m_stacked || m_rows.unmeasuredCount() == 0) {
        m_measuring.stop();
        return;
    }
    // The row at the top of the view stays where the user sees it while rows above it change.
    const qint64 offset = verticalOffset();
    const qsizetype anchor = m_rows.rowAt(offset);
    const qint64 intoAnchor = anchor >= 0 ? offset - m_rows.top(anchor) : 0;
    const qsizetype from = m_rows.firstUnmeasured(0);
    bool changed = measureShown();
    changed |= measureRows(from, m_rows.size(), QDeadlineTimer(kBatchMs));
    if (m_rows.unmeasuredCount() == 0)
        m_measuring.stop();
    if (!changed)
        return;
    placesChanged();
    if (anchor >= 0)
        verticalScrollBar()->setValue(int(std::min<qint64>(m_rows.top(anchor) + intoAnchor, INT_MAX)));
}

void StackedListView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_measuring.timerId()) {
        measureBatch();
        return;
    }
    RoomyListView::timerEvent(event);
}

void StackedListView::placesChanged()
{
    updateGeometries();
    viewport()->update();
}

void StackedListView::doItemsLayout()
{
    if (!m_stacked || m_rows.size() != (model() ? model()->rowCount(rootIndex()) : 0)) {
        restack();
    } else if (viewport()->width() != m_measuredWidth) {
        // Rows may be as tall as their width makes them: each is measured again, keeping its height
        // until it is.
        m_measuredWidth = viewport()->width();
        m_rows.markUnmeasured(0, m_rows.size());
    }
    measureShown();
    measureLater();
    // Ends the pending layout, lays the bars out and draws again; the plain list view's layout of
    // every row is never run.
    QAbstractItemView::doItemsLayout();
}

void StackedListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    if (ours(parent) && m_stacked) {
        m_rows.insert(start, end - start + 1, m_guess);
        if (end - start + 1 <= kMeasureAtOnce)
            measureRows(start, end + 1);
        measureLater();
        placesChanged();
    }
    QAbstractItemView::rowsInserted(parent, start, end);
}

void StackedListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // The rows leave the stack once the model has let them go (rowsGone()).
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void StackedListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The plain list view names the current row to a screen reader by its own layout, which this
    // list never makes (it would name no row): the row is named by its place among the rows.
    QAbstractItemView::currentChanged(current, previous);
    tellCurrentRow(this);
}

void StackedListView::rowsGone(const QModelIndex &parent, int start, int end)
{
    if (!ours(parent) || !m_stacked)
        return;
    m_rows.remove(start, end - start + 1);
    placesChanged();
}

void StackedListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                  const QList<int> &roles)
{
    if (!m_stacked || !topLeft.isValid() || !bottomRight.isValid() || !ours(topLeft.parent())) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const qsizetype from = std::max(0, topLeft.row());
    const qsizetype to = std::min<qsizetype>(bottomRight.row() + 1, m_rows.size());
    const bool sizes =
        m_sizeRoles.isEmpty() || roles.isEmpty() ||
        std::any_of(roles.begin(), roles.end(), [this](int role) { return m_sizeRoles.contains(role); });
    if (sizes) {
        m_rows.markUnmeasured(from, to);
        if (to - from <= kMeasureAtOnce) {
            if (measureRows(from, to))
                placesChanged();
        } else {
            if (measureShown())
                placesChanged();
            measureLater();
        }
    }
    // The item view asks for the place of every row of the change to draw them again; of a change
    // of every row of a long list only those in view are drawn (the list has no editors to update).
    const qint64 offset = verticalOffset();
    const auto [shownFirst, shownLast] = rowsBetween(offset, offset + viewport()->height() - 1);
    const qsizetype first = std::max(from, shownFirst);
    const qsizetype last = std::min(to - 1, shownLast);
    if (first > last)
        return;
    QAbstractItemView::dataChanged(model()->index(int(first), topLeft.column(), topLeft.parent()),
                                   model()->index(int(last), bottomRight.column(), topLeft.parent()), roles);
}

QRect StackedListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() != modelColumn() || !ours(index.parent()))
        return {};
    if (!m_stacked)
        const_cast<StackedListView *>(this)->restack();
    if (index.row() >= m_rows.size())
        return {};
    const qint64 top = m_rows.top(index.row()) - verticalOffset();
    return QRect(0, int(std::clamp<qint64>(top, INT_MIN / 2, INT_MAX / 2)), viewport()->width(),
                 m_rows.heightOf(index.row()));
}

QModelIndex StackedListView::indexAt(const QPoint &point) const
{
    if (!model() || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    if (!m_stacked)
        const_cast<StackedListView *>(this)->restack();
    const qsizetype row = m_rows.rowAt(qint64(point.y()) + verticalOffset());
    return row < 0 ? QModelIndex() : model()->index(int(row), modelColumn(), rootIndex());
}

void StackedListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.column() != modelColumn() || !ours(index.parent()))
        return;
    if (!m_stacked)
        restack();
    const qsizetype row = index.row();
    if (row >= m_rows.size())
        return;
    // The rows just above that no key reaches (a day's header, the gap before it) come into view
    // with the row they lead when both fit: nothing else would ever bring them.
    constexpr qsizetype mostLeading = 4;
    qsizetype lead = row;
    while (lead > 0 && row - lead < mostLeading && !acts(int(lead - 1)))
        --lead;
    if (measureRows(lead, row + 1))
        updateGeometries();
    const qint64 top = m_rows.top(row);
    const qint64 height = m_rows.heightOf(row);
    const qint64 shown = viewport()->height();
    // What the floating button leaves clear above it: a row brought into view ends there.
    const qint64 clear = std::max<qint64>(1, shown - coveredFoot());
    const qint64 from = top + height - m_rows.top(lead) <= clear ? m_rows.top(lead) : top;
    const qint64 value = verticalOffset();
    qint64 target = value;
    switch (hint) {
    case EnsureVisible:
        if (from < value || height > clear)
            target = from;
        else if (top + height > value + clear)
            target = top + height - clear;
        break;
    case PositionAtTop:
        target = top;
        break;
    case PositionAtBottom:
        target = top + height - clear;
        break;
    case PositionAtCenter:
        target = top + height / 2 - shown / 2;
        break;
    }
    verticalScrollBar()->setValue(int(std::clamp<qint64>(target, 0, INT_MAX)));
    viewport()->update(visualRect(index));
}

void StackedListView::scrollContentsBy(int, int dy)
{
    // The plain list view scrolls by its own layout, which this list never makes.
    viewport()->scroll(0, dy);
}

int StackedListView::horizontalOffset() const
{
    return 0;
}

int StackedListView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool StackedListView::acts(int row) const
{
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    return (model()->flags(index) & Qt::ItemIsEnabled) && !isIndexHidden(index);
}

QModelIndex StackedListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    if (!model())
        return {};
    if (!m_stacked)
        restack();
    const int rows = int(m_rows.size());
    // The first row that can act from `from` on, stepping by `step`, before `stop`; -1 if none.
    const auto acting = [this, rows](int from, int step, int stop) {
        for (int row = from; row >= 0 && row < rows && row != stop; row += step)
            if (acts(row))
                return row;
        return -1;
    };
    const auto at = [this](int row) { return model()->index(row, modelColumn(), rootIndex()); };
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() >= rows) {
        const int first = acting(0, 1, -1);
        return first < 0 ? QModelIndex() : at(first);
    }
    const int row = current.row();
    // A page is the view's height less the current row's, so that a row stays in sight.
    const qint64 page = std::max<qint64>(viewport()->height() - m_rows.heightOf(row), m_rows.heightOf(row));
    int target = -1;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        target = acting(row - 1, -1, -1);
        break;
    case MoveDown:
    case MoveNext:
        target = acting(row + 1, 1, -1);
        break;
    // A page moves at most a page: to the row that acts nearest the landing point on the current
    // row's side, else the nearest beyond it.
    case MovePageUp: {
        const qsizetype landing = m_rows.rowAt(std::max<qint64>(0, m_rows.top(row) - page));
        const int from = int(std::max<qsizetype>(0, landing));
        target = acting(from, 1, row);
        if (target < 0)
            target = acting(from - 1, -1, -1);
        break;
    }
    case MovePageDown: {
        const qsizetype landing = m_rows.rowAt(
            std::min<qint64>(m_rows.height() - 1, m_rows.top(row) + m_rows.heightOf(row) + page - 1));
        const int from = landing < 0 ? rows - 1 : int(landing);
        target = acting(from, -1, row);
        if (target < 0)
            target = acting(from + 1, 1, -1);
        break;
    }
    case MoveHome:
        target = acting(0, 1, -1);
        break;
    case MoveEnd:
        target = acting(rows - 1, -1, -1);
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return target < 0 ? current : at(target);
}

void StackedListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel() || !model())
        return;
    const QRect area = rect.normalized().intersected(
        QRect(0, rect.normalized().top(), viewport()->width(), rect.normalized().height() + 1));
    QItemSelection selection;
    if (!area.isEmpty()) {
        const qint64 offset = verticalOffset();
        const auto [first, last] = rowsBetween(area.top() + offset, area.bottom() + offset);
        if (first <= last)
            selection.select(model()->index(int(first), modelColumn(), rootIndex()),
                             model()->index(int(last), modelColumn(), rootIndex()));
    }
    selectionModel()->select(selection, command);
}

QRegion StackedListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.parent() != rootIndex() || range.left() > modelColumn() ||
            range.right() < modelColumn())
            continue;
        const QRect first = visualRect(model()->index(range.top(), modelColumn(), rootIndex()));
        const QRect last = visualRect(model()->index(range.bottom(), modelColumn(), rootIndex()));
        region += (first | last).intersected(viewport()->rect());
    }
    return region;
}

QSize StackedListView::viewportSizeHint() const
{
    return {viewport()->width(), rowsHeight()};
}

int StackedListView::rowsHeight() const
{
    return int(std::min<qint64>(m_rows.height(), std::numeric_limits<int>::max() / 2));
}

void StackedListView::updateViewGeometries()
{
    QAbstractItemView::updateGeometries();
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(m_rows.size() > 0 ? std::max(1, m_rows.heightOf(0)) : 20);
}

bool StackedListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hover = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_hover = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return RoomyListView::viewportEvent(event);
}

void StackedListView::paintEvent(QPaintEvent *event)
{
    if (!model())
        return;
    if (measureShown()) {
        // Rows in view were measured just now: the bars follow, and the whole view is drawn again.
        QMetaObject::invokeMethod(
            this, [this] { placesChanged(); }, Qt::QueuedConnection);
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel *selections = selectionModel();
    QPainter painter(viewport());
    const QRect area = event->rect();
    const qint64 offset = verticalOffset();
    qsizetype row = m_rows.rowAt(area.top() + offset);
    if (row < 0)
        return;
    for (qint64 y = m_rows.top(row) - offset; row < m_rows.size() && y <= area.bottom(); ++row) {
        const QModelIndex index = model()->index(int(row), modelColumn(), rootIndex());
        const int height = m_rows.heightOf(row);
        option.rect = QRect(0, int(y), viewport()->width(), height);
        y += height;
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            const bool rowEnabled = model()->flags(index) & Qt::ItemIsEnabled;
            option.state.setFlag(QStyle::State_Enabled, rowEnabled);
            option.palette.setCurrentColorGroup(rowEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && current == index)
            option.state |= QStyle::State_HasFocus;
        option.state.setFlag(QStyle::State_MouseOver, index == m_hover);
        if (QAbstractItemDelegate *delegate = itemDelegateForIndex(index))
            delegate->paint(&painter, option, index);
    }
}
