#pragma once

#include <coroutine>
#include <functional>

class QObject;

// Runs `callback` on a later turn of the event loop, unless `context` (when given) is gone by then.
// Work done in slices pauses through this rather than through QTimer::singleShot(0): that posts the
// call, and the event loop sends posted calls before it runs the timers then due, so a chain of
// slices that each post the next one lets the timers in only after every second slice. This goes
// through the timer list, behind the timers that fell due during the slice.
void onNextTurn(const QObject *context, std::function<void()> callback);

// `co_await NextTurn{}` goes on at onNextTurn.
struct NextTurn
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        onNextTurn(nullptr, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};
