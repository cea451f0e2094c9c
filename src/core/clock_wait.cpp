/*
 * Waits on a single-use signal that fires when either the clock's timer runs out or the context is
 * destroyed, then frees that signal.
 */
#include "core/clock_wait.h"

#include "core/ports.h"

#include <QCoroSignal>
#include <QObject>
#include <QPointer>

namespace {

// Fires once: when the clock's timer runs out, or when the context is destroyed.
class WaitSignal : public QObject
{
    Q_OBJECT

signals:
    void done(bool elapsed);
};

} // namespace

QCoro::Task<bool> waitOnClock(int ms, QObject *context)
{
    QPointer<QObject> guard(context);
    if (!guard)
        co_return false;
    auto *signal = new WaitSignal;
    QPointer<WaitSignal> live(signal);
    QObject::connect(context, &QObject::destroyed, signal, [signal] { emit signal->done(false); });
    Ports::clock().singleShot(ms, signal, [signal] { emit signal->done(true); });
    const bool elapsed = co_await qCoro(signal, &WaitSignal::done);
    if (live)
        live->deleteLater();
    // True needs both: the timer fired, and the context still exists when the coroutine resumes.
    co_return elapsed &&guard;
}

#include "clock_wait.moc"
