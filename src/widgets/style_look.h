#pragma once

#include "widgets/tone_table.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

class QWidget;

// Screens choose a look by setting dynamic properties (`look`, `tone`, `ink`, `selected`, `error`,
// ...) that the theme's sheet selects on and LookStyle draws from; they never write style text
// themselves.
namespace StyleLook {

// Sets `property` and, when it changed on a widget already polished, has the style read the sheet
// again (a style sheet does not notice a property change by itself), or only repaint it for a
// `tone` or an `ink`, which the sheet does not name.
void set(QWidget *widget, const char *property, const QVariant &value);
// Sets several properties and has the style read the sheet once for them all.
void set(QWidget *widget, std::initializer_list<std::pair<const char *, QVariant>> properties);

// A chip of a filter row or a choice strip, filled with `tone` while chosen; a `tinted` chip has
// a light brand fill while not chosen.
void setChip(QWidget *chip, bool chosen, const QString &tone, bool tinted = false);

} // namespace StyleLook
