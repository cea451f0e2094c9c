#pragma once

#include "shell/ui/theme_palette.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QPainter;
class QRect;
class QRectF;
class QWidget;

// The colours and icons that only the buying-and-selling screens draw: the blue of selling, the
// orange of buying, the product, stock and party shapes. Everything else comes from the books'
// shared look in src/shell/ui/.
namespace TradeStyle {

QColor brand();
QColor red();
QColor blue();
QColor orange();
QColor green();
using ThemePalette::grey;
using ThemePalette::isDark;
using ThemePalette::rgba;
using ThemePalette::tint;
QColor cardBackground(const QWidget *widget);
QColor textColor(const QWidget *widget);
QColor mutedText(const QWidget *widget);

QString lineEdit(const QWidget *widget, const QColor &focus);
QString filledButton(const QColor &color, int radius = 10);
QString textButton(const QColor &color);
QString iconButton(const QColor &hover);
// A rounded box tinted with `color`, for style sheets of a QFrame with the object name `name`.
QString tintedBox(const QString &name, const QColor &color, int alpha = 28);

enum class Icon
{
    Product,
    Warning,
    Info,
    Edit,
    Delete,
    Add,
    AddCircle,
    Close,
    Search,
    Person,
    PersonOff,
    Customer,
    CustomerOutline,
    Supplier,
    SupplierOutline,
    Phone,
    Mail,
    Image,
    BrokenImage,
    Check,
    Cancel,
    Calendar,
    Percent,
    Contacts,
    Wallet,
    Back,
    More,
};

void paintIcon(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color);
QIcon icon(Icon icon, const QColor &color, int size = 22);
QPixmap pixmap(Icon icon, const QColor &color, int size = 22);

// A small badge of `textColor` text on `color`, starting at `x` (ending there with alignRight),
// vertically centred on `centreY`; answers its width.
int paintBadge(QPainter &painter, const QString &text, qreal x, qreal centreY, const QColor &color,
               const QColor &textColor = Qt::white, bool alignRight = false);

} // namespace TradeStyle
