#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

// Runs the event loop until `done` holds; the bound only keeps a broken test from hanging, no test
// asserts on it. Work that is slow on purpose (password hashing) takes a longer bound, since a
// sanitizer build on a loaded two-core machine runs it several times slower.
inline bool waitUntil(const std::function<bool()> &done, qint64 boundMs = 15'000)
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
