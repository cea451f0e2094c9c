// The one icon set of every screen: each icon draws inside its square, and the theme's pixmaps are
// drawn once per colour and size and shown grey on a disabled button.

#include "core/book_icons.h"
#include "widgets/book_theme.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace {

constexpr int kLastIcon = int(BookIcon::Warning);

// The bounding box of the pixels `icon` inks when drawn in the square (16, 16, 48, 48) of a
// larger transparent image; empty when it draws nothing.
QRect inkedBox(BookIcon icon)
{
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BookIcons::paint(painter, icon, QRectF(16, 16, 48, 48), Qt::black);
    painter.end();
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 24)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(BookIconsTest, EveryIconInksInsideItsOwnSquare)
{
    // The pen is 2 units of the 24-unit grid (4 pixels here); round caps may reach half of it past
    // the grid's edge, never more.
    const QRect allowed = QRect(16, 16, 48, 48).adjusted(-2, -2, 2, 2);
    for (int i = 0; i <= kLastIcon; ++i) {
        const QRect box = inkedBox(BookIcon(i));
        EXPECT_FALSE(box.isEmpty()) << "icon " << i << " draws nothing";
        EXPECT_TRUE(allowed.contains(box)) << "icon " << i << " inks outside its square";
        // Centred: none hugs one side of its square (the invoice's building sits lowest, 2 units).
        const QPoint offset = box.center() - QRect(16, 16, 48, 48).center();
        EXPECT_LE(offset.manhattanLength(), 6) << "icon " << i << " sits off centre";
    }
}

TEST(BookIconsTest, ThemePixmapsAreDrawnOncePerColourAndSize)
{
    const QPixmap first = BookTheme::pixmap(BookTheme::Icon::Backup, Qt::red, 24);
    const QPixmap again = BookTheme::pixmap(BookTheme::Icon::Backup, Qt::red, 24);
    EXPECT_EQ(first.cacheKey(), again.cacheKey());

    const QPixmap blue = BookTheme::pixmap(BookTheme::Icon::Backup, Qt::blue, 24);
    const QPixmap larger = BookTheme::pixmap(BookTheme::Icon::Backup, Qt::red, 32);
    const QPixmap other = BookTheme::pixmap(BookTheme::Icon::Upload, Qt::red, 24);
    EXPECT_NE(first.toImage(), blue.toImage());
    EXPECT_EQ(larger.deviceIndependentSize(), QSizeF(32, 32));
    EXPECT_NE(first.toImage(), other.toImage());

    // A caller that draws on its copy (the backup indicator's dot) leaves the cached icon alone.
    QPixmap marked = BookTheme::pixmap(BookTheme::Icon::Backup, Qt::red, 24);
    marked.detach();
    {
        QPainter painter(&marked);
        painter.fillRect(QRect(0, 0, 8, 8), Qt::green);
    }
    EXPECT_EQ(BookTheme::pixmap(BookTheme::Icon::Backup, Qt::red, 24).toImage(), first.toImage());
}

TEST(BookIconsTest, AnIconTurnsGreyOnADisabledButton)
{
    const QIcon icon = BookTheme::icon(BookTheme::Icon::Delete, Qt::red, 20);
    EXPECT_EQ(icon.pixmap(20, 20, QIcon::Normal).toImage(),
              BookTheme::pixmap(BookTheme::Icon::Delete, Qt::red, 20).toImage());
    EXPECT_EQ(icon.pixmap(20, 20, QIcon::Disabled).toImage(),
              BookTheme::pixmap(BookTheme::Icon::Delete, BookTheme::grey(), 20).toImage());
}

// A photo in a frame: the middle of a wide picture fills the square, whatever the screen's density,
// only inside the frame's path, and the painter's clip is as it was after.
TEST(BookIconsTest, ACoveringPhotoShowsItsMiddleInsideTheFrameOnly)
{
    QImage photo(300, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter photoPainter(&photo);
    photoPainter.fillRect(0, 0, 100, 100, Qt::red);
    photoPainter.fillRect(100, 0, 100, 100, Qt::green);
    photoPainter.fillRect(200, 0, 100, 100, Qt::blue);
    photoPainter.end();

    for (const qreal ratio : {1.0, 2.0}) {
        QImage shown(100, 100, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        QPainter painter(&shown);
        QPainterPath leftHalf;
        leftHalf.addRect(0, 0, 50, 100);
        BookTheme::paintCovering(painter, leftHalf, photo, QRect(0, 0, 100, 100), ratio);
        EXPECT_FALSE(painter.hasClipping()) << ratio;
        painter.end();
        for (const QPoint inside : {QPoint(1, 1), QPoint(48, 98), QPoint(25, 50)})
            EXPECT_EQ(shown.pixelColor(inside), QColor(Qt::green)) << ratio << " at " << inside.x();
        EXPECT_EQ(qAlpha(shown.pixel(75, 50)), 0) << ratio;
    }
}
