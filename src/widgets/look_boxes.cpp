#include "core/app_colors.h"
#include "widgets/look_parts.h"
#include "widgets/theme_shades.h"
#include "widgets/tone_table.h"

#include <QFrame>
#include <QLineEdit>
#include <QToolButton>

namespace LookParts {

namespace {

// A field of the shared look, not a part of a calendar or of another field.
bool sharedField(const QWidget *widget)
{
    if (!lookOf(widget).isEmpty() || inCalendar(widget))
        return false;
    // The line edit inside a spin box or an editable box is framed by its box.
    const QWidget *parent = widget->parentWidget();
    return !(parent && (parent->inherits("QAbstractSpinBox") || parent->inherits("QComboBox")));
}

} // namespace

// A tool button of the shared look, in the theme's icon colour; the buttons of a field, a calendar
// or a picker have their own.
bool plainToolButton(const QToolButton *tool)
{
    if (!lookOf(tool).isEmpty() || inCalendar(tool) || tool->objectName() == QLatin1String("pickerArrow"))
        return false;
    for (const QWidget *w = tool->parentWidget(); w; w = w->parentWidget())
        if (lookOf(w) == QLatin1String("bareField"))
            return false;
    return true;
}

namespace {

// The key of a text field in the table: its look, or the shared one of a line or a note, or of a
// box.
QString fieldKey(const QWidget *field)
{
    const QString look = lookOf(field);
    if (!look.isEmpty())
        return QStringLiteral("field:") + look;
    return toneFramed(field) ? QStringLiteral("field") : QStringLiteral("box");
}

unsigned hoverState(const QWidget *widget)
{
    return stateOf(widget) | (drawnHovered(widget) ? Hover : 0U);
}

} // namespace

// A text field's fill and frame in the theme's colours and its state.
std::optional<Dress> fieldDress(const QWidget *field)
{
    if (lookOf(field).isEmpty() && !sharedField(field))
        return {};
    return lookUp(Part::Surface, {{fieldKey(field), hoverState(field), {}}});
}

// The fill and frame of a frame's role or look in the theme's colours.
std::optional<Dress> frameBox(const QFrame *frame)
{
    const unsigned state = hoverState(frame);
    const QString role = roleOf(frame);
    const QString look = lookOf(frame);
    const QString byRole = role.isEmpty() ? QString() : QStringLiteral("role:") + role;
    return lookUp(Part::Frame, {{byRole.isEmpty() ? QString() : byRole + QLatin1Char('/') + look, state, {}},
                                {byRole, state, {}},
                                {look, state, {}}});
}

// What a tool button shows under its icon: the shared look washed in the brand under the mouse,
// the others their look's in a tone (a picker's arrows in the picker's).
std::optional<Dress> toolDress(const QToolButton *tool)
{
    if (plainToolButton(tool))
        return lookUp(Part::Surface, {{QStringLiteral("tool"), hoverState(tool), {}}});
    return boxDress(tool);
}

// A progress bar's track or the part of it done, in its look or the shared one.
std::optional<Dress> progressDress(const QWidget *bar, Part part)
{
    const unsigned state = stateOf(bar);
    return lookUp(part, {{lookOf(bar), state, {}}, {QStringLiteral("progress"), state, {}}});
}

// The looks of boxes, badges and markers in a tone (a picker's parts in the picker's): their fill
// and border only, under what the widget draws itself.
std::optional<Dress> boxDress(const QWidget *widget)
{
    const unsigned state = hoverState(widget);
    return lookUp(Part::ToneBox, {{QLatin1Char('#') + widget->objectName(), state, pickerTone(widget)},
                                  {lookOf(widget), state, toneOfWidget(widget)}});
}

// A line or a note in a tone, framed in it while typed in.
bool toneFramed(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || widget->inherits("QPlainTextEdit") ||
           widget->inherits("QTextEdit");
}

// A field with a tone frames the keyboard in it, over the sheet's frame in the brand; a plain field
// in the tone of its page.
QColor focusFrameOf(const QWidget *field)
{
    if (!toneFramed(field) || !field->hasFocus())
        return {};
    if (!lookOf(field).isEmpty())
        return toneOfWidget(field);
    return StyleLook::fieldTone(field);
}

std::optional<Dress> focusFrame(const QWidget *field)
{
    return lookUp(Part::FocusFrame, {{fieldKey(field), 0, focusFrameOf(field)},
                                     {QStringLiteral("field"), 0, focusFrameOf(field)}});
}

} // namespace LookParts
