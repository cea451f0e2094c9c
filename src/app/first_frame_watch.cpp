#include "app/first_frame_watch.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

FirstFrameWatch::FirstFrameWatch(QWidget *window, std::function<void()> then)
    : QObject(window), m_then(std::move(then))
{
    window->installEventFilter(this);
}

bool FirstFrameWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        watched->removeEventFilter(this);
        // The window's children paint and the frame is flushed in the same pass as this event; a
        // queued call runs after it.
        QTimer::singleShot(0, this, [this] { m_then(); });
    }
    return false;
}
