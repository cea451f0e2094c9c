#pragma once

#include "core/ports.h"
#include "widgets/snack_bar.h"

#include <QPointer>
#include <QQueue>

class QWidget;

// Notices as floating snack bars over the bottom of the page area: one at a time, each long enough
// to read, later ones queued behind it. A notice asked for while no page is shown is dropped.
class SnackBarNotices : public Notices
{
public:
    // How long a notice stays: three seconds, more for a long text (about fifteen characters a
    // second), at most eight; a refusal as long as a success.
    static int durationMs(const QString &message);

    // `isDark` tells the theme at the moment a bar appears.
    SnackBarNotices(QWidget *host, std::function<bool()> isDark);
    ~SnackBarNotices() override;

    void show(NoticeKind kind, const QString &message) override;

    // The bar on screen, or nullptr; and how many wait behind it.
    SnackBar *current() const { return m_current.data(); }
    int queued() const { return int(m_queue.size()); }

private:
    struct Pending
    {
        NoticeKind kind;
        QString message;
    };
    void showNext();
    void finishCurrent();

    QPointer<QWidget> m_host;
    std::function<bool()> m_isDark;
    QQueue<Pending> m_queue;
    QPointer<SnackBar> m_current;
};
