#include "core/worker_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> stopping{false};

// The worker threads, kept once started: a sliced rewrite hands a worker a slice many times a
// second, and starting a thread each time cost more than the slice itself on a busy machine (a
// sanitizer build starts a thread slowly). A job goes to a worker that waits for one, or to a new
// worker when every one is busy, so that work that waits for other work never queues behind it.
class Workers
{
public:
    // `work` runs on a worker; `then` after it, once the worker is free again for the next job,
    // so that a job handed over by `then`'s caller finds it waiting.
    void run(std::function<void()> work, std::function<void()> then)
    {
        std::unique_lock lock(m_mutex);
        ++m_inFlight;
        Worker *worker = nullptr;
        if (!m_idle.empty()) {
            worker = m_idle.back();
            m_idle.pop_back();
        } else {
            m_workers.push_back(std::make_unique<Worker>());
            worker = m_workers.back().get();
            worker->thread = std::thread([this, worker] { serve(*worker); });
        }
        worker->work = std::move(work);
        worker->then = std::move(then);
        worker->hasJob = true;
        worker->wake.notify_one();
    }

    // Orders what a worker wrote before what another thread reads once told of it, as a checker of
    // threads can see: the worker takes this lock after its work.
    void joinWithDoneWork() { std::lock_guard lock(m_mutex); }

    // Waits until every job handed over so far has ended.
    void waitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_allDone.wait(lock, [this] { return m_inFlight == 0; });
    }

private:
    struct Worker
    {
        std::thread thread;
        std::condition_variable wake;
        bool hasJob = false;
        std::function<void()> work;
        std::function<void()> then;
    };

    void serve(Worker &worker)
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            worker.wake.wait(lock, [&] { return worker.hasJob; });
            worker.hasJob = false;
            std::function<void()> work = std::move(worker.work);
            std::function<void()> then = std::move(worker.then);
            lock.unlock();
            work();
            // What the work held goes before its caller hears that it ended.
            work = nullptr;
            lock.lock();
            m_idle.push_back(&worker);
            lock.unlock();
            then();
            then = nullptr;
            lock.lock();
            if (--m_inFlight == 0)
                m_allDone.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_allDone;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<Worker *> m_idle;
    int m_inFlight = 0;
};

Workers &workers()
{
    // Never destroyed: a worker waits for its next job until the process ends.
    static Workers *const kept = new Workers;
    return *kept;
}

void watchQuit()
{
    static bool connected = false;
    if (connected || !QCoreApplication::instance())
        return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { stopWorkerThreads(); });
}

// Resumes a caller on its own thread: a worker posts it an event once the work is done. One per
// thread that awaits workers, kept for the thread's life, so that no resumption can outlive it.
class Resumer : public QObject
{
public:
    static Resumer &ofThisThread()
    {
        thread_local Resumer *const resumer = new Resumer;
        return *resumer;
    }

    // On the worker, after the work: the event is all it touches afterwards.
    void post(std::coroutine_handle<> caller)
    {
        auto *event = new Resumption(caller);
        // Orders the event's making before its reading here, as a checker of threads can see (the
        // event travels through Qt's own locks).
        workers().joinWithDoneWork();
        QCoreApplication::postEvent(this, event);
    }

    bool event(QEvent *event) override
    {
        // Only workers post here.
        workers().joinWithDoneWork();
        if (event->type() != Resumption::type())
            return QObject::event(event);
        static_cast<Resumption *>(event)->caller.resume();
        return true;
    }

private:
    struct Resumption : QEvent
    {
        explicit Resumption(std::coroutine_handle<> waiting) : QEvent(type()), caller(waiting) {}
        static Type type()
        {
            static const Type registered = Type(registerEventType());
            return registered;
        }
        std::coroutine_handle<> caller;
    };
};

// Hands the work to a worker when the caller suspends and resumes the caller on its own thread
// once the work is done.
class WorkerAwaiter
{
public:
    explicit WorkerAwaiter(std::function<void()> work) : m_work(std::move(work)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller)
    {
        watchQuit();
        workers().run(
            [this] {
                try {
                    m_work();
                } catch (...) {
                    m_failure = std::current_exception();
                }
            },
            [resumer = &Resumer::ofThisThread(), caller] { resumer->post(caller); });
    }
    void await_resume() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    std::function<void()> m_work;
    std::exception_ptr m_failure;
};

} // namespace

QCoro::Task<> runOnWorkerThread(std::function<void()> work)
{
    // A named awaiter: the compiler destroys temporaries of a co_await expression twice.
    WorkerAwaiter awaiter(std::move(work));
    co_await awaiter;
}

bool workerThreadsStopping()
{
    return stopping.load(std::memory_order_relaxed);
}

void stopWorkerThreads()
{
    stopping = true;
    workers().waitUntilIdle();
    stopping = false;
}
