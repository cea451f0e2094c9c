#pragma once

#include <QColor>
#include <QString>

class QWidget;

// Colour helpers shared by every area's style: theme detection and style-sheet colour text.
namespace ThemePalette {

QColor grey();
bool isDark(const QWidget *widget);
QColor tint(const QColor &color, int alpha);
QString rgba(const QColor &color);

} // namespace ThemePalette
