/*
 * run calls step until it answers false, awaiting an event loop turn whenever a slice is used up.
 */
#include "core/work_slices.h"

#include "core/next_turn.h"

void WorkSlices::Turn::await_suspend(std::coroutine_handle<> handle) const
{
    onNextTurn(nullptr, [handle, &slices = slices] {
        // Restarting first keeps the loop's own time out of the next slice.
        slices.restart();
        handle.resume();
    });
}

QCoro::Task<> WorkSlices::run(std::function<bool()> step, std::function<void()> beforeTurn)
{
    WorkSlices slices;
    while (step()) {
        if (!slices.usedUp())
            continue;
        if (beforeTurn)
            beforeTurn();
        co_await slices.turn();
    }
}
