/*
 * The constructor, each route change and the window's Show event all call releaseWhenShown. It
 * releases the loads at most once, and then drops both the event filter and the navigator
 * connection.
 */
#include "app/first_page_loads.h"

#include "app/page_navigator.h"
#include "core/first_frame_loads.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

FirstPageLoads::FirstPageLoads(PageNavigator *navigator, QWidget *window)
    : QObject(window), m_navigator(navigator), m_window(window)
{
    window->installEventFilter(this);
    connect(navigator, &Navigator::routeChanged, this, &FirstPageLoads::releaseWhenShown);
    // It is checked at once too, in case the window is already shown with its page when this
    // object is built.
    releaseWhenShown();
}

bool FirstPageLoads::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show)
        releaseWhenShown();
    return false;
}

void FirstPageLoads::releaseWhenShown()
{
    if (m_released || !m_window->isVisible() || !m_navigator->hasPage() ||
        m_navigator->currentRoute() == QLatin1String("/splash"))
        return;
    m_released = true;
    m_window->removeEventFilter(this);
    disconnect(m_navigator, nullptr, this, nullptr);
    QTimer::singleShot(0, this, [] { FirstFrameLoads::release(); });
}
