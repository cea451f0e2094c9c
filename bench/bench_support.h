#pragma once

#include "core/process_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <sys/resource.h>

// Resident memory in kB: "VmRSS" now, "VmHWM" the peak since the last resetPeak().
inline qint64 memoryKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The longest time the event loop went without turning while it ran, and the GUI thread's CPU time
// in its busiest such stretch: a timer due every 10 ms sees each gap, so 10 ms of wall time is the
// floor. The CPU time (CLOCK_THREAD_CPUTIME_ID) counts only this thread's own work, so a loaded
// machine cannot inflate it: it is the figure to trust when other programs share the cores. stop()
// counts the stretch since the last turn too, so that work that ran right before it is not missed.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
    }
    void start()
    {
        m_since.start();
        m_cpuSince = threadCpuNs();
        m_switchesSince = voluntarySwitches();
        m_queuedSince = runQueueNs();
        m_timer.start();
    }
    qint64 stop()
    {
        turn();
        m_timer.stop();
        return m_longest;
    }
    // The GUI thread's CPU time in its busiest stretch without a turn, in ms (after stop()).
    double cpuMs() const { return double(m_mostCpuNs) / 1e6; }
    // The longest stretch's time off the CPU (its wall time less the thread's CPU time), in ms, and
    // how often the thread gave the CPU up in it: a wait on a lock, a worker or the disk, where a
    // figure with few switches is a machine too loaded to run the thread.
    double offCpuMs() const { return double(m_longestOffCpuNs) / 1e6; }
    long voluntarySwitchesInLongest() const { return m_longestSwitches; }
    // The most time any stretch spent off the CPU while the thread could not run (a wait on a lock,
    // a worker, the disk), in ms: its off-CPU time less the time it stood runnable in the
    // scheduler's queue, which is the share of a loaded machine. Where the kernel keeps no such
    // account, the whole off-CPU time of the stretch.
    double blockedMs() const { return double(m_mostBlockedNs) / 1e6; }

    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    static long voluntarySwitches()
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_nvcsw;
    }
    // How long this thread has stood runnable waiting for a CPU, in ns; 0 where the kernel does not
    // say (its second figure of schedstat).
    static qint64 runQueueNs()
    {
        QFile schedstat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!schedstat.open(QIODevice::ReadOnly))
            return 0;
        return schedstat.readAll().split(' ').value(1).trimmed().toLongLong();
    }

private:
    void turn()
    {
        const qint64 wallNs = m_since.nsecsElapsed();
        m_since.restart();
        const qint64 cpu = threadCpuNs();
        const long switches = voluntarySwitches();
        const qint64 queued = runQueueNs();
        const qint64 offCpuNs = std::max<qint64>(0, wallNs - (cpu - m_cpuSince));
        if (wallNs / 1'000'000 >= m_longest) {
            m_longest = wallNs / 1'000'000;
            m_longestOffCpuNs = offCpuNs;
            m_longestSwitches = switches - m_switchesSince;
        }
        if (const qint64 blocked = offCpuNs - std::min(offCpuNs, queued - m_queuedSince);
            blocked > m_mostBlockedNs) {
            m_mostBlockedNs = blocked;
            m_blockedEnd = monotonicNs();
        }
        if (cpu - m_cpuSince > m_mostCpuNs) {
            m_mostCpuNs = cpu - m_cpuSince;
            m_busiestEnd = monotonicNs();
        }
        m_cpuSince = cpu;
        m_switchesSince = switches;
        m_queuedSince = queued;
    }
    static qint64 monotonicNs()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

public:
    // When the busiest stretch ended, on CLOCK_MONOTONIC (as `perf record -k CLOCK_MONOTONIC` stamps
    // its samples): `perf script --time` around it shows what the GUI thread did then.
    double busiestEndSecs() const { return double(m_busiestEnd) / 1e9; }
    // When the stretch that could not run longest ended, likewise.
    double blockedEndSecs() const { return double(m_blockedEnd) / 1e9; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    qint64 m_longestOffCpuNs = 0;
    long m_longestSwitches = 0;
    qint64 m_cpuSince = 0;
    long m_switchesSince = 0;
    qint64 m_queuedSince = 0;
    qint64 m_mostBlockedNs = 0;
    qint64 m_mostCpuNs = 0;
    qint64 m_busiestEnd = 0;
    qint64 m_blockedEnd = 0;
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
