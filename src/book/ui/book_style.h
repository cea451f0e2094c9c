#pragma once

#include "shell/ui/theme_palette.h"

#include <QColor>
#include <QString>

class QLabel;
class QPainter;
class QPixmap;
class QRect;
class QWidget;

// Colours and small style sheets shared by the book's screens; each follows the widget's palette
// so that light and dark themes both read well.
namespace BookStyle {

QColor brand();
QColor expenseRed();
QColor incomeBlue();
using ThemePalette::grey;
using ThemePalette::isDark;
// The card and menu background of the theme.
QColor cardBackground(const QWidget *widget);
QColor textColor(const QWidget *widget);
using ThemePalette::rgba;
using ThemePalette::tint;

QString roundTintButton(const QWidget *widget);
QString outlinedButton(const QWidget *widget);
QString filledButton(const QColor &color);
QString monthCell(const QWidget *widget);
QString chosenMonthCell(const QWidget *widget);
// A chip of a filter row or a choice strip.
QString chip(const QWidget *widget, bool chosen, const QColor &chosenColor, bool tinted = false);
QString card(const QWidget *widget);
QString searchField(const QWidget *widget, const QColor &focusColor);
QString floatingButton(const QColor &color);

// A list row's card: a rounded fill of the theme's card colour with a hairline border.
void paintListCard(QPainter &painter, const QRect &card, bool dark);
// A row's menu button: three vertical dots centred in `button`.
void paintMenuDots(QPainter &painter, const QRect &button, bool dark);

// The page shown in place of an empty list: a large grey icon, a title and a muted hint.
struct EmptyState
{
    QWidget *page;
    QLabel *title;
};
EmptyState emptyState(QWidget *parent, const QPixmap &icon, const QString &title, const QString &hint);

} // namespace BookStyle
