/*
 * Collects the book screens' shared colours, Qt style sheet strings, hand-painted row parts and
 * vector icons, all built fresh on each call from the given widget's theme (isDark) and the app
 * colours. The style sheet functions return strings for setStyleSheet. The row-part functions draw
 * into the caller's QPainter without saving its state, so the pen and brush they set stay on it.
 * Icons are drawn by one function per Icon value on a 24-unit grid: paintIcon sets up the scale
 * and the pen, pixmap renders that into a transparent 2x pixmap, and icon wraps the pixmap in a
 * QIcon.
 */
#include "shell/ui/book_theme.h"

#include "shell/app_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <array>

namespace BookTheme {

QColor brand()
{
    return AppColors::appBrandColor;
}

QColor red()
{
    return AppColors::appRed;
}

// A fixed colour, the same in light and dark themes.
QColor blue()
{
    return QColor(0x44, 0x8A, 0xFF);
}

// Dark themes take the app's card colour and light ones plain white; textColor below follows the
// same split.
QColor cardBackground(const QWidget *widget)
{
    return isDark(widget) ? AppColors::bCard : QColor(Qt::white);
}

QColor textColor(const QWidget *widget)
{
    return isDark(widget) ? AppColors::bIcon : QColor(0x21, 0x21, 0x21);
}

QFont scaledFont(const QFont &font, qreal factor)
{
    QFont scaled = font;
    // Scales whichever size the font was given in: a point size when one is set, else a pixel
    // size, which is rounded and kept at least 1 (13 px × 0.5 = 6.5, rounded to 7; 13 px × 0.05
    // gives 1). A font with neither size set comes back unchanged.
    if (font.pointSizeF() > 0)
        scaled.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        scaled.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    return scaled;
}

// ---- style sheets ----------------------------------------------------------------------------------

QString chip(const QWidget *widget, bool chosen, const QColor &chosenColor, bool tinted)
{
    // Unchosen chips of both kinds share this text colour, a lighter grey in dark themes.
    const QColor unchosenText = isDark(widget) ? QColor(0xBD, 0xBD, 0xBD) : QColor(0x61, 0x61, 0x61);
    // chosen is tested first, so a chosen chip ignores tinted; %1 fills both background and
    // border, giving a solid pill in chosenColor with white bold text.
    if (chosen)
        return QStringLiteral("QPushButton{background:%1;border:1px solid %1;border-radius:12px;color:white;"
                              "font-weight:600;padding:3px 12px;font-size:13px;}")
            .arg(rgba(chosenColor));
    // Tinted chips sit on a faint brand wash with a transparent border, and take a stronger wash
    // on hover.
    if (tinted)
        return QStringLiteral(
                   "QPushButton{background:%1;border:1px solid transparent;border-radius:12px;color:%2;"
                   "padding:3px 12px;font-size:13px;}QPushButton:hover{background:%3;}")
            .arg(rgba(tint(brand(), 28)), rgba(unchosenText), rgba(tint(brand(), 55)));
    // Plain chips are transparent with a grey border; all three kinds keep the same 1 px border
    // width, 12 px radius and padding.
    return QStringLiteral(
               "QPushButton{background:transparent;border:1px solid %1;border-radius:12px;color:%2;"
               "padding:3px 12px;font-size:13px;}QPushButton:hover{background:%3;}")
        .arg(rgba(tint(grey(), 160)), rgba(unchosenText), rgba(tint(grey(), 40)));
}

QString filledButton(const QColor &color, int radius)
{
    // The three-argument arg fills %1 to %3, and the following arg(radius) fills %4, the lowest
    // marker left, even though %4 comes first in the text: radius 12 yields "border-radius:12px".
    // Hover takes the colour darkened by 115 and the disabled state a grey tint.
    return QStringLiteral("QPushButton{background:%1;border:none;border-radius:%4px;color:white;"
                          "font-weight:bold;padding:6px 14px;font-size:15px;}"
                          "QPushButton:hover{background:%2;}QPushButton:disabled{background:%3;color:white;}")
        .arg(rgba(color), rgba(color.darker(115)), rgba(tint(grey(), 200)))
        .arg(radius);
}

QString outlinedButton(const QWidget *widget)
{
    // Border and hover use grey, while the text follows textColor so that it reads in both themes.
    return QStringLiteral(
               "QPushButton{background:transparent;border:1px solid %1;border-radius:10px;color:%2;"
               "padding:6px 14px;font-size:14px;}QPushButton:hover{background:%3;}")
        .arg(rgba(grey()), rgba(textColor(widget)), rgba(tint(grey(), 40)));
}

QString iconButton()
{
    // One sheet serves both button classes; the 20 px radius makes the hover wash a full circle on
    // a button 40 px square.
    return QStringLiteral("QPushButton,QToolButton{background:transparent;border:none;border-radius:20px;"
                          "padding:0;}QPushButton:hover,QToolButton:hover{background:%1;}")
        .arg(rgba(tint(brand(), 40)));
}

QString roundTintButton(const QWidget *widget)
{
    return QStringLiteral(
               "QPushButton{background:%1;border:none;border-radius:18px;font-size:18px;font-weight:bold;"
               "color:%2;padding:0;}QPushButton:hover{background:%3;}")
        .arg(rgba(tint(brand(), 30)), rgba(textColor(widget)), rgba(tint(brand(), 60)));
}

QString lineEdit(const QWidget *widget)
{
    // Input borders are a darker grey in dark themes and a light grey otherwise; on focus they
    // become a 1.5 px brand border.
    const QColor border = isDark(widget) ? QColor(0x4A, 0x4B, 0x4D) : QColor(0xD6, 0xD6, 0xD6);
    return QStringLiteral(
               "QLineEdit,QPlainTextEdit{background:%1;border:1px solid %2;border-radius:10px;"
               "padding:6px 8px;color:%3;}QLineEdit:focus,QPlainTextEdit:focus{border:1.5px solid %4;}")
        .arg(rgba(cardBackground(widget)), rgba(border), rgba(textColor(widget)), rgba(brand()));
}

QString searchField(const QWidget *widget, const QColor &focusColor)
{
    // Unlike lineEdit, the caller picks the focus colour, and the border stays 1 px wide on focus.
    return QStringLiteral(
               "QLineEdit{background:%1;border:1px solid %2;border-radius:10px;padding:5px 8px;color:%3;}"
               "QLineEdit:focus{border:1px solid %4;}")
        .arg(rgba(cardBackground(widget)), rgba(tint(grey(), 140)), rgba(textColor(widget)),
             rgba(focusColor));
}

QString monthCell(const QWidget *widget)
{
    // The cell background is a grey tint, stronger in dark themes (50 against 30), with a 2 px
    // transparent border kept for the same size as the chosen cell.
    return QStringLiteral(
               "QPushButton{background:%1;border:2px solid transparent;border-radius:10px;color:%2;"
               "padding:4px;font-size:14px;font-weight:normal;}"
               "QPushButton:hover{background:%3;}")
        .arg(rgba(tint(grey(), isDark(widget) ? 50 : 30)), rgba(textColor(widget)), rgba(tint(grey(), 70)));
}

QString chosenMonthCell(const QWidget *)
{
    // The widget parameter is unused: a chosen cell looks the same in both themes, brand border
    // and text over a brand tint.
    return QStringLiteral("QPushButton{background:%1;border:2px solid %2;border-radius:10px;color:%2;"
                          "font-weight:bold;padding:4px;font-size:14px;}")
        .arg(rgba(tint(brand(), 40)), rgba(brand()));
}

QString card(const QWidget *widget)
{
    return QStringLiteral("background:%1;border-radius:14px;").arg(rgba(cardBackground(widget)));
}

// ---- painted parts of rows -------------------------------------------------------------------------

void paintListCard(QPainter &painter, const QRect &card, bool dark)
{
    QPainterPath path;
    // The outline follows the same rounded path as the fill, with 12 px corners; the 1 px pen
    // stays set on the painter afterwards.
    path.addRoundedRect(QRectF(card), 12, 12);
    painter.fillPath(path, dark ? AppColors::bCard : QColor(Qt::white));
    painter.setPen(QPen(dark ? QColor(0x3a, 0x3b, 0x3c) : QColor(0xe4, 0xe4, 0xe4), 1));
    painter.drawPath(path);
}

void paintRowCard(QPainter &painter, const QRect &card, const QWidget *view, const QColor &wash)
{
    // No outline is drawn for row cards; the pen and the last brush stay on the painter for the
    // caller.
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardBackground(view));
    painter.drawRoundedRect(card, 12, 12);
    // The same shape is filled twice, the opaque card colour first and wash over it, so a
    // translucent wash tints the card and not what lies behind it.
    painter.setBrush(wash);
    painter.drawRoundedRect(card, 12, 12);
}

void paintMenuDots(QPainter &painter, const QRect &button, bool dark)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(0xbd, 0xbd, 0xbd) : QColor(0x75, 0x75, 0x75));
    // Three dots of radius 2 sit 6 px apart around the button's centre: with the centre at y 20
    // they fall at 14, 20 and 26.
    const QPointF centre = QRectF(button).center();
    for (int i = -1; i <= 1; ++i)
        painter.drawEllipse(QPointF(centre.x(), centre.y() + i * 6), 2.0, 2.0);
}

QWidget *inset(QWidget *content)
{
    // The wrapper has no parent, so whoever adds it to a layout takes ownership; content becomes
    // its child, with 12 px left and right margins.
    auto *wrapper = new QWidget;
    auto *row = new QHBoxLayout(wrapper);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(content);
    return wrapper;
}

// ---- icons -----------------------------------------------------------------------------------------

namespace {

// Each icon draws itself on a 24-unit grid with the pen (2 units, round) already set in its colour.
using IconPainter = void (*)(QPainter &p, const QColor &color);

void line(QPainter &p, qreal x1, qreal y1, qreal x2, qreal y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void polyline(QPainter &p, std::initializer_list<QPointF> points)
{
    // The points are copied into a QPolygonF so that one call strokes an open line through all of
    // them.
    p.drawPolyline(QPolygonF(QList<QPointF>(points)));
}

void fillWith(QPainter &p, const QColor &color)
{
    // Switches from the stroked outline that paintIcon sets up to a solid fill with no outline,
    // for every shape the icon draws after this call.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
}

void drawAdd(QPainter &p, const QColor &)
{
    line(p, 12, 5, 12, 19);
    line(p, 5, 12, 19, 12);
}

void drawAmount(QPainter &p, const QColor &color)
{
    // The taka sign sits small and high inside its font's line box, so centring the text box leaves it
    // off-centre. Its outline is fitted to the glyph box instead, like every drawn glyph.
    QFont f;
    f.setPixelSize(48);
    f.setBold(true);
    QPainterPath sign;
    sign.addText(0, 0, f, QStringLiteral("৳"));
    const QRectF ink = sign.boundingRect();
    // Returns without drawing when the outline has no area, which also covers both sides being
    // zero, where the scale below would divide by zero.
    if (ink.isEmpty())
        return;
    // The longer side of the ink is fitted to 17 units: ink 30 wide and 40 high scales by 17/40 =
    // 0.425 to about 12.8 by 17.
    const qreal scale = 17.0 / std::max(ink.width(), ink.height());
    QTransform fit;
    // The transform applies right to left: it moves the ink centre to the origin, scales, then
    // moves it to the grid centre (12, 12).
    fit.translate(12, 12);
    fit.scale(scale, scale);
    fit.translate(-ink.center().x(), -ink.center().y());
    // Saved and restored so that the fill settings end with this call.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(fit.map(sign));
    p.restore();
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

void drawCalendar(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(3.5, 5, 17, 15), 2, 2);
    line(p, 3.5, 9.5, 20.5, 9.5);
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
    // The bubble and its tail are stroked first; fillWith then turns the three dots into solid
    // discs.
    p.drawEllipse(QPointF(12.5, 11.5), 8.5, 8.5);
    polyline(p, {{6.5, 17.5}, {4, 21}, {8.5, 19.5}});
    fillWith(p, color);
    for (qreal x : {9.0, 12.5, 16.0})
        p.drawEllipse(QPointF(x, 11.5), 1.2, 1.2);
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

void drawClear(QPainter &p, const QColor &)
{
    p.drawEllipse(QPointF(12, 12), 9, 9);
    line(p, 9, 9, 15, 15);
    line(p, 15, 9, 9, 15);
}

void drawClock(QPainter &p, const QColor &)
{
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    line(p, 12, 7, 12, 12);
    line(p, 12, 12, 15.5, 14);
}

void drawDefaultMark(QPainter &p, const QColor &color)
{
    // The brush is set while the coloured pen is still on, so the disc gets both a fill and a
    // 2-unit rim; the tick is then drawn in white with no brush.
    p.setBrush(color);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    polyline(p, {{7.5, 12.5}, {10.5, 15.5}, {16.5, 9}});
}

void drawDelete(QPainter &p, const QColor &)
{
    line(p, 4, 6.5, 20, 6.5);
    polyline(p, {{9.5, 6.5}, {10, 3.5}, {14, 3.5}, {14.5, 6.5}});
    p.drawRoundedRect(QRectF(6, 6.5, 12, 14), 2, 2);
    line(p, 10, 10.5, 10, 16.5);
    line(p, 14, 10.5, 14, 16.5);
}

void drawDragHandle(QPainter &p, const QColor &)
{
    // Three bars 4 units apart, at y 8, 12 and 16.
    for (int i = 0; i < 3; ++i)
        line(p, 5, 8 + i * 4, 19, 8 + i * 4);
}

void drawEdit(QPainter &p, const QColor &)
{
    p.drawPolygon(QPolygonF(
        {QPointF(5, 19), QPointF(5.8, 15.2), QPointF(15.5, 5.5), QPointF(18.5, 8.5), QPointF(8.8, 18.2)}));
    line(p, 13.5, 7.5, 16.5, 10.5);
}

void drawHistory(QPainter &p, const QColor &)
{
    // Angles are in sixteenths of a degree: the arc starts at 200° and runs 310° clockwise
    // (negative span), leaving a 50° gap.
    p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -310 * 16);
    polyline(p, {{3, 8}, {4.6, 11.2}, {8, 10}});
    polyline(p, {{12, 8}, {12, 12}, {15, 14}});
}

void drawImage(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(3.5, 5, 17, 14), 2, 2);
    polyline(p, {{5, 17}, {10, 12}, {13, 15}, {15.5, 12.5}, {19, 16}});
    p.drawEllipse(QPointF(15.5, 9), 1.4, 1.4);
}

void drawLocation(QPainter &p, const QColor &)
{
    QPainterPath pin;
    pin.moveTo(12, 21);
    pin.cubicTo(7, 15, 5.5, 12.5, 5.5, 9.5);
    // The two curves meet at the tip (12, 21); arcTo joins them with a half circle that runs from
    // 180° back to 0° over the top of the 13-unit box.
    pin.arcTo(QRectF(5.5, 3, 13, 13), 180, -180);
    pin.cubicTo(18.5, 12.5, 17, 15, 12, 21);
    p.drawPath(pin);
    p.drawEllipse(QPointF(12, 9.5), 2.2, 2.2);
}

void drawMoney(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(3, 6.5, 18, 11), 2, 2);
    p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
}

void drawMore(QPainter &p, const QColor &color)
{
    fillWith(p, color);
    for (qreal y : {5.5, 12.0, 18.5})
        p.drawEllipse(QPointF(12, y), 2, 2);
}

void drawNotDefaultMark(QPainter &p, const QColor &)
{
    p.drawEllipse(QPointF(12, 12), 9, 9);
}

void drawNotes(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(5, 3.5, 14, 17), 2, 2);
    line(p, 8.5, 9, 15.5, 9);
    line(p, 8.5, 12.5, 15.5, 12.5);
    line(p, 8.5, 16, 12.5, 16);
}

void drawPeople(QPainter &p, const QColor &color)
{
    fillWith(p, color);
    p.drawEllipse(QPointF(9, 8), 3.4, 3.4);
    p.drawEllipse(QPointF(16.5, 9), 2.8, 2.8);
    p.drawRoundedRect(QRectF(3, 13.5, 12, 7), 3.5, 3.5);
    p.drawRoundedRect(QRectF(13.5, 14, 8, 6), 3, 3);
}

void drawPerson(QPainter &p, const QColor &color)
{
    fillWith(p, color);
    p.drawEllipse(QPointF(12, 8), 4.2, 4.2);
    QPainterPath body;
    body.moveTo(4, 21);
    body.cubicTo(4, 15, 8, 13.5, 12, 13.5);
    body.cubicTo(16, 13.5, 20, 15, 20, 21);
    body.closeSubpath();
    p.drawPath(body);
}

void drawReceipt(QPainter &p, const QColor &)
{
    // Nine corners: the top edge and both sides, then a zigzag bottom edge that rises to 19
    // between points at 21.
    p.drawPolygon(
        QPolygonF({QPointF(5, 3), QPointF(19, 3), QPointF(19, 21), QPointF(16.5, 19), QPointF(14, 21),
                   QPointF(12, 19), QPointF(10, 21), QPointF(7.5, 19), QPointF(5, 21)}));
    line(p, 8.5, 8, 15.5, 8);
    line(p, 8.5, 12, 15.5, 12);
}

void drawSearch(QPainter &p, const QColor &)
{
    p.drawEllipse(QPointF(10, 10), 6, 6);
    line(p, 14.5, 14.5, 20, 20);
}

void drawTransfer(QPainter &p, const QColor &)
{
    line(p, 4, 8, 19, 8);
    line(p, 15, 4.5, 19, 8);
    line(p, 20, 16, 5, 16);
    line(p, 9, 19.5, 5, 16);
}

void drawWallet(QPainter &p, const QColor &)
{
    p.drawRoundedRect(QRectF(3, 6, 18, 13), 2.5, 2.5);
    line(p, 5, 6, 15, 3.5);
    p.drawRoundedRect(QRectF(14, 10.5, 7, 4.5), 1.5, 1.5);
}

// In the order of Icon.
constexpr std::array<IconPainter, 32> kPainters = {
    drawAdd,         drawAmount,       drawArrow,      drawArrowDown, drawArrowUp,
    drawBack,        drawCalendar,     drawCategory,   drawChat,      drawChevronDown,
    drawChevronLeft, drawChevronRight, drawChevronUp,  drawClear,     drawClock,
    drawDefaultMark, drawDelete,       drawDragHandle, drawEdit,      drawHistory,
    drawImage,       drawLocation,     drawMoney,      drawMore,      drawNotDefaultMark,
    drawNotes,       drawPeople,       drawPerson,     drawReceipt,   drawSearch,
    drawTransfer,    drawWallet,
};
// Only the count is checked, against Icon::Wallet; the order must follow Icon by hand, because
// paintIcon indexes this array with the enum's value, so a painter out of place draws a different
// icon.
static_assert(kPainters.size() == std::size_t(Icon::Wallet) + 1, "one painter per icon");

} // namespace

void paintIcon(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The icon uses the largest square centred in rect: a 40 by 24 rect gives side 24, origin (8,
    // 0) and scale 1, so the 2-unit pen is 2 px wide; at side 48 it becomes 4 px.
    const qreal side = qMin(rect.width(), rect.height());
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Every painter function starts from this stroke-only state; the save and restore pair hands
    // the caller's painter back as it was.
    painter.setBrush(Qt::NoBrush);
    kPainters[std::size_t(icon)](painter, color);
    painter.restore();
}

QPixmap pixmap(Icon icon, const QColor &color, int size)
{
    // The ratio is fixed at 2 whatever the screen: size 24 makes a 48 by 48 pixmap, while painting
    // and layout still work in 24 logical units.
    const qreal ratio = 2.0;
    QPixmap result(QSize(size, size) * ratio);
    result.setDevicePixelRatio(ratio);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before painting.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paintIcon(painter, icon, QRectF(0, 0, size, size), color);
    return result;
}

QIcon icon(Icon icon, const QColor &color, int size)
{
    // The QIcon holds only this one 2x pixmap, so every other size is scaled from it.
    return QIcon(pixmap(icon, color, size));
}

} // namespace BookTheme
