#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <algorithm>
#include <coroutine>
#include <functional>

// Long work on the GUI thread (the import's merge, the emptying of the trash, Restore All, the
// deletion of the whole book) runs in slices of about sliceMs with the event loop turning between
// them, so that the window never stands still for long. The event loop may run two slices back to
// back before its timers (posted events come first), so a slice is half of what a progress
// dialog's frames may wait. Between slices the work goes on at onNextTurn (src/core/next_turn.h),
// behind the timers that fell due during the slice.
class WorkSlices
{
public:
    static constexpr int sliceMs = 20;

    WorkSlices() { m_slice.start(); }

    // Whether the current slice's time is used up.
    bool usedUp() const { return m_slice.elapsed() >= sliceMs; }
    // What is left of the current slice's time.
    int msLeft() const { return int(std::max<qint64>(0, sliceMs - m_slice.elapsed())); }
    // Begins a new slice, after a pause the work made of its own.
    void restart() { m_slice.start(); }

    // `co_await slices.turn()`: the event loop turns once, then a new slice begins.
    struct Turn
    {
        WorkSlices &slices;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const;
        void await_resume() const noexcept {}
    };
    Turn turn() { return Turn{*this}; }

    // Calls `step` until it answers false, the event loop turning whenever a slice is used up;
    // `beforeTurn` (when given) hears each turn before it comes, to report the progress so far.
    // What `step` throws ends the work and reaches the caller.
    static QCoro::Task<> run(std::function<bool()> step, std::function<void()> beforeTurn = {});

private:
    QElapsedTimer m_slice;
};
