/*
 * Runs a callback on a later event-loop turn. On the application's thread this uses a
 * zero-interval timer that the application owns. Elsewhere, or with no application, it uses a
 * plain QTimer::singleShot.
 */
#include "core/next_turn.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

void onNextTurn(const QObject *context, std::function<void()> callback)
{
    QObject *application = QCoreApplication::instance();
    if (!application || application->thread() != QThread::currentThread()) {
        QTimer::singleShot(0, context ? context : application, std::move(callback));
        return;
    }
    // Owned by the application, so that a turn that never comes (the loop has ended) leaks nothing.
    auto *timer = new QTimer(application);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, guard = QPointer<const QObject>(context), hasContext = context != nullptr,
                      callback = std::move(callback)] {
                         // deleteLater frees the timer only after this slot returns.
                         timer->deleteLater();
                         if (!hasContext || guard)
                             callback();
                     });
    timer->start(0);
}
