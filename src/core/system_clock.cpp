/*
 * Delays of zero or less go through onNextTurn; longer ones use a Qt timer bound to the
 * application object when no context is given.
 */
#include "core/system_clock.h"

#include "core/next_turn.h"

#include <QCoreApplication>
#include <QTimer>

void SystemClock::singleShot(int ms, const QObject *context, std::function<void()> callback)
{
    if (ms <= 0)
        onNextTurn(context, std::move(callback));
    else
        QTimer::singleShot(ms, context ? context : QCoreApplication::instance(), std::move(callback));
}
