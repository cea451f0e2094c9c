#pragma once

#include <QColor>
#include <QList>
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

// The property that gives a page (or a part of one) the tone of the keyboard's marks on it: its
// focus ring and its plain fields' focus frames, whatever the tones of its controls.
constexpr char kPageTone[] = "pageTone";

// The colours of the table under the names the `tone` property gives them.
const QList<std::pair<QString, QColor>> &tones();
// The `tone` of `color`: its name in tones(), or an empty text for a colour the table lacks.
QString toneOf(const QColor &color);

} // namespace StyleLook
