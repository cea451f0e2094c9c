#pragma once

#include <QCoroTask>
#include <QList>
#include <functional>
#include <memory>

// Runs `work` on a thread of its own and resumes the caller on its own thread once it is done, so
// that a long read or parse never holds up the event loop. An exception that leaves `work` is
// rethrown to the caller. `work` must share nothing with the caller's thread that is not safe to
// share (a SQLite connection above all: the worker opens its own); it owns what it captures.
//
// When the application quits, every worker still running is asked to stop and waited for before the
// event loop's owner goes on tearing down: nothing a worker holds (a connection, a file being
// written) outlives the application half done. The caller is not resumed after that.
QCoro::Task<> runOnWorkerThread(std::function<void()> work);

// Drops a list that a reload replaced: a long one (a large book's hundred thousand records, each
// with its texts) is freed by a worker, as freeing it took the GUI thread tens of milliseconds; a
// short one here. A list that another holder shares (a list model's rows, which follow the new
// list next) is only let go here: the holder becomes its only one and changes it in place, where
// a worker's hold would make it copy every row first. The records must be safe to destroy on
// another thread, as Qt's values are.
template <class T> void dropList(QList<T> list)
{
    constexpr qsizetype kLongList = 4096;
    if (list.size() < kLongList || !list.isDetached())
        return;
    auto held = std::make_shared<QList<T>>(std::move(list));
    // Left to finish on its own. The list is moved out on the worker, so that whichever thread
    // drops the task's copy of `held` drops an empty one.
    QCoro::Task<> dropping = runOnWorkerThread([held] { const QList<T> gone = std::move(*held); });
}

// Whether the workers are asked to stop. Long work polls it and gives up, undoing what it began
// (work that is nearly done, such as writing a file, may as well finish).
bool workerThreadsStopping();

// Asks every running worker to stop and waits until each has ended; later workers run as usual.
// Runs on the application's thread when it is about to quit.
void stopWorkerThreads();
