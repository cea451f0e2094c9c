#include "core/worker_thread.h"

#include <QThread>
#include <coroutine>
#include <exception>

namespace {

// Starts the thread when the caller suspends and resumes the caller from the thread's `finished`
// signal, which is connected before the thread starts, so that a thread ending at once is never missed.
class WorkerAwaiter
{
public:
    explicit WorkerAwaiter(std::function<void()> work) : m_work(std::move(work)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller)
    {
        QThread *thread = QThread::create([this] {
            try {
                m_work();
            } catch (...) {
                m_failure = std::current_exception();
            }
        });
        // The thread object lives on the caller's thread: the slot runs there, after the work.
        QObject::connect(thread, &QThread::finished, thread, [thread, caller] {
            thread->deleteLater();
            caller.resume();
        });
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
