/*
 * Builds the full-screen restore progress page as one centred column: a mark, a title, a waiting
 * message, a progress ring and a status line, held in the middle by a stretch above and below. The
 * page keeps no state of its own. A refresh lambda reads restoreProgress and restoreStatus from
 * the controller each time it emits changed, and the constructor also runs it once. percentText
 * and statusText return what the ring and the status label are showing at that moment.
 */
#include "backup/ui/auto_restore_screen.h"

#include "backup/auto_restore_controller.h"
#include "core/app_colors.h"
#include "widgets/style_look.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

// The ring, 120 across, filled to the progress, with the percentage in its centre.
class AutoRestoreScreen::Ring : public QWidget
{
public:
    explicit Ring(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(120, 120); }
    void setProgress(double progress)
    {
        // Reports outside 0..1 are pinned to that range, so the arc never runs past a full turn
        // and the text never reads below 0% or above 100%. update() only schedules a repaint.
        m_progress = std::clamp(progress, 0.0, 1.0);
        update();
    }
    // Rounds to the nearest whole percent: a progress of 0.456 becomes 45.6, which rounds to 46
    // and shows as "46%".
    QString percent() const { return QStringLiteral("%1%").arg(std::lround(m_progress * 100)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by 5 on every side, so the 8-wide pen, which is centred on the path, stays inside
        // the 120 square.
        const QRectF r = QRectF(rect()).adjusted(5, 5, -5, -5);
        QColor track = AppColors::appBrandColor;
        track.setAlpha(40);
        p.setPen(QPen(track, 8));
        p.drawEllipse(r);
        p.setPen(QPen(AppColors::appBrandColor, 8, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree. The arc starts at 90° (twelve o'clock),
        // and a negative span runs clockwise. At progress 0.25 the span is -(0.25·360·16) = -1440,
        // a quarter turn.
        p.drawArc(r, 90 * 16, -int(std::lround(m_progress * 360 * 16)));
        QFont font = this->font();
        font.setPixelSize(24);
        font.setWeight(QFont::Bold);
        p.setFont(font);
        p.setPen(AppColors::appBrandColor);
        p.drawText(rect(), Qt::AlignCenter, percent());
    }

private:
    double m_progress = 0.0;
};

AutoRestoreScreen::AutoRestoreScreen(AutoRestoreController *progress, QWidget *parent)
    : QWidget(parent), m_controller(progress)
{
    setObjectName(QStringLiteral("AutoRestoreScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch(1);

    auto *icon = new QLabel;
    icon->setFixedSize(110, 110);
    icon->setAlignment(Qt::AlignCenter);
    icon->setText(QStringLiteral("⟳"));
    StyleLook::set(icon, "look", QStringLiteral("restoreMark"));
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto *title = new QLabel(QStringLiteral("Restoring Backup"));
    title->setTextFormat(Qt::PlainText);
    QFont titleFont;
    titleFont.setPixelSize(24);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *message = new QLabel(QStringLiteral("Your data is being downloaded and restored.\nPlease wait..."));
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignHCenter);
    message->setProperty("role", QStringLiteral("muted"));
    column->addWidget(message, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    m_ring = new Ring;
    column->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_status = new QLabel;
    m_status->setTextFormat(Qt::PlainText);
    m_status->setObjectName(QStringLiteral("restoreStatus"));
    QFont statusFont;
    statusFont.setPixelSize(15);
    m_status->setFont(statusFont);
    column->addWidget(m_status, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto refresh = [this] {
        m_ring->setProgress(m_controller->restoreProgress());
        m_status->setText(m_controller->restoreStatus());
    };
    connect(m_controller, &AutoRestoreController::changed, this, refresh);
    // Run once here so the page opens with the controller's current progress and status, not 0%
    // and an empty line until the first changed signal.
    refresh();
}

QString AutoRestoreScreen::percentText() const
{
    return m_ring->percent();
}

QString AutoRestoreScreen::statusText() const
{
    return m_status->text();
}
