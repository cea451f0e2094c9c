/*
 * Paints line icons onto transparent pixmaps at run time. SettingsIcons::pixmap makes a square
 * pixmap sized for the screen's device pixel ratio and scales the painter so a 24 x 24 grid fills
 * it. It then hands the painter to draw, which strokes the named shape in the given colour. A name
 * that draw does not know falls through to HomeIcons::pixmap with the same arguments, so one call
 * serves both icon sets.
 */
#include "shell/ui/settings_icons.h"

#include "shell/ui/backup_status_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Every shape is drawn on a 24 x 24 grid; answers false for a name it does not know.
bool draw(QPainter &p, const QString &name, const QColor &color)
{
    // Every shape shares this 2-unit, round-capped pen and starts with no fill. Shapes with a
    // solid part set the brush themselves, and each pixmap gets a fresh painter, so no brush
    // carries over to the next icon.
    p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);

    if (name == QLatin1String("history")) {
        // Qt arcs take sixteenths of a degree, and a negative span runs clockwise. Here the arc
        // starts at 200 degrees and sweeps 310 degrees, leaving a 50-degree gap in the circle.
        p.drawArc(QRectF(3.5, 3.5, 17, 17), 200 * 16, -310 * 16);
        p.drawPolyline(QPolygonF({{3, 7.5}, {4.2, 11.3}, {8, 10}}));
        p.drawPolyline(QPolygonF({{12, 7.5}, {12, 12}, {15, 14}}));
    } else if (name == QLatin1String("person")) {
        p.drawEllipse(QPointF(12, 8), 4, 4);
        QPainterPath body;
        body.moveTo(4.5, 20.5);
        body.cubicTo(4.5, 13, 19.5, 13, 19.5, 20.5);
        p.drawPath(body);
    } else if (name == QLatin1String("receipt")) {
        p.drawPolyline(QPolygonF({{5, 3.5},
                                  {5, 20.5},
                                  {7.3, 19},
                                  {9.6, 20.5},
                                  {12, 19},
                                  {14.4, 20.5},
                                  {16.7, 19},
                                  {19, 20.5},
                                  {19, 3.5},
                                  {5, 3.5}}));
        p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
        p.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
        p.drawLine(QPointF(8.5, 15), QPointF(12.5, 15));
    } else if (name == QLatin1String("shield")) {
        QPainterPath shield;
        shield.moveTo(12, 3);
        shield.lineTo(19.5, 6);
        shield.cubicTo(19.5, 13, 17, 18, 12, 21);
        shield.cubicTo(7, 18, 4.5, 13, 4.5, 6);
        shield.closeSubpath();
        p.drawPath(shield);
        p.drawPolyline(QPolygonF({{8.8, 12}, {11.2, 14.4}, {15.4, 9.8}}));
    } else if (name == QLatin1String("mail")) {
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        p.drawPolyline(QPolygonF({{3.5, 6.5}, {12, 13}, {20.5, 6.5}}));
    } else if (name == QLatin1String("apps")) {
        for (const QPointF corner : {QPointF(4, 4), QPointF(13.5, 4), QPointF(4, 13.5), QPointF(13.5, 13.5)})
            p.drawRoundedRect(QRectF(corner, QSizeF(6.5, 6.5)), 1.5, 1.5);
    } else if (name == QLatin1String("play")) {
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 3.5, 3.5);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{10, 9}, {15, 12}, {10, 15}}));
    } else if (name == QLatin1String("share")) {
        p.drawLine(QPointF(8, 11), QPointF(15.5, 7));
        p.drawLine(QPointF(8, 13), QPointF(15.5, 17));
        p.setBrush(color);
        p.drawEllipse(QPointF(6, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(17.5, 6), 2.5, 2.5);
        p.drawEllipse(QPointF(17.5, 18), 2.5, 2.5);
    } else if (name == QLatin1String("star")) {
        QPolygonF star;
        // Ten points alternate between radius 9 (even i, the tips) and radius 4 (odd i), 36
        // degrees apart, starting straight up. For i = 0 the angle is -90 degrees, which gives
        // (12, 3.8), the top tip.
        for (int i = 0; i < 10; ++i) {
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const double r = (i % 2 == 0) ? 9.0 : 4.0;
            star << QPointF(12 + r * qCos(angle), 12.8 + r * qSin(angle));
        }
        p.drawPolygon(star);
    } else if (name == QLatin1String("update")) {
        // Two 150-degree arcs starting at 30 and 210 degrees leave two 30-degree gaps opposite
        // each other; the two arrowhead polylines sit at those gaps.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({{15.5, 4.2}, {19.2, 5.8}, {18.8, 1.9}}));
        p.drawPolyline(QPolygonF({{8.5, 19.8}, {4.8, 18.2}, {5.2, 22.1}}));
        p.drawLine(QPointF(12, 8.5), QPointF(12, 14.5));
        p.drawPolyline(QPolygonF({{9.5, 12.3}, {12, 14.8}, {14.5, 12.3}}));
    } else if (name == QLatin1String("info") || name == QLatin1String("error")) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // "info" and "error" share the circle and differ only in mark order. Info draws its dot at
        // y 7.8 above a line from 11 to 16.5. Error draws its line from 7.5 to 13, with the dot
        // below at 16.3.
        const bool info = name == QLatin1String("info");
        p.drawLine(QPointF(12, info ? 11 : 7.5), QPointF(12, info ? 16.5 : 13));
        // With the 2-unit round-capped pen, a point is drawn as a round dot of that width.
        p.drawPoint(QPointF(12, info ? 7.8 : 16.3));
    } else if (name == QLatin1String("chevron")) {
        p.drawPolyline(QPolygonF({{9.5, 6}, {15.5, 12}, {9.5, 18}}));
    } else if (name == QLatin1String("back")) {
        p.drawLine(QPointF(4.5, 12), QPointF(19.5, 12));
        p.drawPolyline(QPolygonF({{10.5, 6}, {4.5, 12}, {10.5, 18}}));
    } else if (name == QLatin1String("arrow")) {
        p.drawLine(QPointF(4.5, 12), QPointF(19.5, 12));
        p.drawPolyline(QPolygonF({{13.5, 6}, {19.5, 12}, {13.5, 18}}));
    } else if (name == QLatin1String("close")) {
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    } else if (name == QLatin1String("install")) {
        p.drawRoundedRect(QRectF(3, 13, 18, 7.5), 2, 2);
        p.drawLine(QPointF(12, 3), QPointF(12, 13));
        p.drawPolyline(QPolygonF({{8, 9}, {12, 13}, {16, 9}}));
        p.drawPoint(QPointF(17, 16.8));
    } else {
        return false;
    }
    return true;
}

} // namespace

namespace SettingsIcons {

QPixmap pixmap(const QString &name, const QColor &color, int size)
{
    // The ratio falls back to 1 when no application object exists. With a ratio of 2 and size 24,
    // the pixmap holds 48 x 48 device pixels but still measures 24 logical pixels.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale maps the 24-unit grid onto size logical pixels. At size 36 each grid unit becomes
    // 1.5 pixels, so the pen is 3 pixels wide.
    painter.scale(size / 24.0, size / 24.0);
    if (draw(painter, name, color))
        return pixmap;
    // Painting on the discarded pixmap ends before the fallback builds and returns its own.
    painter.end();
    return HomeIcons::pixmap(name, color, size);
}

} // namespace SettingsIcons
