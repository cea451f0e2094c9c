#pragma once

#include "core/process_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

// The longest time the event loop went without turning while it ran: a timer due every 10 ms sees
// each gap, so 10 is the floor. stop() counts the gap since the last turn too, so that work that
// ran right before it is not missed.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_since.restart()); });
    }
    void start()
    {
        m_since.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_longest = std::max(m_longest, m_since.elapsed());
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Runs the registered benchmarks inside an offscreen application. The book is the one in
// TOLVEN_DOCUMENTS_DIR when that is set, otherwise a fresh one in a temporary folder; `seed` fills
// it before the first measurement.
template <class Seed> int runBookBenchmarks(int argc, char **argv, Seed seed)
{
    keepFreedMemoryForReuse(); // as the application's main() does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir seeded;
    if (qEnvironmentVariableIsEmpty("TOLVEN_DOCUMENTS_DIR"))
        qputenv("TOLVEN_DOCUMENTS_DIR", seeded.path().toUtf8());
    seed();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
