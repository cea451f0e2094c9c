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

// Colours, small style sheets and painted icons of the ledger's screens. Colours follow the
// widget's palette so that light and dark themes both read well; due/loan colours are the same in
// both.
namespace LedgerStyle {

QColor brand();
QColor red();
QColor blue();
using ThemePalette::grey;
using ThemePalette::isDark;
// The card and menu background of the theme.
QColor cardBackground(const QWidget *widget);
QColor textColor(const QWidget *widget);
using ThemePalette::rgba;
using ThemePalette::tint;
// The font made larger or smaller, whether its size is given in points or pixels.
QFont scaledFont(const QFont &font, qreal factor);

QString filledButton(const QColor &color, int radius = 12);
QString floatingButton();
// A round icon button without fill, for title rows.
QString iconButton();
QString lineEdit(const QWidget *widget);
QString menu(const QWidget *widget);
QString chip(const QWidget *widget, bool chosen, const QColor &chosenColor);
// `content` in a row with the screens' side margins, for a card or field that spans the width.
QWidget *inset(QWidget *content);

enum class Glyph
{
    Person,
    ArrowDown,
    ArrowUp,
    Search,
    Clear,
    More,
    History,
    Chat,
    Calendar,
    Image,
    Edit,
    Delete,
    Back,
    Add,
    Location,
    Notes,
    Money,
    People
};

// Fills a list row's rounded card with the theme's card colour under a wash of `wash`.
void paintRowCard(QPainter &painter, const QRect &card, const QWidget *view, const QColor &wash);
// Draws a simple line icon into `rect`.
void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &rect, const QColor &color);
QIcon icon(Glyph glyph, const QColor &color, int size = 24);

} // namespace LedgerStyle
