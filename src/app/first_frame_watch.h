#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Calls `then` once, right after the first frame of `window` has been painted and handed to the
// screen. The start-up measurement uses it to end the process at its first frame.
class FirstFrameWatch : public QObject
{
    Q_OBJECT

public:
    FirstFrameWatch(QWidget *window, std::function<void()> then);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_then;
    bool m_painted = false;
};
