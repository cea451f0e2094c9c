#pragma once

#include "core/book_icons.h"
#include "widgets/theme_palette.h"
#include "widgets/theme_shades.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QImage;
class QLabel;
class QPainter;
class QPainterPath;
class QRect;
class QRectF;
class QWidget;

// The one look of every book's screens (income and expense, ledger, buying and selling, invoices)
// and of the home screen, settings and backup dialogs around them: colours (named once in
// AppColors), the painted parts of list cards, and the icons; chips, buttons and fields take their
// looks through StyleLook. Colours that depend on the theme take the widget whose window decides it;
// everything reads well in the light and the dark theme.
//
// Shared widgets built on it live beside it: TitleBar, FloatingActionButton, CardMenu (with
// popupPosition), EmptyState, RoomyListView, ElidedLabel, DatePickerDialog and TimePickerDialog.
namespace BookTheme {

// ---- colours ----
// The brand green: income, "Due", chosen chips, buttons.
QColor brand();
// The one red: expense, "Loan", "Delete", refused input.
QColor red();
// Income figures of the summaries and the people count.
QColor blue();
// Selling: sales, customers, "Sale Due".
QColor saleBlue();
// Buying: purchases, suppliers; notices that ask for attention.
QColor orange();
// Profit and what went through.
QColor green();
using ThemePalette::grey;
using ThemePalette::tint;
// The names and titles of list rows.
QColor listText(bool dark);
// The font made larger or smaller, whether its size is given in points or pixels.
QFont scaledFont(const QFont &font, qreal factor);

// ---- painted parts of list rows ----
// A row's card: a rounded fill of the theme's card colour with a hairline border.
void paintListCard(QPainter &painter, const QRect &card, bool dark);
// A row's card under a wash of `wash` (the ledger's due and loan tints).
void paintRowCard(QPainter &painter, const QRect &card, const QColor &wash);
// A row's menu button: three vertical dots centred in `button`.
void paintMenuDots(QPainter &painter, const QRect &button, bool dark);
// A small badge of `textColor` text on `color`, starting at `x` (ending there with alignRight),
// vertically centred on `centreY`; answers its width.
int paintBadge(QPainter &painter, const QString &text, qreal x, qreal centreY, const QColor &color,
               const QColor &textColor = ThemeShades::current().onFill, bool alignRight = false);
// `content` in a row with the screens' side margins, for a card or field that spans the width.
QWidget *inset(QWidget *content);

// ---- icons: every line icon of the application (see BookIcon), in the theme's colours ----
using Icon = BookIcon;

// Draws `icon` centred in `rect` (the largest square that fits).
void paintIcon(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color);
// Draws `image` over `rect` inside `clip`, scaled to cover it and cropped about its centre, sharp at
// the device pixel `ratio` (a photo in a round or rounded frame).
void paintCovering(QPainter &painter, const QPainterPath &clip, const QImage &image, const QRect &rect,
                   qreal ratio);
// The icon at `size` logical pixels, sharp on high-density screens; drawn once a colour and size
// and kept in the application's pixmap cache.
QPixmap pixmap(Icon icon, const QColor &color, int size = 20);
// The icon for buttons and actions; shown grey while its button is disabled.
QIcon icon(Icon icon, const QColor &color, int size = 20);
// A label showing just the icon, at its size.
QLabel *glyphLabel(Icon glyph, const QColor &color, int size);

} // namespace BookTheme
