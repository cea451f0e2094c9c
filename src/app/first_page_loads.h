#pragma once

#include <QObject>

class PageNavigator;
class QWidget;

// Starts the loads that FirstFrameLoads holds on the event loop's first turn after the window is
// shown with its first page past the splash. Not on a paint of the window: a page that paints all
// of itself (an opaque list) leaves the window nothing to paint, and the loads would wait forever.
// The paints the shown page asked for come first: the loads are posted behind them.
class FirstPageLoads : public QObject
{
    Q_OBJECT

public:
    FirstPageLoads(PageNavigator *navigator, QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void releaseWhenShown();

    PageNavigator *m_navigator;
    QWidget *m_window;
    bool m_released = false;
};
