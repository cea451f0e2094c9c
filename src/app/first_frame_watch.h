#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Calls `then` once, right after the first frame of `window` has been painted and handed to the
// screen. With `counts`, only a frame painted while it answers true counts (the start-up waits for
// the first page past the splash). The start-up measurement uses it to end the process at its
// first frame.
class FirstFrameWatch : public QObject
{
    Q_OBJECT

public:
    FirstFrameWatch(QWidget *window, std::function<void()> then, std::function<bool()> counts = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_then;
    std::function<bool()> m_counts;
    bool m_painted = false;
};
