/*
 * Draws the home screen's line icons on the fly. pixmap() makes a transparent square at the
 * screen's pixel ratio and scales the painter so a 24-unit grid fills it. draw() then picks the
 * shape by name. A "-filled" suffix on any name turns on a solid brush for the shape's closed
 * parts; strokes stay the same. An unknown name leaves the pixmap transparent.
 */
#include "shell/ui/backup_status_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Every shape is drawn on a 24 x 24 grid.
void draw(QPainter &p, const QString &name, const QColor &color)
{
    // The 2-unit pen scales with the grid. At size 18 the factor is 0.75, so strokes are 1.5
    // logical pixels wide.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const bool filled = name.endsWith(QLatin1String("-filled"));
    // "-filled" is seven characters, so "book-filled" becomes "book" and picks the same branch as
    // the outlined form.
    const QString base = filled ? name.left(name.size() - 7) : name;
    if (filled)
        p.setBrush(color);

    if (base == QLatin1String("backup") || base == QLatin1String("upload") ||
        base == QLatin1String("download")) {
        if (base == QLatin1String("backup")) {
            QPainterPath cloud;
            cloud.moveTo(7, 19);
            cloud.cubicTo(3, 19, 2, 15, 4.5, 13);
            cloud.cubicTo(4, 9, 8, 7, 10.5, 8.5);
            cloud.cubicTo(12, 4.5, 19, 5, 18.5, 10.5);
            cloud.cubicTo(22, 11, 22.5, 19, 17.5, 19);
            cloud.closeSubpath();
            p.drawPath(cloud);
            p.drawLine(QPointF(12, 16.5), QPointF(12, 11));
            p.drawPolyline(QPolygonF({{9.5, 13.5}, {12, 11}, {14.5, 13.5}}));
            // Returns early because the backup cloud shares this branch with upload and download
            // but not their tray line and shaft.
            return;
        }
        // A base line at y 19.5 and a shaft from 4 to 16. Upload puts the arrowhead at the top of
        // the shaft, download at the bottom.
        p.drawLine(QPointF(4, 19.5), QPointF(20, 19.5));
        p.drawLine(QPointF(12, 4), QPointF(12, 16));
        if (base == QLatin1String("upload"))
            p.drawPolyline(QPolygonF({{7, 9}, {12, 4}, {17, 9}}));
        else
            p.drawPolyline(QPolygonF({{7, 11}, {12, 16}, {17, 11}}));
    } else if (base == QLatin1String("trash")) {
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawPolyline(QPolygonF({{9, 6.5}, {9.5, 4}, {14.5, 4}, {15, 6.5}}));
        p.drawPolygon(QPolygonF({{6, 6.5}, {7, 20}, {17, 20}, {18, 6.5}}));
        p.drawLine(QPointF(10, 10), QPointF(10, 16.5));
        p.drawLine(QPointF(14, 10), QPointF(14, 16.5));
    } else if (base == QLatin1String("import") || base == QLatin1String("export")) {
        // An open tray from y 14 down to 20 under a shaft from 3.5 to 15. The arrowhead is at the
        // bottom for import and at the top for export.
        p.drawPolyline(QPolygonF({{4, 14}, {4, 20}, {20, 20}, {20, 14}}));
        p.drawLine(QPointF(12, 3.5), QPointF(12, 15));
        if (base == QLatin1String("import"))
            p.drawPolyline(QPolygonF({{7.5, 10.5}, {12, 15}, {16.5, 10.5}}));
        else
            p.drawPolyline(QPolygonF({{7.5, 8}, {12, 3.5}, {16.5, 8}}));
    } else if (base == QLatin1String("settings")) {
        QPainterPath gear;
        for (int i = 0; i < 16; ++i) {
            // Sixteen points, 22.5 degrees apart, alternate between radius 9.5 on even steps and 7
            // on odd ones, which gives eight teeth. The first point starts the path and the rest
            // extend it.
            const double angle = i * M_PI / 8.0;
            const double r = (i % 2 == 0) ? 9.5 : 7.0;
            const QPointF point(12 + r * qCos(angle), 12 + r * qSin(angle));
            i == 0 ? gear.moveTo(point) : gear.lineTo(point);
        }
        gear.closeSubpath();
        p.drawPath(gear);
        p.drawEllipse(QPointF(12, 12), 3, 3);
    } else if (base == QLatin1String("store")) {
        p.drawPolygon(QPolygonF({{3.5, 9}, {5.5, 4}, {18.5, 4}, {20.5, 9}}));
        p.drawPolyline(QPolygonF({{5, 9}, {5, 20}, {19, 20}, {19, 9}}));
        // The brush is cleared so the door stays outlined in the filled variant, while the awning
        // above is filled.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(10, 14, 4, 6));
    } else if (base == QLatin1String("people")) {
        p.drawEllipse(QPointF(9, 8), 3.5, 3.5);
        QPainterPath body;
        body.moveTo(2.5, 20);
        body.cubicTo(2.5, 12.5, 15.5, 12.5, 15.5, 20);
        body.closeSubpath();
        p.drawPath(body);
        // After the front figure, the brush is cleared so the second person's arcs stay open. Qt
        // arc angles are in sixteenths of a degree: the head is the right half of a circle, and
        // the shoulder a quarter from 0 to 90 degrees.
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(13, 4.5, 7, 7), -90 * 16, 180 * 16);
        p.drawArc(QRectF(15, 13, 7, 14), 0, 90 * 16);
    } else if (base == QLatin1String("book")) {
        p.drawRoundedRect(QRectF(5, 3.5, 14, 17), 2, 2);
        // On a filled cover the text lines are drawn in white so they stay visible.
        p.setPen(QPen(filled ? QColor(Qt::white) : color, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 8.5), QPointF(15, 8.5));
        p.drawLine(QPointF(9, 12.5), QPointF(15, 12.5));
    } else if (base == QLatin1String("check")) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({{8, 12.5}, {11, 15.5}, {16.5, 9}}));
    } else if (base == QLatin1String("exit")) {
        p.drawPolyline(QPolygonF({{13, 4}, {5, 4}, {5, 20}, {13, 20}}));
        p.drawLine(QPointF(10, 12), QPointF(20.5, 12));
        p.drawPolyline(QPolygonF({{16.5, 8}, {20.5, 12}, {16.5, 16}}));
    } else if (base == QLatin1String("clock")) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({{12, 7}, {12, 12}, {15.5, 14}}));
    } else if (base == QLatin1String("file")) {
        p.drawPolygon(QPolygonF({{6, 3.5}, {14, 3.5}, {18.5, 8}, {18.5, 20.5}, {6, 20.5}}));
        p.drawPolyline(QPolygonF({{14, 3.5}, {14, 8}, {18.5, 8}}));
    } else if (base == QLatin1String("warning")) {
        p.drawPolygon(QPolygonF({{12, 3.5}, {21, 19.5}, {3, 19.5}}));
        p.drawLine(QPointF(12, 9.5), QPointF(12, 13.5));
        // With the round cap, the point is drawn as a dot one pen width across.
        p.drawPoint(QPointF(12, 16.5));
    }
}

} // namespace

namespace HomeIcons {

QPixmap pixmap(const QString &name, const QColor &color, int size)
{
    // With no application object yet, a ratio of 1 is used.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The backing store is size times ratio. For example, 24 at ratio 2 gives 48 by 48 physical
    // pixels, shown as 24 logical ones after setDevicePixelRatio.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    draw(painter, name, color);
    return pixmap;
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    return QIcon(pixmap(name, color, size));
}

} // namespace HomeIcons
