#pragma once

#include <QObject>
#include <functional>

// Loads that wait until the window has painted its first page. The application holds them from
// before the first page is built until that page is on screen, so the window appears at once,
// with each screen showing its loading state, and the book files are read afterwards. Wherever
// nothing holds them (tests, benchmarks, a page opened later) a load runs at once.
//
// On release the queued loads run in the order they were queued, one per pass of the event loop
// and after the paints that are pending, so each screen shows its figures as soon as its own load
// is done instead of when every load is.
class FirstFrameLoads
{
public:
    FirstFrameLoads() = delete;

    static void hold();
    static bool isHeld();
    // Runs `load` now, or queues it until release() while held. A queued load whose `context` is
    // gone by then is dropped.
    static void run(QObject *context, std::function<void()> load);
    // The same, except that when nothing holds loads, `load` runs after the paints already asked
    // for instead of at once.
    static void runAfterPaint(QObject *context, std::function<void()> load);
    static void release();
};
