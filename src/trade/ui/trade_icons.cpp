/*
 * Draws vector line icons by key. paint fits a 24-unit square into the centre of the given
 * rectangle, strokes the shape picked by a chain of key comparisons with one round-capped pen, and
 * restores the painter afterwards. pixmap renders paint into a transparent square image sized for
 * the screen's pixel ratio, and icon wraps that image. The helpers draw the arrow heads, the box
 * and the turn-back arrow that several keys share.
 */
#include "trade/ui/trade_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace TradeIcons {

namespace {

// Draws two strokes from the tip, each going back along the heading and out sideways by the same
// size, so the barbs stand at 45 degrees on either side. With angle 90, back is (0,1) in y-down
// coordinates, so size 4 at tip (12,15.5) gives barbs ending at (8,11.5) and (16,11.5): a head
// pointing down.
void arrowHead(QPainter &p, QPointF tip, double angleDegrees, double size = 3.5)
{
    const double a = qDegreesToRadians(angleDegrees);
    const QPointF back(std::cos(a), std::sin(a));
    const QPointF side(-back.y(), back.x());
    p.drawLine(tip, tip - back * size + side * size);
    p.drawLine(tip, tip - back * size - side * size);
}

// An outlined hexagon as the silhouette, then the top-face edges meeting at (12,12) and one edge
// down from there, which gives a cube seen from above.
void box(QPainter &p)
{
    p.drawPolygon(QPolygonF{{4, 8}, {12, 4}, {20, 8}, {20, 17}, {12, 21}, {4, 17}});
    p.drawPolyline(QPolygonF{{4, 8}, {12, 12}, {20, 8}});
    p.drawLine(QPointF(12, 12), QPointF(12, 21));
}

// An arrow that turns back: the shape of everything that goes back to where it came from.
void turnBack(QPainter &p, bool bold)
{
    // The bold variant only widens the pen, from the 1.9 that paint set to 2.4; paint's restore
    // undoes this once the icon is drawn.
    if (bold) {
        QPen pen = p.pen();
        pen.setWidthF(2.4);
        p.setPen(pen);
    }
    QPainterPath path;
    path.moveTo(4.5, 9.5);
    path.lineTo(14, 9.5);
    // The curve turns the line from heading right at y 9.5 to heading left at y 20; the polyline
    // below is the arrowhead at the starting end.
    path.cubicTo(21.5, 9.5, 21.5, 20, 14, 20);
    path.lineTo(10, 20);
    p.drawPath(path);
    p.drawPolyline(QPolygonF{{9, 5}, {4.5, 9.5}, {9, 14}});
}

} // namespace

void paint(QPainter &painter, const QString &key, const QRectF &rect, const QColor &color)
{
    // The shorter side decides the icon size, so a non-square rect gets a centred square: a 40x24
    // rect gives side 24 and an x offset of 8.
    const double side = std::min(rect.width(), rect.height());
    // save here and restore at the end keep the caller's transform, pen, brush and hints, which
    // matters when the painter belongs to a widget.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    // From here on, coordinates are grid units from 0 to 24; a 20-pixel icon scales them by 20/24.
    painter.scale(side / 24.0, side / 24.0);
    // The pen width is in grid units too, so it scales with the icon: 1.9 units is about 1.58
    // pixels at size 20.
    QPen pen(color, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    auto &p = painter;

    if (key == QStringLiteral("sale")) {
        p.drawPolyline(QPolygonF{{2.5, 4}, {5.5, 4}, {8, 15}, {18.5, 15}, {20.5, 7.5}, {6.5, 7.5}});
        p.drawEllipse(QPointF(9, 19), 1.5, 1.5);
        p.drawEllipse(QPointF(17.5, 19), 1.5, 1.5);
    } else if (key == QStringLiteral("purchase")) {
        p.drawRoundedRect(QRectF(4.5, 8, 15, 12.5), 2, 2);
        QPainterPath handle;
        handle.moveTo(8.5, 10.5);
        handle.lineTo(8.5, 7);
        handle.cubicTo(8.5, 2.5, 15.5, 2.5, 15.5, 7);
        handle.lineTo(15.5, 10.5);
        p.drawPath(handle);
    } else if (key == QStringLiteral("due")) {
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawPolyline(QPolygonF{{12, 7}, {12, 12}, {15.5, 14}});
    } else if (key == QStringLiteral("inbound") || key == QStringLiteral("outbound")) {
        p.drawPolyline(QPolygonF{{4, 13}, {4, 20}, {20, 20}, {20, 13}});
        const bool in = key == QStringLiteral("inbound");
        p.drawLine(QPointF(12, 3.5), QPointF(12, 15));
        arrowHead(p, in ? QPointF(12, 15.5) : QPointF(12, 3.5), in ? 90 : -90, 4);
    } else if (key == QStringLiteral("return") || key == QStringLiteral("saleReturnOutline") ||
               key == QStringLiteral("purchaseReturnOutline")) {
        // These keys get the thin turn-back; the next branch draws the same shape bold.
        turnBack(p, false);
    } else if (key == QStringLiteral("saleReturn") || key == QStringLiteral("purchaseReturn")) {
        turnBack(p, true);
    } else if (key == QStringLiteral("stock") || key == QStringLiteral("products")) {
        box(p);
    } else if (key == QStringLiteral("profit") || key == QStringLiteral("loss")) {
        const bool up = key == QStringLiteral("profit");
        if (up) {
            p.drawPolyline(QPolygonF{{3, 17}, {9, 11}, {13, 15}, {21, 7}});
            p.drawPolyline(QPolygonF{{16, 7}, {21, 7}, {21, 12}});
        } else {
            p.drawPolyline(QPolygonF{{3, 7}, {9, 13}, {13, 9}, {21, 17}});
            p.drawPolyline(QPolygonF{{16, 17}, {21, 17}, {21, 12}});
        }
    } else if (key == QStringLiteral("vat")) {
        p.drawLine(QPointF(18, 5), QPointF(6, 19));
        p.drawEllipse(QPointF(7.5, 7.5), 2.5, 2.5);
        p.drawEllipse(QPointF(16.5, 16.5), 2.5, 2.5);
    } else if (key == QStringLiteral("parties")) {
        p.drawEllipse(QPointF(9, 8), 3.2, 3.2);
        // drawArc angles are in sixteenths of a degree, so 180 * 16 sweeps from 3 o'clock
        // counter-clockwise to 9 o'clock: the upper half of the rect, drawn as shoulders.
        p.drawArc(QRectF(3, 13, 12, 10), 0, 180 * 16);
        p.drawEllipse(QPointF(16.5, 8.5), 2.6, 2.6);
        p.drawArc(QRectF(13, 14, 9, 8), 0, 180 * 16);
    } else if (key == QStringLiteral("person")) {
        p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
        p.drawArc(QRectF(4.5, 14, 15, 12), 0, 180 * 16);
    } else if (key == QStringLiteral("business")) {
        p.drawRect(QRectF(4, 9, 16, 11));
        p.drawPolyline(QPolygonF{{3, 9}, {6, 4}, {18, 4}, {21, 9}});
        p.drawRect(QRectF(10, 14, 4, 6));
    } else if (key == QStringLiteral("warning")) {
        p.drawPolygon(QPolygonF{{12, 3.5}, {21.5, 20}, {2.5, 20}});
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        // With the round cap, a point renders as a dot about as wide as the pen.
        p.drawPoint(QPointF(12, 17));
    } else if (key == QStringLiteral("search")) {
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
    } else if (key == QStringLiteral("clear") || key == QStringLiteral("close")) {
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
    } else if (key == QStringLiteral("edit")) {
        p.drawPolygon(QPolygonF{{4, 20}, {5, 15.5}, {15.5, 5}, {19, 8.5}, {8.5, 19}});
        p.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
    } else if (key == QStringLiteral("delete")) {
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawPolyline(QPolygonF{{9, 6.5}, {9, 4}, {15, 4}, {15, 6.5}});
        p.drawPolyline(QPolygonF{{6, 6.5}, {7, 20}, {17, 20}, {18, 6.5}});
        p.drawLine(QPointF(10, 10), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10), QPointF(14, 16.5));
    } else if (key == QStringLiteral("info")) {
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p.drawPoint(QPointF(12, 7.8));
    } else if (key == QStringLiteral("check")) {
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawPolyline(QPolygonF{{8, 12.5}, {11, 15.5}, {16.5, 9}});
    } else if (key == QStringLiteral("calendar")) {
        p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
        p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
    } else if (key == QStringLiteral("back")) {
        p.drawLine(QPointF(19, 12), QPointF(5, 12));
        arrowHead(p, QPointF(5, 12), 180, 6);
    } else {
        // Any key not matched above gets a small filled dot in the same colour, so it still paints
        // a visible mark.
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 3, 3);
    }
    painter.restore();
}

QPixmap pixmap(const QString &key, const QColor &color, int size)
{
    // Without an application the ratio falls back to 1. With ratio 2 and size 20 the backing image
    // is 40x40, while paint still draws in a 20x20 logical rect.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap image(QSize(size, size) * ratio);
    image.setDevicePixelRatio(ratio);
    // A new QPixmap's contents are undefined, so the fill leaves only the strokes opaque.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, key, QRectF(0, 0, size, size), color);
    return image;
}

QIcon icon(const QString &key, const QColor &color, int size)
{
    // Each call renders a fresh pixmap, so the icon holds that one size and colour.
    return QIcon(pixmap(key, color, size));
}

} // namespace TradeIcons
