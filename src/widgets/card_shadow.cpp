#include "widgets/card_shadow.h"

#include <QPainter>
#include <QPixmap>

// Qt's own blur, exported by Qt Widgets for its effects (QPixmapBlurFilter and
// QPixmapDropShadowFilter draw through it); declared here as it has no public header.
Q_DECL_IMPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                int transposed = 0);

namespace {

// The alpha channel of a pixmap drawn by the source, to tell whether its outline changed. Read
// here row by row: QImage's conversion hands a large image to Qt's shared thread pool and waits for
// it, and while the pool's threads waited for a busy machine's CPU, the window stood still.
QImage outlineOf(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    QImage outline(image.size(), QImage::Format_Alpha8);
    outline.setDevicePixelRatio(image.devicePixelRatio());
    const bool packed = image.format() == QImage::Format_ARGB32_Premultiplied ||
                        image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
    for (int y = 0; y < image.height(); ++y) {
        uchar *alpha = outline.scanLine(y);
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            alpha[x] = uchar(qAlpha(packed ? pixels[x] : image.pixel(x, y)));
    }
    return outline;
}

} // namespace

CardShadow::CardShadow(qreal blurRadius, QPointF offset, QColor color, QObject *parent)
    : QGraphicsEffect(parent), m_radius(blurRadius), m_offset(offset), m_color(color)
{
}

QRectF CardShadow::boundingRectFor(const QRectF &rect) const
{
    return rect.united(rect.translated(m_offset).adjusted(-m_radius, -m_radius, m_radius, m_radius));
}

void CardShadow::draw(QPainter *painter)
{
    // In device coordinates, as Qt's effect draws, so that the pixmap is not scaled.
    QPoint at;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &at, PadToEffectiveBoundingRect);
    if (pixmap.isNull())
        return;
    QImage outline = outlineOf(pixmap);
    if (outline != m_outline || m_shadow.devicePixelRatio() != pixmap.devicePixelRatio()) {
        // The steps of QPixmapDropShadowFilter::draw: the source moved by the offset, its alpha
        // blurred, then filled with the shadow's colour.
        QImage moved(pixmap.size(), QImage::Format_ARGB32_Premultiplied);
        moved.setDevicePixelRatio(pixmap.devicePixelRatio());
        moved.fill(0);
        QPainter movedPainter(&moved);
        movedPainter.setCompositionMode(QPainter::CompositionMode_Source);
        movedPainter.drawPixmap(m_offset, pixmap);
        movedPainter.end();

        QImage blurred(moved.size(), QImage::Format_ARGB32_Premultiplied);
        blurred.setDevicePixelRatio(pixmap.devicePixelRatio());
        blurred.fill(0);
        QPainter blurPainter(&blurred);
        qt_blurImage(&blurPainter, moved, m_radius, false, true);
        blurPainter.end();

        QPainter colourPainter(&blurred);
        colourPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        colourPainter.fillRect(blurred.rect(), m_color);
        colourPainter.end();
        m_shadow = std::move(blurred);
        m_outline = std::move(outline);
    }
    const QTransform restore = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->drawImage(QPointF(at), m_shadow);
    painter->drawPixmap(QPointF(at), pixmap);
    painter->setWorldTransform(restore);
}
