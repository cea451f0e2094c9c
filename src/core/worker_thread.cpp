#include "core/worker_thread.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <coroutine>
#include <exception>
#include <vector>

namespace {

// The workers that have not yet been seen to finish, on the application's thread.
std::vector<QThread *> running;
QMutex runningMutex;
std::atomic<bool> stopping{false};

void watchQuit()
{
    static bool connected = false;
    if (connected || !QCoreApplication::instance())
        return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     [] { stopWorkerThreads(); });
}

// Starts the thread when the caller suspends and resumes the caller from the thread's `finished`
// signal, which is connected before the thread starts, so that a thread ending at once is never missed.
class WorkerAwaiter
{
public:
    explicit WorkerAwaiter(std::function<void()> work) : m_work(std::move(work)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller)
    {
        watchQuit();
        QThread *thread = QThread::create([this] {
            try {
                m_work();
            } catch (...) {
                m_failure = std::current_exception();
            }
        });
        // The thread object lives on the caller's thread: the slot runs there, after the work.
        QObject::connect(thread, &QThread::finished, thread, [thread, caller] {
            {
                QMutexLocker lock(&runningMutex);
                std::erase(running, thread);
            }
            thread->deleteLater();
            caller.resume();
        });
        {
            QMutexLocker lock(&runningMutex);
            running.push_back(thread);
        }
        thread->start();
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
    std::vector<QThread *> threads;
    {
        QMutexLocker lock(&runningMutex);
        threads = running;
    }
    // Only this thread deletes them (after their `finished`, which cannot run while this waits).
    for (QThread *thread : threads)
        thread->wait();
    stopping = false;
}
