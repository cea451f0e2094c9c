/*
 * Supplies the ledger screens' shared look: fixed accent colours, card and text colours that
 * switch on isDark for the given widget, Qt style-sheet strings built by filling numbered
 * placeholders with rgba() colour text, and line icons drawn in code. The colour helpers feed the
 * style-sheet builders. paintGlyph is the one drawing routine behind both direct painting and
 * icon(), which renders it into 1x and 2x pixmaps. No function keeps state between calls, and
 * every theme-dependent one takes the widget whose palette decides between light and dark.
 */
#include "ledger/ui/ledger_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace LedgerStyle {

QColor brand()
{
    return QColor(0x01, 0x97, 0x64);
}

QColor red()
{
    return QColor(0xE5, 0x39, 0x35);
}

QColor blue()
{
    return QColor(0x1E, 0x88, 0xE5);
}

QColor cardBackground(const QWidget *widget)
{
    // Only two outcomes: a dark grey card when the widget's theme is dark, plain white otherwise.
    return isDark(widget) ? QColor(0x24, 0x25, 0x26) : QColor(Qt::white);
}

QColor textColor(const QWidget *widget)
{
    return isDark(widget) ? QColor(0xE7, 0xE9, 0xED) : QColor(0x2D, 0x2D, 0x2D);
}

QFont scaledFont(const QFont &font, qreal factor)
{
    QFont scaled = font;
    // A font sets either a point size or a pixel size, and the unused one reads as -1, so the
    // positive one is scaled. For example, 10pt at 1.2 gives 12pt, and 13px at 0.5 gives
    // qRound(6.5) = 7px. qMax keeps a tiny pixel font at 1px rather than 0. A font with neither
    // size set comes back unchanged.
    if (font.pointSizeF() > 0)
        scaled.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        scaled.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    return scaled;
}

QString filledButton(const QColor &color, int radius)
{
    // The three-argument arg() fills %1 to %3 (base, hover, disabled). The second arg() then fills
    // the lowest marker left, %4, with the radius. Hover uses darker(115), which divides the
    // colour's brightness by 1.15.
    return QStringLiteral(
               "QPushButton{background:%1;border:none;border-radius:%4px;color:white;font-size:16px;"
               "font-weight:bold;padding:8px 18px;}QPushButton:hover{background:%2;}"
               "QPushButton:disabled{background:%3;color:white;}")
        .arg(rgba(color), rgba(color.darker(115)), rgba(grey()))
        .arg(radius);
}

QString floatingButton()
{
    // The 22px radius and the zero vertical padding make a pill whose ends are fully rounded at a
    // 44px height. Its colours are always the brand colour, whatever the theme.
    return QStringLiteral(
               "QPushButton{background:%1;border:none;border-radius:22px;color:white;font-size:15px;"
               "font-weight:bold;padding:0 20px 0 14px;}QPushButton:hover{background:%2;}")
        .arg(rgba(brand()), rgba(brand().darker(115)));
}

QString iconButton()
{
    // Transparent until hover, when a light tint of the brand colour shows through the 20px
    // radius.
    return QStringLiteral("QPushButton{background:transparent;border:none;border-radius:20px;padding:0;}"
                          "QPushButton:hover{background:%1;}")
        .arg(rgba(tint(brand(), 40)));
}

QString lineEdit(const QWidget *widget)
{
    // The border is the only colour chosen here. Background and text come from the same theme test
    // through cardBackground and textColor, so a field matches the cards around it.
    const QColor border = isDark(widget) ? QColor(0x4A, 0x4B, 0x4D) : QColor(0xD6, 0xD6, 0xD6);
    return QStringLiteral(
               "QLineEdit,QPlainTextEdit{background:%1;border:1px solid %2;border-radius:10px;"
               "padding:6px 8px;color:%3;}QLineEdit:focus,QPlainTextEdit:focus{border:1.5px solid %4;}")
        .arg(rgba(cardBackground(widget)), rgba(border), rgba(textColor(widget)), rgba(brand()));
}

QString menu(const QWidget *widget)
{
    // The menu takes the card background and text colour of the widget's theme, and the selected
    // item reuses the brand-tint hover of iconButton.
    return QStringLiteral("QMenu{background:%1;color:%2;border:1px solid %3;border-radius:8px;padding:4px;}"
                          "QMenu::item{padding:6px 22px 6px 10px;border-radius:6px;}"
                          "QMenu::item:selected{background:%4;}")
        .arg(rgba(cardBackground(widget)), rgba(textColor(widget)), rgba(tint(grey(), 90)),
             rgba(tint(brand(), 40)));
}

QString chip(const QWidget *widget, bool chosen, const QColor &chosenColor)
{
    // QString::arg replaces every occurrence of the lowest marker, so the single colour fills both
    // %1 slots and the border blends into the fill. The chosen chip has no hover rule.
    if (chosen)
        return QStringLiteral("QPushButton{background:%1;border:1px solid %1;border-radius:13px;color:white;"
                              "font-weight:bold;padding:2px 12px;}")
            .arg(rgba(chosenColor));
    // The unchosen chip keeps only a grey outline and theme text, with a faint grey fill on hover.
    return QStringLiteral(
               "QPushButton{background:transparent;border:1px solid %1;border-radius:13px;color:%2;"
               "padding:2px 12px;font-weight:normal;}QPushButton:hover{background:%3;}")
        .arg(rgba(grey()), rgba(textColor(widget)), rgba(tint(grey(), 40)));
}

QWidget *inset(QWidget *content)
{
    // The wrapper has no parent, so it belongs to whoever adds it to a layout. Adding content to
    // the row reparents content to the wrapper, and both are then freed together.
    auto *wrapper = new QWidget;
    auto *row = new QHBoxLayout(wrapper);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(content);
    return wrapper;
}

void paintRowCard(QPainter &painter, const QRect &card, const QWidget *view, const QColor &wash)
{
    // The opaque card colour goes down first and the wash on top of it. A translucent wash
    // therefore tints the card colour instead of whatever lies behind the view. Both shapes use
    // the same 12px radius so their edges line up.
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardBackground(view));
    painter.drawRoundedRect(card, 12, 12);
    painter.setBrush(wash);
    painter.drawRoundedRect(card, 12, 12);
}

void paintGlyph(QPainter &p, Glyph glyph, const QRectF &rect, const QColor &color)
{
    // save() and restore() bracket the drawing, so the caller's pen, brush, render hint and
    // transform come back unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Every glyph is drawn on a 24 by 24 grid, centred in a square whose side is the shorter side
    // of rect. For a 40x30 rect, s = 30, the origin moves to 15 units left of and above the
    // centre, and the scale is 1.25. The 2-unit pen then strokes 2.5px.
    const qreal s = qMin(rect.width(), rect.height());
    p.translate(rect.center().x() - s / 2, rect.center().y() - s / 2);
    p.scale(s / 24.0, s / 24.0);
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Person: {
        // Filled glyphs switch from the outlining pen to a solid brush. The head is a circle and
        // the shoulders a closed curve from (4,21) over the top back to (20,21).
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 8), 4.2, 4.2);
        QPainterPath body;
        body.moveTo(4, 21);
        body.cubicTo(4, 15, 8, 13.5, 12, 13.5);
        body.cubicTo(16, 13.5, 20, 15, 20, 21);
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    case Glyph::People:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(9, 8), 3.4, 3.4);
        p.drawEllipse(QPointF(16.5, 9), 2.8, 2.8);
        p.drawRoundedRect(QRectF(3, 13.5, 12, 7), 3.5, 3.5);
        p.drawRoundedRect(QRectF(13.5, 14, 8, 6), 3, 3);
        break;
    case Glyph::ArrowDown:
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawPolyline(QPolygonF({QPointF(6, 14), QPointF(12, 20), QPointF(18, 14)}));
        break;
    case Glyph::ArrowUp:
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawPolyline(QPolygonF({QPointF(6, 10), QPointF(12, 4), QPointF(18, 10)}));
        break;
    case Glyph::Search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
        break;
    case Glyph::Clear:
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
        break;
    case Glyph::More:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        for (qreal y : {5.5, 12.0, 18.5})
            p.drawEllipse(QPointF(12, y), 2, 2);
        break;
    case Glyph::History:
        // Qt arc angles are in sixteenths of a degree. The arc starts at 200 degrees and runs 310
        // degrees clockwise, since the span is negative, leaving a gap near the arrowhead at the
        // upper left.
        p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -310 * 16);
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(4.6, 11.2), QPointF(8, 10)}));
        p.drawPolyline(QPolygonF({QPointF(12, 8), QPointF(12, 12), QPointF(15, 14)}));
        break;
    case Glyph::Chat: {
        QPainterPath bubble;
        bubble.addEllipse(QPointF(12.5, 11.5), 8.5, 8.5);
        p.drawPath(bubble);
        // The bubble is an outlined circle with an open tail at the lower left. The pen is then
        // dropped so the three dots fill in solid.
        p.drawPolyline(QPolygonF({QPointF(6.5, 17.5), QPointF(4, 21), QPointF(8.5, 19.5)}));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(9, 11.5), 1.2, 1.2);
        p.drawEllipse(QPointF(12.5, 11.5), 1.2, 1.2);
        p.drawEllipse(QPointF(16, 11.5), 1.2, 1.2);
        break;
    }
    case Glyph::Calendar:
        p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
        p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
        break;
    case Glyph::Image:
        p.drawRoundedRect(QRectF(3.5, 5, 17, 14), 2, 2);
        p.drawPolyline(QPolygonF(
            {QPointF(5, 17), QPointF(10, 12), QPointF(13, 15), QPointF(15.5, 12.5), QPointF(19, 16)}));
        p.drawEllipse(QPointF(15.5, 9), 1.4, 1.4);
        break;
    case Glyph::Edit:
        p.drawPolygon(QPolygonF({QPointF(5, 19), QPointF(5.8, 15.2), QPointF(15.5, 5.5), QPointF(18.5, 8.5),
                                 QPointF(8.8, 18.2)}));
        p.drawLine(QPointF(13.5, 7.5), QPointF(16.5, 10.5));
        break;
    case Glyph::Delete:
        p.drawLine(QPointF(4.5, 7), QPointF(19.5, 7));
        p.drawPolyline(QPolygonF({QPointF(9.5, 7), QPointF(9.5, 4.5), QPointF(14.5, 4.5), QPointF(14.5, 7)}));
        p.drawPolygon(QPolygonF({QPointF(6.5, 7), QPointF(7.5, 20), QPointF(16.5, 20), QPointF(17.5, 7)}));
        p.drawLine(QPointF(10.5, 11), QPointF(10.5, 16.5));
        p.drawLine(QPointF(13.5, 11), QPointF(13.5, 16.5));
        break;
    case Glyph::Back:
        p.drawLine(QPointF(5, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
        break;
    case Glyph::Add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::Location: {
        QPainterPath pin;
        pin.moveTo(12, 21);
        pin.cubicTo(7, 15, 5.5, 12.5, 5.5, 9.5);
        // The half-arc runs from 180 to 0 degrees across the top of a 13-unit circle, joining the
        // two curves that meet at the pin's point (12,21).
        pin.arcTo(QRectF(5.5, 3, 13, 13), 180, -180);
        pin.cubicTo(18.5, 12.5, 17, 15, 12, 21);
        p.drawPath(pin);
        p.drawEllipse(QPointF(12, 9.5), 2.2, 2.2);
        break;
    }
    case Glyph::Notes:
        p.drawRoundedRect(QRectF(5, 3.5, 14, 17), 2, 2);
        p.drawLine(QPointF(8.5, 9), QPointF(15.5, 9));
        p.drawLine(QPointF(8.5, 12.5), QPointF(15.5, 12.5));
        p.drawLine(QPointF(8.5, 16), QPointF(12.5, 16));
        break;
    case Glyph::Money:
        p.drawRoundedRect(QRectF(3, 6.5, 18, 11), 2, 2);
        p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
        break;
    }
    p.restore();
}

QIcon icon(Glyph glyph, const QColor &color, int size)
{
    QIcon result;
    // The icon gets a 1x and a 2x pixmap, so high-density screens pick the sharper one. With size
    // 24 these are 24x24 and 48x48 pixels.
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * scale);
        // With the device pixel ratio set, the painter still works in logical units, so the same
        // 0..size rect covers the whole pixmap at either scale.
        pixmap.setDevicePixelRatio(scale);
        // A new QPixmap's contents are undefined, so it is cleared to transparent before painting.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintGlyph(painter, glyph, QRectF(0, 0, size, size), color);
        // The painter must finish before the pixmap is copied into the icon.
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace LedgerStyle
