#pragma once

#include <QColor>

class QWidget;

// Colour helpers shared by every area's style: the grey and tints; the theme's own shades are
// ThemeShades'.
namespace ThemePalette {

QColor grey();
QColor tint(const QColor &color, int alpha);

} // namespace ThemePalette
