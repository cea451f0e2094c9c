/*
 * Draws every app icon with QPainter, each icon a small function working on a 24-unit grid. paint
 * maps the largest square centred in the target rect onto that grid, sets a 2-unit round pen with
 * no brush, calls the icon's function and restores the painter. The icon's function comes from a
 * table built at compile time from kEntries, indexed by the enum value. A static_assert stops the
 * build unless every value from zero up to Warning has exactly one function. Because paint saves
 * and restores the painter around each call, a function may change pen, brush and transform
 * freely.
 */
#include "core/book_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <array>
#include <utility>

namespace {

// Each icon draws itself on a 24-unit grid with the pen (2 units, round) already set in its colour.
using IconPainter = void (*)(QPainter &p, const QColor &color);

void line(QPainter &p, qreal x1, qreal y1, qreal x2, qreal y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void polyline(QPainter &p, std::initializer_list<QPointF> points)
{
    // Open shape: the first and last points are not joined.
    p.drawPolyline(QPolygonF(QList<QPointF>(points)));
}

void polygon(QPainter &p, std::initializer_list<QPointF> points)
{
    // drawPolygon closes the shape and fills it with the current brush, which paint leaves empty;
    // drawStoreFilled sets a brush first, so its roof comes out solid.
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

void fillWith(QPainter &p, const QColor &color)
{
    // Shapes drawn after this call are filled with no outline, so they are drawn at their exact
    // size without the pen's extra width.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
}

// A circle of radius 9 in the middle: the frame of the check, info and error marks.
void ring(QPainter &p)
{
    // Uses whatever brush is current, so a caller that set a brush gets a filled disc.
    p.drawEllipse(QPointF(12, 12), 9, 9);
}

// ---- adding, arrows and chevrons ----

void drawAdd(QPainter &p, const QColor &)
{
    // Each arm spans 14 units, from 5 to 19, crossing at the grid centre.
    line(p, 12, 5, 12, 19);
    line(p, 5, 12, 19, 12);
}

void drawAddCircle(QPainter &p, const QColor &)
{
    ring(p);
    // The shorter arms, 7.5 to 16.5, keep the plus clear of the radius-9 ring.
    line(p, 12, 7.5, 12, 16.5);
    line(p, 7.5, 12, 16.5, 12);
}

void drawArrow(QPainter &p, const QColor &)
{
    line(p, 4, 12, 20, 12);
    polyline(p, {{14, 6}, {20, 12}, {14, 18}});
}

void drawArrowDown(QPainter &p, const QColor &)
{
    line(p, 12, 4, 12, 20);
    polyline(p, {{6, 14}, {12, 20}, {18, 14}});
}

void drawArrowUp(QPainter &p, const QColor &)
{
    line(p, 12, 4, 12, 20);
    polyline(p, {{6, 10}, {12, 4}, {18, 10}});
}

void drawBack(QPainter &p, const QColor &)
{
    line(p, 5, 12, 20, 12);
    polyline(p, {{11, 6}, {5, 12}, {11, 18}});
}

void drawChevronDown(QPainter &p, const QColor &)
{
    polyline(p, {{7, 10}, {12, 15}, {17, 10}});
}

void drawChevronLeft(QPainter &p, const QColor &)
{
    polyline(p, {{14, 7}, {9, 12}, {14, 17}});
}

void drawChevronRight(QPainter &p, const QColor &)
{
    polyline(p, {{10, 7}, {15, 12}, {10, 17}});
}

void drawChevronUp(QPainter &p, const QColor &)
{
    polyline(p, {{7, 14}, {12, 9}, {17, 14}});
}

void drawTransfer(QPainter &p, const QColor &)
{
    // Two half-arrows: the upper one points right and the lower one left, each with a single barb.
    line(p, 4, 8, 19, 8);
    line(p, 15, 4.5, 19, 8);
    line(p, 20, 16, 5, 16);
    line(p, 9, 19.5, 5, 16);
}

// An arrow that turns back: everything that goes back to where it came from.
void drawReturn(QPainter &p, const QColor &)
{
    QPainterPath path;
    // The curve from (14, 9.5) to (14, 20) bulges right to about x 19.6, since both control points
    // sit at 21.5.
    path.moveTo(4.5, 9.5);
    path.lineTo(14, 9.5);
    path.cubicTo(21.5, 9.5, 21.5, 20, 14, 20);
    path.lineTo(10, 20);
    p.drawPath(path);
    polyline(p, {{9, 5}, {4.5, 9.5}, {9, 14}});
}

void drawReturnBold(QPainter &p, const QColor &color)
{
    // Only the pen width changes, to 2.4; drawReturn sets no pen, so it keeps this one.
    p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    drawReturn(p, color);
}

// ---- marks: check, clear, close, info, error, warning ----

void drawCheck(QPainter &p, const QColor &)
{
    ring(p);
    polyline(p, {{8, 12.5}, {11, 15.5}, {16.5, 9}});
}

void drawClear(QPainter &p, const QColor &)
{
    ring(p);
    line(p, 9, 9, 15, 15);
    line(p, 15, 9, 9, 15);
}

void drawClose(QPainter &p, const QColor &)
{
    line(p, 6, 6, 18, 18);
    line(p, 18, 6, 6, 18);
}

void drawInfo(QPainter &p, const QColor &)
{
    ring(p);
    line(p, 12, 11, 12, 16.5);
    // With a round-capped pen of width 2, the point is drawn as a dot two units across.
    p.drawPoint(QPointF(12, 7.8));
}

void drawError(QPainter &p, const QColor &)
{
    ring(p);
    // Info turned upside down: here the stroke is above and the dot below.
    line(p, 12, 7.5, 12, 13);
    p.drawPoint(QPointF(12, 16.3));
}

void drawWarning(QPainter &p, const QColor &)
{
    polygon(p, {{12, 3.5}, {21, 19.5}, {3, 19.5}});
    line(p, 12, 9.5, 12, 13.5);
    p.drawPoint(QPointF(12, 16.5));
}

void drawDefaultMark(QPainter &p, const QColor &color)
{
    // The disc is filled in the icon colour, and the 2-unit outline in the same colour makes it
    // look about 10 units in radius.
    p.setBrush(color);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    // A white check over the coloured disc, slightly thicker than the usual pen.
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    polyline(p, {{7.5, 12.5}, {10.5, 15.5}, {16.5, 9}});
}

void drawNotDefaultMark(QPainter &p, const QColor &)
{
    // The same circle as DefaultMark without fill or check, so the two marks line up when swapped.
    p.drawEllipse(QPointF(12, 12), 9, 9);
}

// ---- things of a book: money, wallets, notes, calendars ----

void drawAmount(QPainter &p, const QColor &color)
{
    // The taka sign sits small and high inside its font's line box, so centring the text box leaves it
    // off-centre. Its outline is fitted to the glyph box instead, like every drawn glyph.
    QFont f;
    // The pixel size only sets how finely the outline is traced; the fit below rescales the glyph
    // anyway.
    f.setPixelSize(48);
    f.setBold(true);
    QPainterPath sign;
    sign.addText(0, 0, f, QStringLiteral("৳"));
    // The bounding rect of the glyph's outline, not of the font's line box, which is why the
    // centring below works.
    const QRectF ink = sign.boundingRect();
    // With no outline from the font the icon stays blank, and this also keeps the division below
    // from dividing by zero.
    if (ink.isEmpty())
        return;
    // The longer side becomes 17 units: a glyph 30 by 36 pixels gets scale 17/36, about 0.47, and
    // is drawn about 14.2 by 17.
    const qreal scale = 17.0 / std::max(ink.width(), ink.height());
    // QTransform applies these steps to points in reverse order: first the glyph's centre moves to
    // the origin, then it is scaled, then it moves to the grid centre (12, 12).
    QTransform fit;
    fit.translate(12, 12);
    fit.scale(scale, scale);
    fit.translate(-ink.center().x(), -ink.center().y());
    p.save();
    // Fill only: the 2-unit pen would thicken the small glyph.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(fit.map(sign));
    p.restore();
}

void drawCalendar(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(3.5, 5, 17, 15), 2, 2);
    line(p, 3.5, 9.5, 20.5, 9.5);
    // The two binder rings stick up from y 3, above the body's top edge at y 5.
    line(p, 8, 3, 8, 6.5);
    line(p, 16, 3, 16, 6.5);
}

void drawCategory(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(4, 4, 7, 7), 1.5, 1.5);
    p.drawRoundedRect(QRectF(13, 4, 7, 7), 1.5, 1.5);
    p.drawRoundedRect(QRectF(4, 13, 7, 7), 1.5, 1.5);
    p.drawEllipse(QPointF(16.5, 16.5), 3.5, 3.5);
}

void drawChat(QPainter &p, const QColor &color)
{
    p.drawEllipse(QPointF(12.5, 11.5), 8.5, 8.5);
    polyline(p, {{6.5, 17.5}, {4, 21}, {8.5, 19.5}});
    // From here on the three dots are filled and have no outline.
    fillWith(p, color);
    for (qreal x : {9.0, 12.5, 16.0})
        p.drawEllipse(QPointF(x, 11.5), 1.2, 1.2);
}

void drawClock(QPainter &p, const QColor &)
{
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    line(p, 12, 7, 12, 12);
    line(p, 12, 12, 15.5, 14);
}

void drawDelete(QPainter &p, const QColor &)
{
    line(p, 4, 6.5, 20, 6.5);
    // The lid's handle, standing above the lid line.
    polyline(p, {{9.5, 6.5}, {10, 3.5}, {14, 3.5}, {14.5, 6.5}});
    p.drawRoundedRect(QRectF(6, 6.5, 12, 14), 2, 2);
    line(p, 10, 10.5, 10, 16.5);
    line(p, 14, 10.5, 14, 16.5);
}

void drawDragHandle(QPainter &p, const QColor &)
{
    // Three bars at y 8, 12 and 16.
    for (int i = 0; i < 3; ++i)
        line(p, 5, 8 + i * 4, 19, 8 + i * 4);
}

void drawEdit(QPainter &p, const QColor &)
{
    polygon(p, {{5, 19}, {5.8, 15.2}, {15.5, 5.5}, {18.5, 8.5}, {8.8, 18.2}});
    line(p, 13.5, 7.5, 16.5, 10.5);
}

void drawHistory(QPainter &p, const QColor &)
{
    // Angles are in sixteenths of a degree: the arc starts at 200° and sweeps 310° clockwise,
    // leaving a 50° gap for the arrowhead.
    p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -310 * 16);
    polyline(p, {{3, 8}, {4.6, 11.2}, {8, 10}});
    polyline(p, {{12, 8}, {12, 12}, {15, 14}});
}

void drawMoney(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(3, 6.5, 18, 11), 2, 2);
    p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
}

void drawMore(QPainter &p, const QColor &color)
{
    fillWith(p, color);
    // Three filled dots at y 5.5, 12 and 18.5, 6.5 units apart.
    for (qreal y : {5.5, 12.0, 18.5})
        p.drawEllipse(QPointF(12, y), 2, 2);
}

void drawNotes(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(5, 3.5, 14, 17), 2, 2);
    line(p, 8.5, 9, 15.5, 9);
    line(p, 8.5, 12.5, 15.5, 12.5);
    line(p, 8.5, 16, 12.5, 16);
}

void drawReceipt(QPainter &p, const QColor &)
{
    // The last five points zigzag between y 19 and 21 to form the torn lower edge.
    polygon(p, {{5, 3}, {19, 3}, {19, 21}, {16.5, 19}, {14, 21}, {12, 19}, {10, 21}, {7.5, 19}, {5, 21}});
    line(p, 8.5, 8, 15.5, 8);
    line(p, 8.5, 12, 15.5, 12);
}

void drawSearch(QPainter &p, const QColor &)
{
    p.drawEllipse(QPointF(10, 10), 6, 6);
    line(p, 14.5, 14.5, 20, 20);
}

void drawWallet(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(3, 6, 18, 13), 2.5, 2.5);
    // The flap line running up from the body's upper left.
    line(p, 5, 6, 15, 3.5);
    p.drawRoundedRect(QRectF(14, 10.5, 7, 4.5), 1.5, 1.5);
}

void drawBook(QPainter &p, const QColor &color)
{
    p.drawRoundedRect(QRectF(5, 3.5, 14, 17), 2, 2);
    // A brush set by drawBookFilled means a solid cover, so its lines are drawn in white; an
    // outlined cover gets lines in the icon colour.
    p.setPen(
        QPen(p.brush().style() == Qt::NoBrush ? color : QColor(Qt::white), 2.0, Qt::SolidLine, Qt::RoundCap));
    line(p, 9, 8.5, 15, 8.5);
    line(p, 9, 12.5, 15, 12.5);
}

void drawBookFilled(QPainter &p, const QColor &color)
{
    p.setBrush(color);
    drawBook(p, color);
}

// ---- people ----

// A person and, behind, the shoulder of another; the filled form fills the front one.
void drawPeopleOutline(QPainter &p, const QColor &)
{
    p.drawEllipse(QPointF(9, 8), 3.5, 3.5);
    // The body path is closed, so with a brush from drawPeople the front figure's head and body
    // are both filled.
    QPainterPath body;
    body.moveTo(2.5, 20);
    body.cubicTo(2.5, 12.5, 15.5, 12.5, 15.5, 20);
    body.closeSubpath();
    p.drawPath(body);
    // The brush is cleared so the person behind stays an outline even in the filled form.
    p.setBrush(Qt::NoBrush);
    // A start of -90° and a sweep of 180° draw the right half of the circle: the back head, partly
    // hidden by the front one.
    p.drawArc(QRectF(13, 4.5, 7, 7), -90 * 16, 180 * 16);
    // Only the quarter from 3 o'clock to 12 o'clock of the tall rect is drawn, as the back
    // shoulder; the rest of the rect, which runs past the grid, is never painted.
    p.drawArc(QRectF(15, 13, 7, 14), 0, 90 * 16);
}

void drawPeople(QPainter &p, const QColor &color)
{
    p.setBrush(color);
    drawPeopleOutline(p, color);
}

void drawPerson(QPainter &p, const QColor &color)
{
    // Filled with no pen, so this form is exactly its path, without the half pen width the outline
    // forms gain.
    fillWith(p, color);
    p.drawEllipse(QPointF(12, 8), 4.2, 4.2);
    QPainterPath body;
    body.moveTo(4, 21);
    body.cubicTo(4, 15, 8, 13.5, 12, 13.5);
    body.cubicTo(16, 13.5, 20, 15, 20, 21);
    body.closeSubpath();
    p.drawPath(body);
}

void drawPersonOutline(QPainter &p, const QColor &)
{
    p.drawEllipse(QPointF(12, 8), 4, 4);
    QPainterPath body;
    // Left open, with no closeSubpath, so no line is drawn across the bottom of the shoulders.
    body.moveTo(4.5, 20.5);
    body.cubicTo(4.5, 13, 19.5, 13, 19.5, 20.5);
    p.drawPath(body);
}

void drawPersonOff(QPainter &p, const QColor &color)
{
    drawPersonOutline(p, color);
    // The diagonal slash across the outlined person.
    line(p, 3.5, 3.5, 20.5, 20.5);
}

void drawContacts(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(4.5, 3, 15, 18), 2, 2);
    p.drawEllipse(QPointF(12, 10), 2.6, 2.6);
    // The top half of the ellipse forms the shoulders under the head.
    p.drawArc(QRectF(7.5, 13.5, 9, 7), 0, 180 * 16);
}

void drawBadge(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(3, 6, 18, 13), 2, 2);
    p.drawEllipse(QPointF(8.5, 11.5), 2, 2);
    line(p, 13, 10.5, 18, 10.5);
    line(p, 13, 14.5, 17, 14.5);
}

void drawPhone(QPainter &p, const QColor &)
{
    QPainterPath phone;
    phone.moveTo(5, 4);
    phone.lineTo(9, 4);
    phone.lineTo(10.5, 8.5);
    phone.lineTo(8.3, 10);
    phone.cubicTo(9.5, 12.5, 11.5, 14.5, 14, 15.7);
    phone.lineTo(15.5, 13.5);
    phone.lineTo(20, 15);
    phone.lineTo(20, 19);
    phone.cubicTo(20, 19.8, 19.3, 20.3, 18.5, 20.2);
    phone.cubicTo(11, 19.5, 4.5, 13, 3.8, 5.5);
    phone.cubicTo(3.7, 4.7, 4.2, 4, 5, 4);
    p.drawPath(phone);
}

void drawMail(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
    polyline(p, {{3.5, 6.5}, {12, 13}, {20.5, 6.5}});
}

void drawLocation(QPainter &p, const QColor &)
{
    QPainterPath pin;
    pin.moveTo(12, 21);
    pin.cubicTo(7, 15, 5.5, 12.5, 5.5, 9.5);
    // A negative sweep runs clockwise over the top of the 13-unit circle, from (5.5, 9.5) to
    // (18.5, 9.5), forming the pin's round head.
    pin.arcTo(QRectF(5.5, 3, 13, 13), 180, -180);
    pin.cubicTo(18.5, 12.5, 17, 15, 12, 21);
    p.drawPath(pin);
    p.drawEllipse(QPointF(12, 9.5), 2.2, 2.2);
}

// ---- pictures and documents ----

void drawImage(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(3.5, 5, 17, 14), 2, 2);
    polyline(p, {{5, 17}, {10, 12}, {13, 15}, {15.5, 12.5}, {19, 16}});
    p.drawEllipse(QPointF(15.5, 9), 1.4, 1.4);
}

void drawBrokenImage(QPainter &p, const QColor &color)
{
    drawImage(p, color);
    // A corner-to-corner slash over the picture.
    line(p, 4, 21, 20, 3);
}

void drawFile(QPainter &p, const QColor &)
{
    polygon(p, {{6, 3.5}, {14, 3.5}, {18.5, 8}, {18.5, 20.5}, {6, 20.5}});
    polyline(p, {{14, 3.5}, {14, 8}, {18.5, 8}});
}

void drawPdf(QPainter &p, const QColor &color)
{
    polygon(p, {{5, 2.5}, {14, 2.5}, {19, 7.5}, {19, 21.5}, {5, 21.5}});
    polyline(p, {{14, 2.5}, {14, 7.5}, {19, 7.5}});
    // The text lines of the page use a thinner 1.6 pen than the 2-unit outline.
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    line(p, 8, 12.5, 16, 12.5);
    line(p, 8, 16, 16, 16);
}

void drawPreview(QPainter &p, const QColor &)
{
    QPainterPath eye;
    eye.moveTo(2, 12);
    eye.cubicTo(6, 5, 18, 5, 22, 12);
    eye.cubicTo(18, 19, 6, 19, 2, 12);
    p.drawPath(eye);
    p.drawEllipse(QPointF(12, 12), 3, 3);
}

void drawTag(QPainter &p, const QColor &)
{
    polygon(p, {{3, 4}, {12, 4}, {21, 13}, {13, 21}, {3, 12}});
    p.drawEllipse(QPointF(8, 9), 1.5, 1.5);
}

void drawPercent(QPainter &p, const QColor &)
{
    line(p, 18, 5, 6, 19);
    p.drawEllipse(QPointF(7.5, 7.5), 2.5, 2.5);
    p.drawEllipse(QPointF(16.5, 16.5), 2.5, 2.5);
}

} // namespace

namespace {

// ---- buying and selling ----

void drawSale(QPainter &p, const QColor &)
{
    polyline(p, {{2.5, 4}, {5.5, 4}, {8, 15}, {18.5, 15}, {20.5, 7.5}, {6.5, 7.5}});
    p.drawEllipse(QPointF(9, 19), 1.5, 1.5);
    p.drawEllipse(QPointF(17.5, 19), 1.5, 1.5);
}

void drawPurchase(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(4.5, 8, 15, 12.5), 2, 2);
    QPainterPath handle;
    handle.moveTo(8.5, 10.5);
    handle.lineTo(8.5, 7);
    handle.cubicTo(8.5, 2.5, 15.5, 2.5, 15.5, 7);
    handle.lineTo(15.5, 10.5);
    p.drawPath(handle);
}

void drawProduct(QPainter &p, const QColor &)
{
    polygon(p, {{12, 3}, {20, 7}, {20, 17}, {12, 21}, {4, 17}, {4, 7}});
    polyline(p, {{4, 7}, {12, 11}, {20, 7}});
    line(p, 12, 11, 12, 21);
    line(p, 8, 5, 16, 9);
}

void drawProfit(QPainter &p, const QColor &)
{
    polyline(p, {{3, 17}, {9, 11}, {13, 15}, {21, 7}});
    polyline(p, {{16, 7}, {21, 7}, {21, 12}});
}

void drawLoss(QPainter &p, const QColor &)
{
    polyline(p, {{3, 7}, {9, 13}, {13, 9}, {21, 17}});
    polyline(p, {{16, 17}, {21, 17}, {21, 12}});
}

void drawStore(QPainter &p, const QColor &)
{
    polygon(p, {{3.5, 9}, {5.5, 4}, {18.5, 4}, {20.5, 9}});
    polyline(p, {{5, 9}, {5, 20}, {19, 20}, {19, 9}});
    // The roof polygon has already been filled if a brush was set; clearing the brush leaves the
    // door an outline in both forms.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(10, 14, 4, 6));
}

void drawStoreFilled(QPainter &p, const QColor &color)
{
    p.setBrush(color);
    drawStore(p, color);
}

void drawBusiness(QPainter &p, const QColor &color)
{
    // The two rects sit side by side at x 13 without overlapping, so the fill rule cannot leave a
    // gap.
    fillWith(p, color);
    QPainterPath building;
    building.addRect(QRectF(3, 7, 10, 14));
    building.addRect(QRectF(13, 11, 8, 10));
    p.drawPath(building);
    // White windows, still with no pen: the loops place them at x 5 and 9 and at y 9, 13 and 17,
    // plus two on the lower block.
    p.setBrush(Qt::white);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            p.drawRect(QRectF(5 + c * 4, 9 + r * 4, 2, 2));
    p.drawRect(QRectF(16, 14, 2, 2));
    p.drawRect(QRectF(16, 18, 2, 2));
}

QPainterPath truckPath()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(2.5, 6, 11, 9.5), 1, 1);
    // The cab's lines are not closed, but a filled draw closes them; drawSupplier keeps the pen,
    // so the filled truck also keeps its outline.
    path.moveTo(13.5, 9);
    path.lineTo(17.5, 9);
    path.lineTo(21, 12.5);
    path.lineTo(21, 15.5);
    path.lineTo(13.5, 15.5);
    path.addEllipse(QPointF(7, 17.5), 2, 2);
    path.addEllipse(QPointF(17, 17.5), 2, 2);
    return path;
}

void drawSupplierOutline(QPainter &p, const QColor &)
{
    p.drawPath(truckPath());
}

void drawSupplier(QPainter &p, const QColor &color)
{
    p.setBrush(color);
    p.drawPath(truckPath());
}

// ---- backups: cloud, import and export, upload and download ----

void drawBackup(QPainter &p, const QColor &)
{
    QPainterPath cloud;
    cloud.moveTo(7, 19);
    cloud.cubicTo(3, 19, 2, 15, 4.5, 13);
    cloud.cubicTo(4, 9, 8, 7, 10.5, 8.5);
    cloud.cubicTo(12, 4.5, 19, 5, 18.5, 10.5);
    cloud.cubicTo(22, 11, 22.5, 19, 17.5, 19);
    cloud.closeSubpath();
    p.drawPath(cloud);
    // An up arrow inside the closed cloud.
    line(p, 12, 16.5, 12, 11);
    polyline(p, {{9.5, 13.5}, {12, 11}, {14.5, 13.5}});
}

void drawUpload(QPainter &p, const QColor &)
{
    line(p, 4, 19.5, 20, 19.5);
    line(p, 12, 4, 12, 16);
    polyline(p, {{7, 9}, {12, 4}, {17, 9}});
}

void drawDownload(QPainter &p, const QColor &)
{
    line(p, 4, 19.5, 20, 19.5);
    line(p, 12, 4, 12, 16);
    polyline(p, {{7, 11}, {12, 16}, {17, 11}});
}

void drawImport(QPainter &p, const QColor &)
{
    polyline(p, {{4, 14}, {4, 20}, {20, 20}, {20, 14}});
    line(p, 12, 3.5, 12, 15);
    polyline(p, {{7.5, 10.5}, {12, 15}, {16.5, 10.5}});
}

void drawExport(QPainter &p, const QColor &)
{
    polyline(p, {{4, 14}, {4, 20}, {20, 20}, {20, 14}});
    line(p, 12, 3.5, 12, 15);
    polyline(p, {{7.5, 8}, {12, 3.5}, {16.5, 8}});
}

void drawExit(QPainter &p, const QColor &)
{
    polyline(p, {{13, 4}, {5, 4}, {5, 20}, {13, 20}});
    line(p, 10, 12, 20.5, 12);
    polyline(p, {{16.5, 8}, {20.5, 12}, {16.5, 16}});
}

void drawInstall(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(3, 13, 18, 7.5), 2, 2);
    line(p, 12, 3, 12, 13);
    polyline(p, {{8, 9}, {12, 13}, {16, 9}});
    p.drawPoint(QPointF(17, 16.8));
}

void drawUpdate(QPainter &p, const QColor &)
{
    // Two 150° arcs, leaving 30° gaps from 0° to 30° and from 180° to 210°; each gap has an
    // arrowhead near it.
    p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
    p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
    polyline(p, {{15.5, 4.2}, {19.2, 5.8}, {18.8, 1.9}});
    polyline(p, {{8.5, 19.8}, {4.8, 18.2}, {5.2, 22.1}});
    line(p, 12, 8.5, 12, 14.5);
    polyline(p, {{9.5, 12.3}, {12, 14.8}, {14.5, 12.3}});
}

// ---- the settings page ----

void drawSettings(QPainter &p, const QColor &)
{
    QPainterPath gear;
    // Sixteen points every 22.5°, alternating radius 9.5 and 7, give eight teeth in one zigzag
    // path.
    for (int i = 0; i < 16; ++i) {
        const double angle = i * M_PI / 8.0;
        const double r = (i % 2 == 0) ? 9.5 : 7.0;
        const QPointF point(12 + r * qCos(angle), 12 + r * qSin(angle));
        // The first point starts the path, and every later one extends it.
        i == 0 ? gear.moveTo(point) : gear.lineTo(point);
    }
    gear.closeSubpath();
    p.drawPath(gear);
    p.drawEllipse(QPointF(12, 12), 3, 3);
}

void drawShield(QPainter &p, const QColor &)
{
    QPainterPath shield;
    shield.moveTo(12, 3);
    shield.lineTo(19.5, 6);
    shield.cubicTo(19.5, 13, 17, 18, 12, 21);
    shield.cubicTo(7, 18, 4.5, 13, 4.5, 6);
    shield.closeSubpath();
    p.drawPath(shield);
    // A check inside the shield.
    polyline(p, {{8.8, 12}, {11.2, 14.4}, {15.4, 9.8}});
}

void drawApps(QPainter &p, const QColor &)
{
    // Four 6.5-unit squares with a 3-unit gap between them.
    for (const QPointF corner : {QPointF(4, 4), QPointF(13.5, 4), QPointF(4, 13.5), QPointF(13.5, 13.5)})
        p.drawRoundedRect(QRectF(corner, QSizeF(6.5, 6.5)), 1.5, 1.5);
}

void drawPlay(QPainter &p, const QColor &color)
{
    p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 3.5, 3.5);
    // The brush is set after the frame, so only the play triangle is filled.
    p.setBrush(color);
    polygon(p, {{10, 9}, {15, 12}, {10, 15}});
}

void drawShare(QPainter &p, const QColor &color)
{
    // The links are drawn first, so the filled dots set at their ends cover where they meet.
    line(p, 8, 11, 15.5, 7);
    line(p, 8, 13, 15.5, 17);
    p.setBrush(color);
    // The filled dots keep the 2-unit outline, so each looks about 3.5 units in radius.
    p.drawEllipse(QPointF(6, 12), 2.5, 2.5);
    p.drawEllipse(QPointF(17.5, 6), 2.5, 2.5);
    p.drawEllipse(QPointF(17.5, 18), 2.5, 2.5);
}

void drawStar(QPainter &p, const QColor &)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Ten points every 36°, starting straight up, with radii 9 and 4 alternating, give five
        // points.
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double r = (i % 2 == 0) ? 9.0 : 4.0;
        // The centre sits at y 12.8 because the tips span from 12.8 − 9 = 3.8 down to about 12.8 +
        // 9·sin 54° ≈ 20.1, which puts the star's middle near y 12.
        star << QPointF(12 + r * qCos(angle), 12.8 + r * qSin(angle));
    }
    p.drawPolygon(star);
}

using Entry = std::pair<BookIcon, IconPainter>;
// The order of the entries does not matter, because the table is indexed by enum value; keeping
// them alphabetical only makes an icon easy to find.
constexpr Entry kEntries[] = {
    {BookIcon::Add, drawAdd},
    {BookIcon::AddCircle, drawAddCircle},
    {BookIcon::Amount, drawAmount},
    {BookIcon::Apps, drawApps},
    {BookIcon::Arrow, drawArrow},
    {BookIcon::ArrowDown, drawArrowDown},
    {BookIcon::ArrowUp, drawArrowUp},
    {BookIcon::Back, drawBack},
    {BookIcon::Backup, drawBackup},
    {BookIcon::Badge, drawBadge},
    {BookIcon::Book, drawBook},
    {BookIcon::BookFilled, drawBookFilled},
    {BookIcon::BrokenImage, drawBrokenImage},
    {BookIcon::Business, drawBusiness},
    {BookIcon::Calendar, drawCalendar},
    {BookIcon::Category, drawCategory},
    {BookIcon::Chat, drawChat},
    {BookIcon::Check, drawCheck},
    {BookIcon::ChevronDown, drawChevronDown},
    {BookIcon::ChevronLeft, drawChevronLeft},
    {BookIcon::ChevronRight, drawChevronRight},
    {BookIcon::ChevronUp, drawChevronUp},
    {BookIcon::Clear, drawClear},
    {BookIcon::Clock, drawClock},
    {BookIcon::Close, drawClose},
    {BookIcon::Contacts, drawContacts},
    {BookIcon::DefaultMark, drawDefaultMark},
    {BookIcon::Delete, drawDelete},
    {BookIcon::Download, drawDownload},
    {BookIcon::DragHandle, drawDragHandle},
    {BookIcon::Edit, drawEdit},
    {BookIcon::Error, drawError},
    {BookIcon::Exit, drawExit},
    {BookIcon::Export, drawExport},
    {BookIcon::File, drawFile},
    {BookIcon::History, drawHistory},
    {BookIcon::Image, drawImage},
    {BookIcon::Import, drawImport},
    {BookIcon::Info, drawInfo},
    {BookIcon::Install, drawInstall},
    {BookIcon::Location, drawLocation},
    {BookIcon::Loss, drawLoss},
    {BookIcon::Mail, drawMail},
    {BookIcon::Money, drawMoney},
    {BookIcon::More, drawMore},
    {BookIcon::NotDefaultMark, drawNotDefaultMark},
    {BookIcon::Notes, drawNotes},
    {BookIcon::Pdf, drawPdf},
    {BookIcon::People, drawPeople},
    {BookIcon::PeopleOutline, drawPeopleOutline},
    {BookIcon::Percent, drawPercent},
    {BookIcon::Person, drawPerson},
    {BookIcon::PersonOff, drawPersonOff},
    {BookIcon::PersonOutline, drawPersonOutline},
    {BookIcon::Phone, drawPhone},
    {BookIcon::Play, drawPlay},
    {BookIcon::Preview, drawPreview},
    {BookIcon::Product, drawProduct},
    {BookIcon::Profit, drawProfit},
    {BookIcon::Purchase, drawPurchase},
    {BookIcon::Receipt, drawReceipt},
    {BookIcon::Return, drawReturn},
    {BookIcon::ReturnBold, drawReturnBold},
    {BookIcon::Sale, drawSale},
    {BookIcon::Search, drawSearch},
    {BookIcon::Settings, drawSettings},
    {BookIcon::Share, drawShare},
    {BookIcon::Shield, drawShield},
    {BookIcon::Star, drawStar},
    {BookIcon::Store, drawStore},
    {BookIcon::StoreFilled, drawStoreFilled},
    {BookIcon::Supplier, drawSupplier},
    {BookIcon::SupplierOutline, drawSupplierOutline},
    {BookIcon::Tag, drawTag},
    {BookIcon::Transfer, drawTransfer},
    {BookIcon::Update, drawUpdate},
    {BookIcon::Upload, drawUpload},
    {BookIcon::Wallet, drawWallet},
    {BookIcon::Warning, drawWarning},
};

// The icon count is Warning's value plus one, so Warning must be the highest BookIcon value and
// the values must run from zero.
constexpr std::size_t kIconCount = std::size_t(BookIcon::Warning) + 1;

// The painters indexed by icon; a compile error names an icon without one.
constexpr std::array<IconPainter, kIconCount> kPainters = [] {
    // Value-initialisation sets every slot to null, so a slot no entry fills can be detected.
    std::array<IconPainter, kIconCount> table{};
    for (const Entry &entry : kEntries)
        table[std::size_t(entry.first)] = entry.second;
    return table;
}();

constexpr bool everyIconPainted()
{
    for (IconPainter painter : kPainters)
        if (!painter)
            return false;
    // A duplicated icon either leaves some slot null or makes entries outnumber icons, so both
    // checks together allow exactly one entry per icon.
    return std::size(kEntries) == kIconCount;
}
static_assert(everyIconPainted(), "one painter per icon");

} // namespace

namespace BookIcons {

void paint(QPainter &painter, BookIcon icon, const QRectF &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // For a 40 by 30 rect at the origin, side is 30: the grid moves to (5, 0) and scales by 1.25,
    // giving a 30-unit square centred across the width.
    const qreal side = qMin(rect.width(), rect.height());
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    // Setting the pen and brush here, before each call, stops a painter's own pen or brush from
    // leaking into the next icon.
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The enum value indexes the table directly.
    kPainters[std::size_t(icon)](painter, color);
    // Restoring undoes the transform, the antialiasing hint and any pen or brush the icon changed.
    painter.restore();
}

} // namespace BookIcons
