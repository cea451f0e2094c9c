#include "core/work_slices.h"
#include "support/task_failure.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

void busyFor(int ms)
{
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < ms) {
    }
}

// Steps that each outlast a slice: after each one the progress is told and the timers that fell due
// run (a key the user pressed is answered), and only then the next step begins.
TEST(WorkSlicesTest, AStepThatUsesUpItsSliceLetsTheEventLoopTurnBeforeTheNext)
{
    QStringList order;
    QObject context;
    int steps = 0;
    QCoro::Task<> work = WorkSlices::run(
        [&] {
            if (steps == 2)
                return false;
            const int step = ++steps;
            order << QStringLiteral("step %1").arg(step);
            QTimer::singleShot(1, Qt::PreciseTimer, &context,
                               [&order, step] { order << QStringLiteral("timer %1").arg(step); });
            busyFor(WorkSlices::sliceMs + 1);
            return true;
        },
        [&] { order << QStringLiteral("progress %1").arg(steps); });
    EXPECT_FALSE(work.isReady()) << "the event loop turns within the work";
    QCoro::waitFor(work);
    EXPECT_EQ(order, (QStringList{"step 1", "progress 1", "timer 1", "step 2", "progress 2", "timer 2"}));
}

TEST(WorkSlicesTest, WhatAStepThrowsEndsTheWorkAndReachesItsCaller)
{
    int steps = 0;
    QCoro::Task<> work = WorkSlices::run([&]() -> bool {
        if (++steps == 2)
            throw std::runtime_error("disk went away");
        busyFor(WorkSlices::sliceMs + 1);
        return true;
    });
    EXPECT_EQ(whatTaskThrew(std::move(work)), "disk went away");
    EXPECT_EQ(steps, 2);
}

} // namespace
