#pragma once

#include <QColor>

class QWidget;

// Colour helpers shared by every area's style: the grey, theme detection and tints.
namespace ThemePalette {

QColor grey();
bool isDark(const QWidget *widget);
QColor tint(const QColor &color, int alpha);

} // namespace ThemePalette
