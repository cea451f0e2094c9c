#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <utility>

class QWidget;

// The tones a screen names through the `tone` and `ink` properties, and the colours they stand for.
namespace StyleLook {

// The property that gives a page (or a part of one) the tone of the keyboard's marks on it: its
// focus ring and its plain fields' focus frames, whatever the tones of its controls.
constexpr char kPageTone[] = "pageTone";

// The colours of the table under the names the `tone` property gives them.
const QList<std::pair<QString, QColor>> &tones();
// The colour of the table named `tone`, or an invalid colour.
QColor toneColor(const QString &tone);
// The `tone` of `color`: its name in tones(), or an empty text for a colour the table lacks.
QString toneOf(const QColor &color);
// The tone of the keyboard's marks in a field (its frame while typed in, its selected text, the
// calculator's keys that type into it): its own `tone`, else its page's; an invalid colour on a
// page without one.
QColor fieldTone(const QWidget *field);

} // namespace StyleLook
