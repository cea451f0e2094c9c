/*
 * Paints an on/off switch as a rounded track and a round thumb, reading the off colour and the
 * thumb colour from the current theme at each paint.
 */
#include "widgets/toggle_switch.h"

#include "core/app_colors.h"
#include "widgets/theme_palette.h"
#include "widgets/theme_shades.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent) : QAbstractButton(parent), m_active(AppColors::appBrandColor)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void ToggleSwitch::setActiveColor(const QColor &color)
{
    m_active = color;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = ThemeShades::current().dark;
    // Inset 1 px at the sides and 3 px at top and bottom, so the 46 by 26 widget gets a 44 by 20
    // track with round ends.
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    QColor trackColor = isChecked() ? m_active : (dark ? AppColors::bSwitchOff : AppColors::wSwitchOff);
    if (!isEnabled())
        trackColor.setAlpha(110);
    painter.setPen(hasFocus() ? QPen(m_active.lighter(130), 1.5) : Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);

    // On a 26-high widget the thumb is 22 across; when checked its x is 46 - 22 - 2 = 22,
    // otherwise 2.
    const qreal diameter = height() - 4.0;
    const qreal x = isChecked() ? width() - diameter - 2.0 : 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeShades::current().onFill);
    painter.drawEllipse(QRectF(x, 2.0, diameter, diameter));
}
