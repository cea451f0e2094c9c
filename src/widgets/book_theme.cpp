/*
 * Supplies the shared colours, the painted parts of list rows and the icons of the book screens.
 * The colour functions hand back AppColors constants, and the row helpers paint straight onto the
 * caller's QPainter. Icons pass from BookIcons::paint into a pixmap and then into a QIcon or a
 * QLabel. Each pixmap is stored in the global QPixmapCache under its icon, colour, size and device
 * pixel ratio, so a repeated request reuses one drawing.
 */
#include "widgets/book_theme.h"

#include "core/app_colors.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QWidget>
#include <QtMath>

namespace BookTheme {

QColor brand()
{
    return AppColors::appBrandColor;
}

QColor red()
{
    return AppColors::appRed;
}

QColor blue()
{
    return AppColors::blueAccent;
}

QColor saleBlue()
{
    return AppColors::blue;
}

QColor orange()
{
    return AppColors::orange;
}

QColor green()
{
    return AppColors::green;
}

QColor listText(bool dark)
{
    return dark ? AppColors::bListText : AppColors::wListText;
}

QFont scaledFont(const QFont &font, qreal factor)
{
    QFont scaled = font;
    // pointSizeF() is -1 when the size was set in pixels, so whichever unit the font uses gets
    // scaled. For example, a 15 px font at 0.78 becomes qRound(11.7) = 12 px, and qMax keeps tiny
    // results at 1 px or more. A font with neither size set comes back unchanged.
    if (font.pointSizeF() > 0)
        scaled.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        scaled.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    return scaled;
}

// ---- painted parts of rows -------------------------------------------------------------------------

void paintListCard(QPainter &painter, const QRect &card, bool dark)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(card), 12, 12);
    // Filling and then stroking the same path makes the 1 px border follow the rounded corners.
    // The pen stays set on the caller's painter afterwards.
    painter.fillPath(path, ThemeShades::of(dark).card);
    painter.setPen(QPen(dark ? AppColors::bBorder : AppColors::wCardBorder, 1));
    painter.drawPath(path);
}

void paintRowCard(QPainter &painter, const QRect &card, const QColor &wash)
{
    painter.setPen(Qt::NoPen);
    // The opaque card is drawn first so that a translucent wash tints the card colour rather than
    // whatever lies behind the row. The shade comes from ThemeShades::current(), not from a
    // parameter, and the brush is left set to `wash`.
    painter.setBrush(ThemeShades::current().card);
    painter.drawRoundedRect(card, 12, 12);
    painter.setBrush(wash);
    painter.drawRoundedRect(card, 12, 12);
}

void paintMenuDots(QPainter &painter, const QRect &button, bool dark)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? AppColors::bMenuDots : AppColors::wMenuDots);
    const QPointF centre = QRectF(button).center();
    // Gives three dots of radius 2 at offsets -6, 0 and +6 from the centre, spanning 16 px from
    // the top of the first dot to the bottom of the last.
    for (int i = -1; i <= 1; ++i)
        painter.drawEllipse(QPointF(centre.x(), centre.y() + i * 6), 2.0, 2.0);
}

int paintBadge(QPainter &painter, const QString &text, qreal x, qreal centreY, const QColor &color,
               const QColor &textColor, bool alignRight)
{
    // save/restore keeps the caller's font, pen and brush intact across the badge's changes.
    painter.save();
    QFont font = painter.font();
    font.setBold(true);
    font = scaledFont(font, 0.78);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // The extra 12 px gives 6 px of padding on each side, and the box is 4 px taller than a line,
    // raised by 2 px so it stays centred on centreY. For example, text 30 px wide gives a box 42
    // px wide, which spans x-42 to x when alignRight is set.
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

QWidget *inset(QWidget *content)
{
    // The layout reparents `content` into the wrapper, and the caller owns the wrapper. The
    // margins are only 12 px left and right, with none above or below.
    auto *wrapper = new QWidget;
    auto *row = new QHBoxLayout(wrapper);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(content);
    return wrapper;
}

// ---- icons -----------------------------------------------------------------------------------------

void paintCovering(QPainter &painter, const QPainterPath &clip, const QImage &image, const QRect &rect,
                   qreal ratio)
{
    painter.save();
    painter.setClipPath(clip);
    // Scaling works in device pixels, and KeepAspectRatioByExpanding makes the image cover the
    // whole target. The source rectangle then crops the overflow evenly. For example, a 40x40 rect
    // at ratio 2 needs 80x80 pixels: a 200x100 image scales to 160x80 and is cropped from x =
    // (160-80)/2 = 40.
    const QImage scaled =
        image.scaled(rect.size() * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QRectF(rect), scaled,
                      QRectF((scaled.width() - rect.width() * ratio) / 2,
                             (scaled.height() - rect.height() * ratio) / 2, rect.width() * ratio,
                             rect.height() * ratio));
    painter.restore();
}

void paintIcon(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color)
{
    BookIcons::paint(painter, icon, rect, color);
}

QPixmap pixmap(Icon icon, const QColor &color, int size)
{
    // The ratio is never below 1 and falls back to 1 without an application object. It is part of
    // the key because the same logical size needs a different pixel count on each density.
    const qreal ratio = qMax<qreal>(1.0, qApp ? qApp->devicePixelRatio() : 1.0);
    const QString key = QStringLiteral("BookTheme:%1:%2:%3:%4")
                            .arg(int(icon))
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(size)
                            .arg(ratio);
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    // The pixmap gets its physical size and its ratio. For example, size 20 at ratio 2 gives 40x40
    // pixels with a DPR of 2, so painting the logical 0..20 square fills it.
    result = QPixmap(QSize(size, size) * ratio);
    result.setDevicePixelRatio(ratio);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before the icon is
    // drawn.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paintIcon(painter, icon, QRectF(0, 0, size, size), color);
    // The painter is ended before the pixmap is cached so that the stored copy is finished.
    painter.end();
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(Icon icon, const QColor &color, int size)
{
    QIcon result;
    result.addPixmap(pixmap(icon, color, size), QIcon::Normal);
    // The Disabled mode gets the same icon in grey(), which also comes through the cache.
    result.addPixmap(pixmap(icon, grey(), size), QIcon::Disabled);
    return result;
}

QLabel *glyphLabel(Icon glyph, const QColor &color, int size)
{
    auto *label = new QLabel;
    // This takes the Normal-mode pixmap at the label's own size, and the fixed size keeps the
    // layout from stretching the label.
    label->setPixmap(icon(glyph, color, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace BookTheme
