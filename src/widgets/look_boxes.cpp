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

// A calendar's year, typed in a spin box of its own.
bool calendarBox(const QWidget *widget)
{
    return widget->inherits("QAbstractSpinBox") && inCalendar(widget);
}

// The key of a text field in the table: its look, or the shared one of a line or a note, or of a
// box (a calendar's its own).
QString fieldKey(const QWidget *field)
{
    const QString look = lookOf(field);
    if (!look.isEmpty())
        return QStringLiteral("field:") + look;
    if (toneFramed(field))
        return QStringLiteral("field");
    return calendarBox(field) ? QStringLiteral("box:calendar") : QStringLiteral("box");
}

// The key of a tick box or a radio button: its look, or the shared one.
QString tickKey(const QWidget *tick)
{
    if (tick->inherits("QRadioButton"))
        return QStringLiteral("radio");
    const QString look = lookOf(tick);
    return look.isEmpty() ? QStringLiteral("tick") : QStringLiteral("tick:") + look;
}

unsigned hoverState(const QWidget *widget)
{
    return stateOf(widget) | (drawnHovered(widget) ? Hover : 0U);
}

} // namespace

// A text field's fill and frame in the theme's colours and its state.
std::optional<Dress> fieldDress(const QWidget *field)
{
    if (lookOf(field).isEmpty() && !sharedField(field) && !calendarBox(field))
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

// What a tool button shows under its icon: the shared look washed in the brand under the mouse, a
// picker's calendar's washed white, the others their look's in a tone (a picker's arrows in the
// picker's).
std::optional<Dress> toolDress(const QToolButton *tool)
{
    if (const std::optional<Dress> calendar = calendarToolDress(tool))
        return calendar;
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

bool styledBox(const QWidget *widget)
{
    return widget && (widget->inherits("QComboBox") || widget->inherits("QAbstractSpinBox"));
}

// A combo box's frame and padding: a form's by its look, or the shared one's.
FieldRoom boxRoom(const QWidget *widget, unsigned state)
{
    const QString look = lookOf(widget);
    return lookUpRoom({{look.isEmpty() ? QString() : QStringLiteral("box:") + look, state, {}},
                       {QStringLiteral("box"), state, {}}});
}

FieldRoom tickRoom(const QWidget *widget)
{
    return lookUpRoom({{tickKey(widget), 0, {}}, {QStringLiteral("tick"), 0, {}}});
}

// A tick box's fill and frame around its mark and text, by its look.
std::optional<Dress> tickDress(const QWidget *tick, unsigned state)
{
    return lookUp(Part::Surface, {{tickKey(tick), state, {}}});
}

std::optional<Dress> markDress(const QWidget *tick, unsigned state)
{
    return lookUp(Part::Mark, {{tickKey(tick), state, {}}});
}

std::optional<Dress> calendarToolDress(const QWidget *tool)
{
    if (!inCalendar(tool) || !inPicker(tool))
        return {};
    return lookUp(Part::Surface, {{QStringLiteral("calendarTool"), hoverState(tool), {}}});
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
