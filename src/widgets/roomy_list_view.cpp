#include "widgets/roomy_list_view.h"

#include <QResizeEvent>
#include <QScrollBar>

RoomyListView::RoomyListView(QWidget *parent) : QListView(parent)
{
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void RoomyListView::setBottomRoom(int pixels)
{
    m_bottomRoom = pixels;
    updateGeometries();
}

bool RoomyListView::oneColumn() const
{
    return verticalScrollMode() == QAbstractItemView::ScrollPerPixel && flow() == QListView::TopToBottom &&
           !isWrapping();
}

void RoomyListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // A list in one column lays its rows out again only when its height changes, so rows sized by
    // the width they were laid out in would keep the width the list had before its bar showed.
    if (oneColumn() && event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

int RoomyListView::coveredFoot() const
{
    return oneColumn() ? m_bottomRoom : 0;
}

void RoomyListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QListView::scrollTo(index, hint);
    if (!index.isValid() || (hint != EnsureVisible && hint != PositionAtBottom))
        return;
    const int clear = std::max(1, viewport()->height() - coveredFoot());
    const QRect row = visualRect(index);
    // A row taller than the clear part and only to be seen shows from its top, as the view left it.
    if ((hint == EnsureVisible && row.height() > clear) || row.bottom() < clear)
        return;
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() + row.bottom() + 1 - clear);
}

int RoomyListView::rowsHeight() const
{
    return contentsSize().height();
}

void RoomyListView::updateViewGeometries()
{
    QListView::updateGeometries();
}

void RoomyListView::updateGeometries()
{
    // Only a pixel-wise list in one column has a content height to extend.
    if (!oneColumn()) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QListView::updateGeometries();
        return;
    }
    // The rows follow the list's width: a wider row is one laid out before the width changed and
    // about to follow it, never a reason to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar *bar = verticalScrollBar();
    const int value = bar->value();
    const int content = rowsHeight();
    const int range = content > 0 ? std::max(0, content + m_bottomRoom - viewport()->height()) : 0;
    // The view works its range out without the room and lays its bars out by it at once. Were the
    // bar left to the view, a list that fits only without the room would lose its bar there and get
    // it back here, each change resizing the viewport and asking for the next: it would never
    // settle. So the list decides whether its bar shows, and the view's shorter range never pulls
    // the position back from the room either.
    setVerticalScrollBarPolicy(range > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    updateViewGeometries();
    bar->setRange(0, range);
    bar->setValue(value);
}
