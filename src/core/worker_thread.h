#pragma once

#include <QCoroTask>
#include <functional>

// Runs `work` on a thread of its own and resumes the caller on its own thread once it is done, so
// that a long read or parse never holds up the event loop. An exception that leaves `work` is
// rethrown to the caller. `work` must share nothing with the caller's thread that is not safe to
// share (a SQLite connection above all: the worker opens its own); it owns what it captures.
QCoro::Task<> runOnWorkerThread(std::function<void()> work);
