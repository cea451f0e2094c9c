#include "core/system_clock.h"

#include <QCoreApplication>
#include <QTimer>

void SystemClock::singleShot(int ms, const QObject *context, std::function<void()> callback)
{
    QTimer::singleShot(ms, context ? context : QCoreApplication::instance(), std::move(callback));
}
