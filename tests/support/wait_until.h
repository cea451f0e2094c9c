#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

// Runs the event loop until `done` holds; the bound only keeps a broken test from hanging, no test
// asserts on it. It is a minute: a sanitizer build beside twice as many busy loops as cores took
// over 15 s for a whole sign-in through the local service (several calls and a password hash).
inline bool waitUntil(const std::function<bool()> &done, qint64 boundMs = 60'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
