/*
 * Returns the shared grey, and copies of a colour with only the alpha changed.
 */
#include "widgets/theme_palette.h"

#include "core/app_colors.h"

#include <QPalette>
#include <QWidget>

namespace ThemePalette {

QColor grey()
{
    return AppColors::grey;
}

QColor tint(const QColor &color, int alpha)
{
    QColor c = color;
    c.setAlpha(alpha);
    return c;
}

} // namespace ThemePalette
