#include "widgets/theme_palette.h"

#include "core/app_colors.h"

#include <QPalette>
#include <QWidget>

namespace ThemePalette {

QColor grey()
{
    return AppColors::grey;
}

bool isDark(const QWidget *widget)
{
    // The window's palette: a view whose style sheet makes it transparent reports a black one.
    return widget && widget->window()->palette().color(QPalette::Window).lightness() < 128;
}

QColor tint(const QColor &color, int alpha)
{
    QColor c = color;
    c.setAlpha(alpha);
    return c;
}

} // namespace ThemePalette
