/*
 * Draws each small line icon into a given rectangle as vector paths, so it stays sharp at any
 * scale. The single paint function maps the rectangle onto a square 24-unit design grid centred in
 * it, then draws the shape chosen by the switch in that grid's coordinates. Most glyphs are
 * stroked outlines with a 2-unit round-capped pen in the caller's colour. Business, Info and Clear
 * also fill shapes. The painter's state is saved on entry and restored on exit, so the caller's
 * pen, brush and transform are left as they were.
 */
#include "invoice/invoice_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace InvoiceGlyphs {

void paint(QPainter &painter, Glyph glyph, const QRectF &rect, const QColor &color)
{
    // Saved here and restored at the end, so the translate, scale, pen and brush changes below
    // never leak to the caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24 × 24 grid.
    const double s = std::min(rect.width(), rect.height()) / 24.0;
    // Centres the 24-unit square in the rectangle using the shorter side. Example: a 48 × 32 rect
    // at the origin gives s = 32/24 ≈ 1.33, a shift of 24 − 16 = 8 in x and 0 in y, so the icon
    // sits in the middle of the wide box.
    painter.translate(rect.center().x() - 12 * s, rect.center().y() - 12 * s);
    painter.scale(s, s);
    // The width of 2 is in grid units, so after the scale above the stroke grows with the icon; an
    // 8-pixel icon gets strokes of 2/3 pixel.
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Phone: {
        painter.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.5, 2.5);
        painter.drawLine(QPointF(10.5, 18), QPointF(13.5, 18));
        break;
    }
    case Glyph::Mail: {
        painter.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
        QPainterPath flap;
        flap.moveTo(3.5, 7);
        flap.lineTo(12, 13);
        flap.lineTo(20.5, 7);
        painter.drawPath(flap);
        break;
    }
    case Glyph::Location: {
        QPainterPath pin;
        pin.moveTo(12, 22);
        pin.cubicTo(12, 22, 4.5, 14.5, 4.5, 9.5);
        pin.arcTo(QRectF(4.5, 2, 15, 15), 180, -180);
        pin.cubicTo(19.5, 14.5, 12, 22, 12, 22);
        painter.drawPath(pin);
        painter.drawEllipse(QPointF(12, 9.5), 2.6, 2.6);
        break;
    }
    case Glyph::Business: {
        // The building is filled rather than stroked, so the pen is dropped and the caller's
        // colour becomes the brush.
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        QPainterPath b;
        b.addRect(QRectF(3, 7, 10, 14));
        b.addRect(QRectF(13, 11, 8, 10));
        painter.drawPath(b);
        // The windows are white squares cut visually into the filled shape, whatever colour the
        // caller passed: a 3 × 2 grid on the tall block at x 5 and 9 and y 9, 13 and 17, plus two
        // on the short block.
        painter.setBrush(Qt::white);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                painter.drawRect(QRectF(5 + c * 4, 9 + r * 4, 2, 2));
        painter.drawRect(QRectF(16, 14, 2, 2));
        painter.drawRect(QRectF(16, 18, 2, 2));
        break;
    }
    case Glyph::Image:
    case Glyph::BrokenImage: {
        painter.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        QPainterPath hills;
        hills.moveTo(4, 18);
        hills.lineTo(9, 12);
        hills.lineTo(13, 16);
        hills.lineTo(16, 13);
        hills.lineTo(20, 17);
        painter.drawPath(hills);
        painter.drawEllipse(QPointF(15.5, 8.5), 1.5, 1.5);
        // BrokenImage shares the whole picture outline with Image and only adds this diagonal
        // slash across it.
        if (glyph == Glyph::BrokenImage)
            painter.drawLine(QPointF(4, 21), QPointF(20, 3));
        break;
    }
    case Glyph::Person: {
        painter.drawEllipse(QPointF(12, 8), 4, 4);
        QPainterPath body;
        body.moveTo(4.5, 21);
        body.cubicTo(4.5, 15, 19.5, 15, 19.5, 21);
        painter.drawPath(body);
        break;
    }
    case Glyph::Badge: {
        painter.drawRoundedRect(QRectF(3, 6, 18, 13), 2, 2);
        painter.drawEllipse(QPointF(8.5, 11.5), 2, 2);
        painter.drawLine(QPointF(13, 10.5), QPointF(18, 10.5));
        painter.drawLine(QPointF(13, 14.5), QPointF(17, 14.5));
        break;
    }
    case Glyph::Notes: {
        painter.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
        for (double y : {8.0, 12.0, 16.0})
            painter.drawLine(QPointF(8.5, y), QPointF(15.5, y));
        break;
    }
    case Glyph::Money: {
        painter.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2, 2);
        painter.drawEllipse(QPointF(12, 12), 2.8, 2.8);
        break;
    }
    case Glyph::Percent: {
        painter.drawLine(QPointF(18, 5), QPointF(6, 19));
        painter.drawEllipse(QPointF(7.5, 7.5), 2.3, 2.3);
        painter.drawEllipse(QPointF(16.5, 16.5), 2.3, 2.3);
        break;
    }
    case Glyph::Info: {
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        // After the stroked circle and stem, the dot of the "i" is drawn as a filled disc with no
        // outline.
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12, 7.5), 1.3, 1.3);
        break;
    }
    case Glyph::Tag: {
        QPainterPath tag;
        tag.moveTo(3, 4);
        tag.lineTo(12, 4);
        tag.lineTo(21, 13);
        tag.lineTo(13, 21);
        tag.lineTo(3, 12);
        tag.closeSubpath();
        painter.drawPath(tag);
        painter.drawEllipse(QPointF(8, 9), 1.5, 1.5);
        break;
    }
    case Glyph::Clear: {
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        // The cross is stroked in white over the filled disc, so it reads as a cut-out whatever
        // colour the disc has.
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        painter.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        break;
    }
    case Glyph::Pdf: {
        QPainterPath sheet;
        sheet.moveTo(5, 2.5);
        sheet.lineTo(14, 2.5);
        sheet.lineTo(19, 7.5);
        sheet.lineTo(19, 21.5);
        sheet.lineTo(5, 21.5);
        sheet.closeSubpath();
        painter.drawPath(sheet);
        painter.drawLine(QPointF(14, 2.5), QPointF(14, 7.5));
        painter.drawLine(QPointF(14, 7.5), QPointF(19, 7.5));
        // A thinner 1.6-unit pen for the two text lines keeps them lighter than the sheet outline.
        painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(8, 12.5), QPointF(16, 12.5));
        painter.drawLine(QPointF(8, 16), QPointF(16, 16));
        break;
    }
    case Glyph::Preview: {
        QPainterPath eye;
        eye.moveTo(2, 12);
        eye.cubicTo(6, 5, 18, 5, 22, 12);
        eye.cubicTo(18, 19, 6, 19, 2, 12);
        painter.drawPath(eye);
        painter.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    }
    }
    // Undoes the earlier save, so every glyph leaves the painter's pen, brush, hints and transform
    // exactly as it found them.
    painter.restore();
}

} // namespace InvoiceGlyphs
