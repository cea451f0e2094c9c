/*
 * Paints each icon shape as strokes into a transparent pixmap, so any shape can be made at run
 * time in any colour and size. Each shape is described on a 24-unit grid that the painter scales
 * to the requested size. Strokes use round caps and joins, and most shapes fill nothing. icon()
 * only wraps the same pixmap in a QIcon.
 */
#include "book/ui/book_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace BookIcons {

QPixmap pixmap(Shape shape, const QColor &color, int size)
{
    // The image is made at twice the requested size and marked with ratio 2, whatever the screen's
    // own ratio, so it stays sharp on dense screens. For size 20 that is a 40x40 image laid out as
    // 20x20.
    const qreal dpr = 2.0;
    QPixmap pm(int(size * dpr), int(size * dpr));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24-unit grid.
    p.scale(size / 24.0, size / 24.0);
    // The pen width is in grid units and scales with the icon: at size 20 a width of 2 becomes
    // about 1.67 logical pixels.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Shapes are outlines by default; a case that wants a fill sets its own brush.
    p.setBrush(Qt::NoBrush);
    switch (shape) {
    case Shape::Search:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case Shape::Clear:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(9, 9), QPointF(15, 15));
        p.drawLine(QPointF(15, 9), QPointF(9, 15));
        break;
    case Shape::Category:
        p.drawRoundedRect(QRectF(4, 4, 7, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13, 4, 7, 7), 1.5, 1.5);
        p.drawRoundedRect(QRectF(4, 13, 7, 7), 1.5, 1.5);
        p.drawEllipse(QPointF(16.5, 16.5), 3.5, 3.5);
        break;
    case Shape::Wallet:
        p.drawRoundedRect(QRectF(3, 6, 18, 13), 2.5, 2.5);
        p.drawLine(QPointF(5, 6), QPointF(15, 3.5));
        p.drawRoundedRect(QRectF(14, 10.5, 7, 4.5), 1.5, 1.5);
        break;
    case Shape::Calendar:
        p.drawRoundedRect(QRectF(3.5, 5, 17, 15), 2, 2);
        p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        p.drawLine(QPointF(8, 3), QPointF(8, 6.5));
        p.drawLine(QPointF(16, 3), QPointF(16, 6.5));
        break;
    case Shape::Clock:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawLine(QPointF(12, 7), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
        break;
    case Shape::Add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Shape::Transfer:
        p.drawLine(QPointF(4, 8), QPointF(19, 8));
        p.drawLine(QPointF(15, 4.5), QPointF(19, 8));
        p.drawLine(QPointF(20, 16), QPointF(5, 16));
        p.drawLine(QPointF(9, 19.5), QPointF(5, 16));
        break;
    case Shape::Delete:
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawLine(QPointF(9.5, 6.5), QPointF(10, 3.5));
        p.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
        p.drawLine(QPointF(14, 3.5), QPointF(14.5, 6.5));
        p.drawRoundedRect(QRectF(6, 6.5, 12, 14), 2, 2);
        p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
        break;
    case Shape::Edit:
        p.drawLine(QPointF(5, 19), QPointF(9, 18));
        p.drawLine(QPointF(5, 19), QPointF(6, 15));
        p.drawLine(QPointF(6, 15), QPointF(16, 5));
        p.drawLine(QPointF(9, 18), QPointF(19, 8));
        p.drawLine(QPointF(16, 5), QPointF(19, 8));
        break;
    case Shape::DragHandle:
        // Three bars at heights 8, 12 and 16.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(5, 8 + i * 4), QPointF(19, 8 + i * 4));
        break;
    case Shape::DefaultMark: {
        // This is the only filled shape: a solid disc in the given colour with a white tick over
        // it, so the tick reads on any theme colour.
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(7.5, 12.5);
        tick.lineTo(10.5, 15.5);
        tick.lineTo(16.5, 9);
        p.drawPath(tick);
        break;
    }
    // The same circle as DefaultMark, left hollow.
    case Shape::NotDefaultMark:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        break;
    case Shape::Receipt: {
        QPainterPath path;
        // The outline runs along the top and down the right side, then zigzags back along the
        // bottom. closeSubpath draws the left edge.
        path.moveTo(5, 3);
        path.lineTo(19, 3);
        path.lineTo(19, 21);
        path.lineTo(16.5, 19);
        path.lineTo(14, 21);
        path.lineTo(12, 19);
        path.lineTo(10, 21);
        path.lineTo(7.5, 19);
        path.lineTo(5, 21);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
        p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
        break;
    }
    case Shape::Arrow:
        // Points right; the app bar mirrors it for its back button.
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.drawLine(QPointF(14, 6), QPointF(20, 12));
        p.drawLine(QPointF(14, 18), QPointF(20, 12));
        break;
    case Shape::Amount: {
        // A text glyph rather than strokes, so its look depends on the installed fonts. The
        // 18-unit size scales too, becoming 15 pixels at size 20.
        QFont f;
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("৳"));
        break;
    }
    }
    return pm;
}

QIcon icon(Shape shape, const QColor &color, int size)
{
    return QIcon(pixmap(shape, color, size));
}

} // namespace BookIcons
