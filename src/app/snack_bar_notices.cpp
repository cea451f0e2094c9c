/*
 * Shows notices one at a time as snack bars on the host widget and queues the rest. show enqueues
 * a notice, showNext puts up the head of the queue with a timer on the clock, and finishCurrent
 * hides that bar and chains to the next.
 */
#include "app/snack_bar_notices.h"

#include "widgets/snack_bar.h"

#include <algorithm>

SnackBarNotices::SnackBarNotices(QWidget *host, std::function<bool()> isDark)
    : m_host(host), m_isDark(std::move(isDark))
{
}

SnackBarNotices::~SnackBarNotices()
{
    // Deletes a bar still on screen; the QPointer is null when the bar is already gone.
    delete m_current.data();
}

void SnackBarNotices::show(NoticeKind kind, const QString &message)
{
    if (!m_host || !Ports::navigator().hasPage())
        return;
    m_queue.enqueue({kind, message});
    if (!m_current)
        showNext();
}

void SnackBarNotices::showNext()
{
    if (m_queue.isEmpty() || !m_host)
        return;
    const Pending next = m_queue.dequeue();
    auto *bar = new SnackBar(next.kind, next.message, m_isDark && m_isDark(), m_host);
    m_current = bar;
    bar->show();
    bar->raise();
    Ports::clock().singleShot(durationMs(next.message), bar, [this] { finishCurrent(); });
}

int SnackBarNotices::durationMs(const QString &message)
{
    // Example: 60 characters give 60*1000/15 = 4000 ms; 10 give 666, raised to 3000; 200 give
    // 13333, cut to 8000.
    return std::clamp(int(message.size()) * 1000 / 15, 3000, 8000);
}

void SnackBarNotices::finishCurrent()
{
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
        m_current = nullptr;
    }
    showNext();
}
