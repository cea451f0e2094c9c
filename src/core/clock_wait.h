#pragma once

#include <QCoroTask>

class QObject;

// Waits `ms` milliseconds of the clock port (so that tests move time with their fake clock).
// Answers true when the wait ended, false when `context` went away first; a caller that gets false
// must not touch `context` again.
QCoro::Task<bool> waitOnClock(int ms, QObject *context);
