/*
 * Defers a reload until a page is destroyed, and cuts a receiver's connections from chosen
 * senders.
 */
#include "widgets/page_lifetime.h"

namespace PageLifetime {

void whenClosed(QObject *page, QObject *context, std::function<void()> reload)
{
    // Queued, so the reload runs later from the event loop, never in the middle of the
    // destruction.
    QObject::connect(
        page, &QObject::destroyed, context, [reload = std::move(reload)] { reload(); }, Qt::QueuedConnection);
}

void disconnectFrom(QObject *receiver, std::initializer_list<const QObject *> senders)
{
    for (const QObject *sender : senders)
        if (sender)
            QObject::disconnect(sender, nullptr, receiver, nullptr);
}

} // namespace PageLifetime
