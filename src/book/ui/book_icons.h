#pragma once

#include <QColor>
#include <QIcon>

// Small line icons of the book's screens, drawn at run time so they follow the theme's colours.
namespace BookIcons {

enum class Shape
{
    Search,
    Clear,
    Category,
    Wallet,
    Calendar,
    Clock,
    Add,
    Transfer,
    Delete,
    Edit,
    DragHandle,
    DefaultMark,
    NotDefaultMark,
    Receipt,
    Arrow,
    Amount,
};

QIcon icon(Shape shape, const QColor &color, int size = 20);
QPixmap pixmap(Shape shape, const QColor &color, int size = 20);

} // namespace BookIcons
