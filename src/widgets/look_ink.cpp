#include "core/app_colors.h"
#include "widgets/look_parts.h"
#include "widgets/theme_shades.h"
#include "widgets/tone_table.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <QWidget>

namespace LookParts {

namespace {

// Where the table has the theme's text colours of a widget: a label's by its role, look, name or
// the looks around it (read in their state); a line's by its look; a field's, a tool button's and
// a list's.
QList<LookKey> themeInkKeys(const QWidget *widget)
{
    const unsigned state = stateOf(widget);
    if (const auto *frame = qobject_cast<const QFrame *>(widget);
        frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine))
        return {{lookOf(widget), state, {}}};
    if (qobject_cast<const QLabel *>(widget)) {
        const QString role = roleOf(widget);
        const QString look = lookOf(widget);
        const QString name = QLatin1Char('#') + widget->objectName();
        QList<LookKey> keys = {{role.isEmpty() ? QString() : QStringLiteral("role:") + role, state, {}},
                               {look, state, {}},
                               {name, state, {}}};
        for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
            const QString around = lookOf(w);
            if (around.isEmpty())
                continue;
            const QString in = QStringLiteral("in:") + around;
            keys.append({{in + name, stateOf(w), {}},
                         {in + QLatin1Char('/') + look, stateOf(w), {}},
                         {in, stateOf(w), {}}});
        }
        return keys;
    }
    if (textField(widget)) {
        // A calendar's year, and the line it is typed in, in the ink of its white box.
        if (inCalendar(widget)) {
            const QWidget *parent = widget->parentWidget();
            const bool year = widget->inherits("QAbstractSpinBox") || parent->inherits("QAbstractSpinBox");
            return {{year ? QStringLiteral("box:calendar") : QString(), state, {}}};
        }
        const QString look = lookOf(widget);
        return {{look.isEmpty() ? QString() : QStringLiteral("field:") + look, state, {}},
                {QStringLiteral("field"), state, {}}};
    }
    if (const auto *tool = qobject_cast<const QToolButton *>(widget))
        return {{plainToolButton(tool) ? QStringLiteral("tool") : QString(), state, {}}};
    if (widget->inherits("QAbstractItemView")) {
        // A calendar's and an open box's lists take their own sheets.
        if (widget->objectName() == QLatin1String("qt_calendar_calendarview"))
            return {};
        for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
            if (w->inherits("QComboBox"))
                return {};
        return {{QStringLiteral("view/") + lookOf(widget), state, {}}, {QStringLiteral("view"), state, {}}};
    }
    return {};
}

} // namespace

// A widget's own sheet for the parts the style cannot reach by painting: the menus and the lists,
// in the theme's colours. It only names colours the shared sheet leaves open.
QString themeSheet(const QWidget *widget)
{
    const ThemeShades &s = ThemeShades::current();
    const auto hex = [](const QColor &color) { return color.name(QColor::HexArgb); };
    if (widget->inherits("QMenu")) {
        const QString border = widget->objectName() == QLatin1String("cardMenu")
                                   ? QString()
                                   : QStringLiteral(" border: 1px solid %1;").arg(hex(s.border));
        return QStringLiteral(
                   "QMenu { background: %1; color: %2;%3 } QMenu::item:selected { background: %4; }")
            .arg(hex(s.surface), hex(inCalendar(widget) ? s.pickerText : s.text), border, hex(s.brandTint));
    }
    if (widget->inherits("QAbstractItemView")) {
        if (widget->objectName() == QLatin1String("qt_calendar_calendarview"))
            return QStringLiteral("QAbstractItemView { background: %1; color: %2; } "
                                  "QAbstractItemView:disabled { color: %3; }")
                .arg(hex(s.surface), hex(s.pickerText), hex(s.dimmedDay));
        for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
            if (w->inherits("QComboBox"))
                return QStringLiteral(
                           "QAbstractItemView { background: %1; color: %2; selection-background-color: "
                           "%3; selection-color: %2; border: 1px solid %4; }")
                    .arg(hex(s.surface), hex(s.text), hex(s.brandTint), hex(s.border));
    }
    return {};
}

// The text colour a label's `ink` (or its look in a tone) gives it, or an invalid colour.
QColor inkOf(const QWidget *widget)
{
    if (!qobject_cast<const QLabel *>(widget))
        return {};
    const QString ink = widget->property("ink").toString();
    QList<LookKey> keys;
    if (!ink.isEmpty())
        keys = {{QStringLiteral("ink/") + ink, 0, {}}, {QStringLiteral("ink"), 0, StyleLook::toneColor(ink)}};
    else
        keys = {{QLatin1Char('#') + widget->objectName(), 0, pickerTone(widget)},
                {lookOf(widget), 0, toneOfWidget(widget)}};
    const std::optional<Dress> dress = lookUp(Part::Ink, keys);
    return dress ? dress->text : QColor();
}

// The parts of a picker's calendar whose highlight is its tone: the chosen day, the year being
// typed.
bool calendarPart(const QWidget *widget)
{
    const QString name = widget->objectName();
    if (name == QLatin1String("qt_calendar_calendarview") || name == QLatin1String("qt_calendar_yearedit"))
        return true;
    return name == QLatin1String("qt_spinbox_lineedit") && widget->parentWidget() &&
           widget->parentWidget()->objectName() == QLatin1String("qt_calendar_yearedit");
}

// Gives `widget` the text colour of its ink or of the theme (a calendar's part the highlight of its
// picker, a field its selection's colours, a list its base), or takes back one given before. A
// sheet passes no palette from a widget to its children, so each part takes its own.
void applyInk(QWidget *widget)
{
    Dress ink;
    if (const QColor tonal = inkOf(widget); tonal.isValid())
        ink.text = tonal;
    else if (const std::optional<Dress> theme = lookUp(Part::ThemeInk, themeInkKeys(widget)))
        ink = *theme;
    // A list's fill is its base.
    const QColor highlight = calendarPart(widget) ? pickerTone(widget) : QColor();
    // A field's selected text is marked in its tone, as its frame is while typed in.
    const std::optional<Dress> selection =
        toneFramed(widget) && !calendarPart(widget)
            ? lookUp(Part::Selection, {{QStringLiteral("field"), 0, StyleLook::fieldTone(widget)}})
            : std::nullopt;
    if (!ink.text.isValid() && !ink.fill.isValid() && !highlight.isValid() && !selection) {
        if (flag(widget, kInked)) {
            widget->setPalette(QPalette());
            widget->setProperty(kInked, false);
        }
        return;
    }
    QPalette palette;
    const QPalette::ColorRole texts[] = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText};
    for (const QPalette::ColorRole role : texts) {
        if (ink.text.isValid())
            palette.setColor(role, ink.text);
        if (ink.offText.isValid())
            palette.setColor(QPalette::Disabled, role, ink.offText);
    }
    // A field's hint in half its text's strength, as a sheet's colour gives it.
    if (ink.text.isValid())
        palette.setColor(QPalette::PlaceholderText, washed(ink.text, (ink.text.alpha() + 1) / 2));
    // A sheet's background fills both, as a list's cells outside its range show the window's.
    if (ink.fill.isValid())
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
            palette.setColor(role, ink.fill);
    if (highlight.isValid())
        palette.setColor(QPalette::Highlight, highlight);
    if (selection) {
        palette.setColor(QPalette::Highlight, selection->fill);
        palette.setColor(QPalette::HighlightedText, selection->text);
    }
    if (flag(widget, kInked) && widget->palette() == palette.resolve(widget->palette()))
        return;
    widget->setPalette(palette);
    widget->setProperty(kInked, true);
}

} // namespace LookParts
