/*
 * A list view that scrolls by pixel and leaves extra empty room below its last row by widening the
 * vertical scroll range.
 */
#include "shell/ui/roomy_list_view.h"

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

void RoomyListView::updateGeometries()
{
    QListView::updateGeometries();
    // Only a pixel-wise list in one column has a content height to extend.
    if (verticalScrollMode() != QAbstractItemView::ScrollPerPixel || flow() != QListView::TopToBottom ||
        isWrapping())
        return;
    const int content = contentsSize().height();
    if (content <= 0)
        return;
    QScrollBar *bar = verticalScrollBar();
    // For example, content 1000, room 80 and viewport 600 give a range ending at 480. When content
    // plus room fits the viewport, max keeps the range at zero.
    bar->setRange(0, std::max(0, content + m_bottomRoom - viewport()->height()));
}
