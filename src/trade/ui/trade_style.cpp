/*
 * Provides the trade screens' colours, Qt style-sheet text for their fields and buttons, and a set
 * of line icons drawn with QPainter. Theme-dependent colours ask isDark about the widget passed
 * in. The style-sheet builders write those colours into the returned text, so a sheet keeps the
 * theme of the moment it was built. Every icon is drawn on a 24-unit square: paintIcon scales that
 * square into any rectangle, pixmap renders it at the screen's pixel ratio, and icon pairs a
 * normal pixmap with a grey one for the disabled state. paintBadge draws a rounded text label and
 * reports its width so the caller can place the next item.
 */
#include "trade/ui/trade_style.h"

#include "shell/app_colors.h"
#include "shell/ui/book_theme.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <QtMath>

namespace TradeStyle {

// Forwards the app-wide brand colour instead of holding its own, so trade screens follow any
// change made there.
QColor brand()
{
    return AppColors::appBrandColor;
}

// The four accent colours here are fixed values, the same in light and dark themes; only the three
// colours that take a widget vary with the theme.
QColor red()
{
    return QColor(0xE5, 0x39, 0x35);
}

QColor blue()
{
    return QColor(0x1E, 0x88, 0xE5);
}

QColor orange()
{
    return QColor(0xFB, 0x8C, 0x00);
}

QColor green()
{
    return QColor(0x43, 0xA0, 0x47);
}

QColor cardBackground(const QWidget *widget)
{
    return isDark(widget) ? AppColors::bCard : QColor(Qt::white);
}

QColor textColor(const QWidget *widget)
{
    return isDark(widget) ? AppColors::bIcon : AppColors::appBrandColorBlack;
}

QColor mutedText(const QWidget *widget)
{
    return isDark(widget) ? QColor(0xB0, 0xB3, 0xB8) : QColor(0x75, 0x75, 0x75);
}

QString lineEdit(const QWidget *widget, const QColor &focus)
{
    const QColor border = isDark(widget) ? QColor(0x4A, 0x4B, 0x4D) : QColor(0xD0, 0xD0, 0xD0);
    return QStringLiteral(
               "QLineEdit,QPlainTextEdit,QComboBox{background:%1;border:1px solid %2;border-radius:10px;"
               "padding:7px 9px;color:%3;}QLineEdit:focus,QPlainTextEdit:focus,QComboBox:focus{border:"
               "1.5px solid %4;}QLineEdit:disabled{color:%5;background:%6;}")
        .arg(rgba(cardBackground(widget)), rgba(border), rgba(textColor(widget)), rgba(focus),
             rgba(mutedText(widget)), rgba(tint(grey(), 40)));
}

// The first arg fills %1 to %3 with colours; the second then replaces the lowest marker left, %4,
// with the radius, so the default 10 gives border-radius:10px. Hover uses QColor::darker(115),
// which divides the colour's value by 1.15 (200 becomes about 174); a disabled button turns grey
// with white text.
QString filledButton(const QColor &color, int radius)
{
    return QStringLiteral("QPushButton{background:%1;border:none;border-radius:%4px;color:white;"
                          "font-weight:bold;padding:8px 16px;}QPushButton:hover{background:%2;}"
                          "QPushButton:disabled{background:%3;color:white;}")
        .arg(rgba(color), rgba(color.darker(115)), rgba(grey()))
        .arg(radius);
}

// A flat button in `color` text whose hover wash is `color` tinted at 36; it sets no disabled
// style.
QString textButton(const QColor &color)
{
    return QStringLiteral("QPushButton{background:transparent;border:none;border-radius:8px;color:%1;"
                          "font-weight:bold;padding:6px 12px;}QPushButton:hover{background:%2;}")
        .arg(rgba(color), rgba(tint(color, 36)));
}

// The rules cover both QToolButton and QPushButton, so either can serve as an icon button; only
// the hover state has a fill, `hover` tinted at 40 and rounded at 18px.
QString iconButton(const QColor &hover)
{
    return QStringLiteral("QToolButton,QPushButton{background:transparent;border:none;border-radius:18px;"
                          "padding:0;}QToolButton:hover,QPushButton:hover{background:%1;}")
        .arg(rgba(tint(hover, 40)));
}

// The QFrame#name selector matches only a QFrame with that object name, so widgets inside it are
// not restyled. The border uses three times the fill's alpha: the default 28 gives a fill at 28
// and a border at 84.
QString tintedBox(const QString &name, const QColor &color, int alpha)
{
    return QStringLiteral("QFrame#%1{background:%2;border:1px solid %3;border-radius:12px;}")
        .arg(name, rgba(tint(color, alpha)), rgba(tint(color, alpha * 3)));
}

namespace {

// Head as a circle and shoulders as one open curve on the 24-unit grid; when filled, the curve's
// ends are joined by a straight line along y = 20.
QPainterPath personPath()
{
    QPainterPath path;
    path.addEllipse(QPointF(12, 8), 3.6, 3.6);
    path.moveTo(4.5, 20);
    path.cubicTo(5, 15, 8.5, 13.5, 12, 13.5);
    path.cubicTo(15.5, 13.5, 19, 15, 19.5, 20);
    return path;
}

// A closed hexagon outline plus three open strokes inside it; paintIcon only strokes this path and
// never fills it.
QPainterPath boxPath()
{
    QPainterPath path;
    path.moveTo(12, 3);
    path.lineTo(20, 7);
    path.lineTo(20, 17);
    path.lineTo(12, 21);
    path.lineTo(4, 17);
    path.lineTo(4, 7);
    path.closeSubpath();
    path.moveTo(4, 7);
    path.lineTo(12, 11);
    path.lineTo(20, 7);
    path.moveTo(12, 11);
    path.lineTo(12, 21);
    path.moveTo(8, 5);
    path.lineTo(16, 9);
    return path;
}

// A rounded cargo body, an open cab outline that starts from the body's right edge, and two wheel
// circles. When filled for Icon::Supplier, the cab closes with a line along x = 13.5.
QPainterPath truckPath()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(2.5, 6, 11, 9.5), 1, 1);
    path.moveTo(13.5, 9);
    path.lineTo(17.5, 9);
    path.lineTo(21, 12.5);
    path.lineTo(21, 15.5);
    path.lineTo(13.5, 15.5);
    path.addEllipse(QPointF(7, 17.5), 2, 2);
    path.addEllipse(QPointF(17, 17.5), 2, 2);
    return path;
}

} // namespace

// Fits the 24-unit drawing into the largest centred square of `rect`. For a 40×30 rect the side is
// 30, the origin moves 15 left of and above the centre, and the scale is 1.25, so the 1.9-unit pen
// strokes 2.375 pixels wide.
void paintIcon(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color)
{
    const qreal side = qMin(rect.width(), rect.height());
    // Saved here and restored at the end, so the caller gets back its own transform, pen, brush
    // and hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    QPen pen(color, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Fills a path with no outline, then restores the stroke pen and empty brush so later drawing
    // in the same case strokes again. Customer and Supplier fill and then stroke the same path,
    // which gives the fill the stroke's rounded edge.
    const auto fill = [&](const QPainterPath &path) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(path);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
    };
    switch (icon) {
    case Icon::Product:
        painter.drawPath(boxPath());
        break;
    case Icon::Warning: {
        QPainterPath triangle;
        triangle.moveTo(12, 3);
        triangle.lineTo(22, 20.5);
        triangle.lineTo(2, 20.5);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        painter.drawLine(QPointF(12, 9.5), QPointF(12, 14.5));
        // With the round-cap pen, a point is drawn as a dot one pen width across.
        painter.drawPoint(QPointF(12, 17.6));
        break;
    }
    case Icon::Info:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        painter.drawPoint(QPointF(12, 7.8));
        break;
    case Icon::Edit: {
        QPainterPath pencil;
        pencil.moveTo(4, 20);
        pencil.lineTo(4.8, 16);
        pencil.lineTo(15.5, 5.3);
        pencil.lineTo(18.7, 8.5);
        pencil.lineTo(8, 19.2);
        pencil.closeSubpath();
        painter.drawPath(pencil);
        painter.drawLine(QPointF(13.5, 7.3), QPointF(16.7, 10.5));
        break;
    }
    case Icon::Delete:
        painter.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        painter.drawLine(QPointF(9.5, 6.5), QPointF(10, 4));
        painter.drawLine(QPointF(10, 4), QPointF(14, 4));
        painter.drawLine(QPointF(14, 4), QPointF(14.5, 6.5));
        painter.drawRoundedRect(QRectF(6, 6.5, 12, 14), 1.5, 1.5);
        painter.drawLine(QPointF(10, 10), QPointF(10, 17));
        painter.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Icon::Add:
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Icon::AddCircle:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 7.5), QPointF(12, 16.5));
        painter.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
        break;
    case Icon::Close:
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Icon::Search:
        painter.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        painter.drawLine(QPointF(15, 15), QPointF(20, 20));
        break;
    case Icon::Person:
    case Icon::CustomerOutline:
        painter.drawPath(personPath());
        break;
    case Icon::Customer:
        fill(personPath());
        painter.drawPath(personPath());
        break;
    case Icon::PersonOff:
        painter.drawPath(personPath());
        painter.drawLine(QPointF(3.5, 3.5), QPointF(20.5, 20.5));
        break;
    case Icon::Supplier:
        fill(truckPath());
        painter.drawPath(truckPath());
        break;
    case Icon::SupplierOutline:
        painter.drawPath(truckPath());
        break;
    case Icon::Phone: {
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
        painter.drawPath(phone);
        break;
    }
    case Icon::Mail:
        painter.drawRoundedRect(QRectF(3, 5.5, 18, 13), 1.5, 1.5);
        painter.drawPolyline(QPolygonF({QPointF(3.5, 6.5), QPointF(12, 13), QPointF(20.5, 6.5)}));
        break;
    case Icon::Image:
    case Icon::BrokenImage:
        painter.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        painter.drawEllipse(QPointF(8.5, 9), 1.6, 1.6);
        painter.drawPolyline(QPolygonF(
            {QPointF(3.5, 18), QPointF(9.5, 12.5), QPointF(13, 15.5), QPointF(16, 13), QPointF(20.5, 17)}));
        if (icon == Icon::BrokenImage)
            painter.drawLine(QPointF(3, 21), QPointF(21, 3));
        break;
    case Icon::Check:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawPolyline(QPolygonF({QPointF(7.8, 12.3), QPointF(10.8, 15.2), QPointF(16.3, 9.3)}));
        break;
    case Icon::Cancel:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(9, 9), QPointF(15, 15));
        painter.drawLine(QPointF(15, 9), QPointF(9, 15));
        break;
    case Icon::Calendar:
        painter.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        painter.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        painter.drawLine(QPointF(8, 3), QPointF(8, 6.5));
        painter.drawLine(QPointF(16, 3), QPointF(16, 6.5));
        break;
    case Icon::Percent:
        painter.drawEllipse(QPointF(7.5, 7.5), 2.5, 2.5);
        painter.drawEllipse(QPointF(16.5, 16.5), 2.5, 2.5);
        painter.drawLine(QPointF(18, 5), QPointF(6, 19));
        break;
    case Icon::Contacts:
        painter.drawRoundedRect(QRectF(4.5, 3, 15, 18), 2, 2);
        painter.drawEllipse(QPointF(12, 10), 2.6, 2.6);
        // Arc angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half of the
        // ellipse.
        painter.drawArc(QRectF(7.5, 13.5, 9, 7), 0, 180 * 16);
        break;
    case Icon::Wallet:
        painter.drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
        painter.drawLine(QPointF(5, 6), QPointF(16, 3));
        painter.drawRoundedRect(QRectF(14.5, 11, 6.5, 4.5), 1, 1);
        break;
    case Icon::Back:
        painter.drawLine(QPointF(20, 12), QPointF(4.5, 12));
        painter.drawPolyline(QPolygonF({QPointF(10.5, 6), QPointF(4.5, 12), QPointF(10.5, 18)}));
        break;
    case Icon::More:
        fill([] {
            QPainterPath dots;
            dots.addEllipse(QPointF(12, 5.5), 1.9, 1.9);
            dots.addEllipse(QPointF(12, 12), 1.9, 1.9);
            dots.addEllipse(QPointF(12, 18.5), 1.9, 1.9);
            return dots;
        }());
        break;
    }
    painter.restore();
}

// Paints at the screen's pixel ratio while keeping `size` in logical pixels: at ratio 2, a size of
// 22 makes a 44×44 image that lays out as 22×22. Without a QGuiApplication (qApp null) the ratio
// is 1.
QPixmap pixmap(Icon shape, const QColor &color, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap image(QSize(size, size) * ratio);
    image.setDevicePixelRatio(ratio);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintIcon(painter, shape, QRectF(0, 0, size, size), color);
    return image;
}

// The Disabled mode gets the same shape in grey(), so a disabled button's icon greys out without
// any restyling.
QIcon icon(Icon shape, const QColor &color, int size)
{
    QIcon result;
    result.addPixmap(pixmap(shape, color, size), QIcon::Normal);
    result.addPixmap(pixmap(shape, grey(), size), QIcon::Disabled);
    return result;
}

// The box is as wide as the text's advance plus 12 (6 on each side) and as tall as the font height
// plus 4, centred on centreY; with alignRight, `x` is its right edge. The width is rounded up for
// the caller's layout: an advance of 30.2 gives 42.2, answered as 43.
int paintBadge(QPainter &painter, const QString &text, qreal x, qreal centreY, const QColor &color,
               const QColor &textColor, bool alignRight)
{
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    font = BookTheme::scaledFont(font, 0.78);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text) + 12;
    const QRectF box(alignRight ? x - width : x, centreY - metrics.height() / 2 - 2, width,
                     metrics.height() + 4);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(box, 5, 5);
    painter.setPen(textColor);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
    return qCeil(box.width());
}

} // namespace TradeStyle
