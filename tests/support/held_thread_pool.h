#pragma once

#include <QSemaphore>
#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Runs `draw` while every thread of Qt's shared pool is held, and answers whether it finished
// without them. A draw that hands its work to the pool and waits for it is let go only by a hang
// guard, after a minute, and answers false.
template <typename Draw> bool drawnWithThePoolHeld(Draw &&draw)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    QSemaphore held;
    for (int i = 0; i < threads; ++i)
        pool->start([&held] { held.acquire(); });
    std::mutex mutex;
    std::condition_variable changed;
    bool drawn = false;
    bool letGoUndrawn = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        letGoUndrawn = !changed.wait_for(lock, std::chrono::minutes(1), [&] { return drawn; });
        held.release(threads);
    });
    draw();
    {
        const std::lock_guard lock(mutex);
        drawn = true;
    }
    changed.notify_one();
    guard.join();
    pool->waitForDone();
    return !letGoUndrawn;
}
