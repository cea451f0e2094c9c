#include "widgets/look_parts.h"

#include "widgets/tone_table.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace LookParts {

QColor washed(QColor color, int value)
{
    color.setAlpha(value);
    return color;
}

QString lookOf(const QWidget *widget)
{
    return widget->property("look").toString();
}

bool flag(const QWidget *widget, const char *name)
{
    return widget->property(name).toBool();
}

QColor toneOfWidget(const QWidget *widget)
{
    return StyleLook::toneColor(widget->property("tone").toString());
}

// The tone of the day or time picker around `widget`, if it sits in one.
QColor pickerTone(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (lookOf(w) == QLatin1String("picker"))
            return toneOfWidget(w);
    return {};
}

// Whether `widget` is drawn under the mouse, as the sheet's `:hover` has it.
bool drawnHovered(const QWidget *widget)
{
    QStyleOption option;
    option.initFrom(widget);
    return widget->isEnabled() && option.state.testFlag(QStyle::State_MouseOver);
}

Dress boxedDress(const QColor &fill, const QColor &border, qreal radius)
{
    Dress dress;
    dress.fill = fill;
    dress.border = border;
    dress.radius = radius;
    return dress;
}

// Whether a widget around `widget` has the look `look`.
bool inside(const QWidget *widget, QLatin1String look)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (lookOf(w) == look)
            return true;
    return false;
}

bool inPicker(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (lookOf(w) == QLatin1String("picker"))
            return true;
    return false;
}

bool inCalendar(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (w->inherits("QCalendarWidget"))
            return true;
    return false;
}

QString roleOf(const QWidget *widget)
{
    return widget->property("role").toString();
}

bool textField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || widget->inherits("QPlainTextEdit") ||
           widget->inherits("QTextEdit") || widget->inherits("QAbstractSpinBox") ||
           widget->inherits("QComboBox");
}

// The rounded rectangle of `rect`, its corners away from `side` rounded by `otherRadius` (no more
// than `radius`).
QPainterPath roundedOutline(const QRectF &rect, qreal radius, Qt::Edges side, qreal otherRadius)
{
    QPainterPath path;
    if (side == (Qt::LeftEdge | Qt::RightEdge)) {
        path.addRoundedRect(rect, radius, radius);
        return path;
    }
    if (otherRadius > 0) {
        QPainterPath others;
        others.addRoundedRect(rect, otherRadius, otherRadius);
        return roundedOutline(rect, radius, side).intersected(others);
    }
    // Rounded on one side only: a rounded rectangle that runs past the square side, cut at it.
    QRectF wide = rect;
    if (side == Qt::TopEdge)
        wide.setBottom(rect.bottom() + radius);
    else if (side == Qt::LeftEdge)
        wide.setRight(rect.right() + radius);
    else
        wide.setLeft(rect.left() - radius);
    path.addRoundedRect(wide, radius, radius);
    QPainterPath cut;
    cut.addRect(rect);
    return path.intersected(cut);
}

void paintDress(QPainter &painter, const QRectF &area, const Dress &dress)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (dress.fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dress.fill);
        painter.drawPath(roundedOutline(area, dress.radius, dress.roundedSide, dress.otherRadius));
    }
    if (dress.bottomLine.isValid())
        painter.fillRect(QRectF(area.left(), area.bottom() - 1, area.width(), 1), dress.bottomLine);
    if (dress.leftBand.isValid()) {
        // As a sheet draws a wide left border on rounded corners: the outline less the inside.
        painter.setPen(Qt::NoPen);
        painter.setBrush(dress.leftBand);
        const QPainterPath outline = roundedOutline(area, dress.radius, dress.roundedSide);
        painter.drawPath(
            outline.subtracted(roundedOutline(area.adjusted(4, 0, 0, 0), dress.radius, dress.roundedSide)));
    }
    if (dress.border.isValid()) {
        const qreal half = dress.borderWidth / 2;
        painter.setPen(QPen(dress.border, dress.borderWidth, dress.borderStyle, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedOutline(area.adjusted(half, half, -half, -half),
                                        std::max<qreal>(dress.radius - half, 0), dress.roundedSide,
                                        std::max<qreal>(dress.otherRadius - half, 0)));
    }
}

} // namespace LookParts
