#include "widgets/roomy_list_view.h"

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
    // Only a pixel-wise list in one column has a content height to extend.
    if (verticalScrollMode() != QAbstractItemView::ScrollPerPixel || flow() != QListView::TopToBottom ||
        isWrapping()) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QListView::updateGeometries();
        return;
    }
    QScrollBar *bar = verticalScrollBar();
    const int value = bar->value();
    const int content = contentsSize().height();
    const int range = content > 0 ? std::max(0, content + m_bottomRoom - viewport()->height()) : 0;
    // The view works its range out without the room and lays its bars out by it at once. Were the
    // bar left to the view, a list that fits only without the room would lose its bar there and get
    // it back here, each change resizing the viewport and asking for the next: it would never
    // settle. So the list decides whether its bar shows, and the view's shorter range never pulls
    // the position back from the room either.
    setVerticalScrollBarPolicy(range > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    QListView::updateGeometries();
    bar->setRange(0, range);
    bar->setValue(value);
}
