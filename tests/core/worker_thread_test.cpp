#include "core/worker_thread.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QList>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

TEST(WorkerThreadTest, WorkRunsOnAnotherThreadAndTheCallerResumesOnItsOwnWithTheWorksFailure)
{
    QThread *const caller = QThread::currentThread();
    QThread *ranOn = nullptr;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        // Each task named: the compiler destroys temporaries of a co_await expression twice.
        QCoro::Task<> work = runOnWorkerThread([&] { ranOn = QThread::currentThread(); });
        co_await work;
        EXPECT_EQ(QThread::currentThread(), caller);
    }());
    EXPECT_NE(ranOn, nullptr);
    EXPECT_NE(ranOn, caller);

    bool caught = false;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            QCoro::Task<> work = runOnWorkerThread([] { throw std::runtime_error("unreadable"); });
            co_await work;
        } catch (const std::runtime_error &e) {
            caught = QByteArray(e.what()) == "unreadable";
        }
        EXPECT_EQ(QThread::currentThread(), caller);
    }());
    EXPECT_TRUE(caught);
}

TEST(WorkerThreadTest, StoppingAsksRunningWorkersToGiveUpAndWaitsUntilTheyHaveEnded)
{
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    bool resumed = false;
    // Named: the coroutine reads its captures through the lambda, which must outlive it.
    auto body = [&]() -> QCoro::Task<> {
        QCoro::Task<> work = runOnWorkerThread([started, ended] {
            *started = true;
            while (!workerThreadsStopping())
                QThread::yieldCurrentThread();
            *ended = true;
        });
        co_await work;
        resumed = true;
    };
    QCoro::Task<> task = body();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started->load(); }, 60000));
    EXPECT_FALSE(workerThreadsStopping());

    stopWorkerThreads();
    EXPECT_TRUE(ended->load()) << "the stop waits for the worker";
    EXPECT_FALSE(workerThreadsStopping()) << "later workers run as usual";
    ASSERT_TRUE(QTest::qWaitFor([&] { return resumed; }, 60000));

    bool later = false;
    QCoro::waitFor(runOnWorkerThread([&] { later = !workerThreadsStopping(); }));
    EXPECT_TRUE(later);
}

// A sliced rewrite hands a worker a job many times a second: starting a thread for each cost more
// than the job on a busy machine.
TEST(WorkerThreadTest, JobsOneAfterAnotherRunOnOneKeptWorkerAndAJobNeverQueuesBehindABusyOne)
{
    stopWorkerThreads();
    // Counted per thread: a thread started anew counts from nothing (its id may be a gone one's).
    static thread_local int jobsHere = 0;
    int first = 0;
    int second = 0;
    QCoro::waitFor([&]() -> QCoro::Task<> {
        QCoro::Task<> one = runOnWorkerThread([&] { first = ++jobsHere; });
        co_await one;
        QCoro::Task<> two = runOnWorkerThread([&] { second = ++jobsHere; });
        co_await two;
    }());
    EXPECT_EQ(second, first + 1) << "the second job ran on a thread of its own";

    // A job that waits for a later one (a merge slice waiting for the file's reader) gets a worker
    // of its own rather than a turn after it.
    auto given = std::make_shared<std::atomic<bool>>(false);
    QCoro::Task<> waiting = runOnWorkerThread([given] {
        while (!given->load() && !workerThreadsStopping())
            QThread::yieldCurrentThread();
    });
    QCoro::Task<> giving = runOnWorkerThread([given] { *given = true; });
    const bool gaveMeanwhile = QTest::qWaitFor([&] { return given->load(); }, 60000);
    // Lets the waiting job go should the later one have queued behind it, so that the test ends.
    *given = true;
    QCoro::waitFor(std::move(giving));
    QCoro::waitFor(std::move(waiting));
    EXPECT_TRUE(gaveMeanwhile) << "the later job queued behind the busy one";
}

// Tells on which thread its last copy was destroyed.
struct ThreadProbe
{
    std::shared_ptr<std::atomic<QThread *>> endedOn;
    ~ThreadProbe()
    {
        if (endedOn)
            endedOn->store(QThread::currentThread());
    }
};

TEST(WorkerThreadTest, ALongDroppedListIsFreedByAWorkerAndAShortOneAtOnce)
{
    struct Case
    {
        qsizetype size;
        bool onWorker;
    };
    for (const Case c : {Case{10, false}, Case{4095, false}, Case{4096, true}, Case{100'000, true}}) {
        auto endedOn = std::make_shared<std::atomic<QThread *>>(nullptr);
        QList<ThreadProbe> list(c.size, ThreadProbe{endedOn});
        endedOn->store(nullptr);
        dropList(std::move(list));
        if (c.onWorker) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return endedOn->load() != nullptr; })) << c.size;
            EXPECT_NE(endedOn->load(), QThread::currentThread()) << c.size;
        } else {
            EXPECT_EQ(endedOn->load(), QThread::currentThread()) << c.size;
        }
    }
}

// A model's rows share the list a reload replaces until they follow the new one, changing in place.
TEST(WorkerThreadTest, ADroppedListThatIsSharedIsLetGoAtOnceSoItsHolderChangesItInPlace)
{
    QList<int> rows(100'000, 7);
    QList<int> replaced = rows;
    const int *const before = rows.constData();
    dropList(std::move(replaced));
    EXPECT_TRUE(rows.isDetached());
    rows[0] = 8;
    EXPECT_EQ(rows.constData(), before) << "the holder copied every row before changing one";
}

} // namespace
