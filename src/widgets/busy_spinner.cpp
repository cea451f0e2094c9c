/*
 * Draws a ring that either turns without a value or fills clockwise from the top to a known
 * fraction. The timer runs only while the widget is shown. Each tick advances the angle and
 * repaints, and paintEvent picks the mode from the sign of m_fraction.
 */
#include "widgets/busy_spinner.h"

#include "widgets/book_theme.h"

#include <QPainter>

BusySpinner::BusySpinner(QWidget *parent, int diameter, QColor color)
    : QWidget(parent), m_diameter(diameter), m_color(color.isValid() ? color : BookTheme::brand())
{
    // At 16 ms a tick (about 60 frames per second) and 8° a tick, one turn takes 45 ticks, which
    // is 720 ms.
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void BusySpinner::setFraction(double fraction)
{
    m_fraction = fraction;
    update();
}

void BusySpinner::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusySpinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(QPointF((width() - m_diameter) / 2.0, (height() - m_diameter) / 2.0),
                      QSizeF(m_diameter, m_diameter));
    // The thickness is diameter/10 but never under 2.5; the default of 36 gives 3.6.
    const qreal thickness = qMax(2.5, m_diameter / 10.0);
    p.setPen(QPen(BookTheme::tint(m_color, 50), thickness));
    p.drawEllipse(ring);
    p.setPen(QPen(m_color, thickness, Qt::SolidLine, Qt::RoundCap));
    // Qt arcs are measured in sixteenths of a degree. The arc starts at 90° (the top), and a
    // negative span runs clockwise; for example, 0.25 gives -1440, a quarter turn. In the other
    // mode a 100° arc starts at -m_angle, so a growing angle moves it clockwise.
    if (m_fraction >= 0)
        p.drawArc(ring, 90 * 16, -int(qBound(0.0, m_fraction, 1.0) * 360 * 16));
    else
        p.drawArc(ring, -m_angle * 16, 100 * 16);
}
