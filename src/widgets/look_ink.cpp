#include "core/app_colors.h"
#include "widgets/look_parts.h"
#include "widgets/theme_shades.h"
#include "widgets/tone_table.h"

#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <QWidget>

namespace LookParts {

namespace {

// The text colours a widget takes from the theme (in every state, or apart while disabled), a list's
// base, and a calendar's highlight.
struct Ink
{
    QColor text;
    QColor disabledText;
    QColor base;
    QColor highlight;
};

Ink textInk(const QColor &text)
{
    return Ink{text, {}, {}, {}};
}

std::optional<Ink> themeInk(const QWidget *widget)
{
    const ThemeShades &s = ThemeShades::current();
    const QString name = widget->objectName();
    const QString look = lookOf(widget);
    if (qobject_cast<const QLabel *>(widget)) {
        const QString role = roleOf(widget);
        if (role == QLatin1String("muted"))
            return textInk(s.label);
        if (role == QLatin1String("error"))
            return textInk(s.errorText);
        if (look == QLatin1String("newProductNote"))
            return textInk(s.muted);
        if (look == QLatin1String("invoiceLabel") || name == QLatin1String("emptyTitle") ||
            look == QLatin1String("personName"))
            return textInk(s.text);
        if (name == QLatin1String("pickerTitle") || name == QLatin1String("pickerColon"))
            return inPicker(widget) ? std::optional(textInk(s.pickerText)) : std::nullopt;
        if (look == QLatin1String("walletTileName") || look == QLatin1String("infoText") ||
            look == QLatin1String("progressTitle") || inside(widget, QLatin1String("countBadge")))
            return textInk(s.text);
        if (look == QLatin1String("fileNoticeText")) {
            for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
                if (lookOf(w) == QLatin1String("fileNotice")) {
                    const QString state = w->property("state").toString();
                    if (state == QLatin1String("unreadable"))
                        return textInk(s.unreadableText);
                    if (state == QLatin1String("readOnly"))
                        return textInk(s.readOnlyText);
                }
        }
        return {};
    }
    if (textField(widget)) {
        if (inCalendar(widget))
            return {};
        if (look == QLatin1String("formField") && qobject_cast<const QLineEdit *>(widget))
            return Ink{s.text, s.muted, {}, {}};
        return textInk(s.text);
    }
    if (const auto *tool = qobject_cast<const QToolButton *>(widget))
        return plainToolButton(tool) ? std::optional(textInk(s.icon)) : std::nullopt;
    if (widget->inherits("QAbstractItemView")) {
        // A calendar's and an open box's lists take their own sheets.
        if (name == QLatin1String("qt_calendar_calendarview"))
            return {};
        for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
            if (w->inherits("QComboBox"))
                return {};
        if (look == QLatin1String("clear") || look == QLatin1String("cards"))
            return textInk(s.text);
        return Ink{s.text, s.text, s.background, {}};
    }
    return {};
}

} // namespace

// A widget's own sheet for the parts the style cannot reach by painting: the menus and the boxes'
// ticks, in the theme's colours. It only names colours the shared sheet leaves open.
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
    if (widget->inherits("QCheckBox") && lookOf(widget) != QLatin1String("dangerTick"))
        return QStringLiteral("QCheckBox::indicator:unchecked { border-color: %1; }")
            .arg(hex(s.strongBorder));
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
    if (ink == QLatin1String("muted"))
        return ThemeShades::current().muted;
    if (ink == QLatin1String("darkGrey"))
        return AppColors::grey.darker(110);
    if (!ink.isEmpty())
        return StyleLook::toneColor(ink);
    const QString name = widget->objectName();
    if (name == QLatin1String("pickerChosen") || name == QLatin1String("pickerValue") ||
        name == QLatin1String("pickerPeriod"))
        return pickerTone(widget);
    if (lookOf(widget) == QLatin1String("sample"))
        return toneOfWidget(widget);
    if (lookOf(widget) == QLatin1String("pill")) {
        const QColor tone = toneOfWidget(widget);
        return tone.isValid() ? tone : ThemeShades::current().onFill;
    }
    return {};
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
// picker, a list its base), or takes back one given before. A sheet passes no palette from a widget
// to its children, so each part takes its own.
void applyInk(QWidget *widget)
{
    Ink ink;
    if (const QColor tonal = inkOf(widget); tonal.isValid())
        ink.text = tonal;
    else if (const std::optional<Ink> theme = themeInk(widget))
        ink = *theme;
    if (calendarPart(widget))
        ink.highlight = pickerTone(widget);
    if (!ink.text.isValid() && !ink.base.isValid() && !ink.highlight.isValid()) {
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
        if (ink.disabledText.isValid())
            palette.setColor(QPalette::Disabled, role, ink.disabledText);
    }
    // A field's hint in half its text's strength, as a sheet's colour gives it.
    if (ink.text.isValid())
        palette.setColor(QPalette::PlaceholderText, washed(ink.text, (ink.text.alpha() + 1) / 2));
    // A sheet's background fills both, as a list's cells outside its range show the window's.
    if (ink.base.isValid())
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
            palette.setColor(role, ink.base);
    if (ink.highlight.isValid())
        palette.setColor(QPalette::Highlight, ink.highlight);
    if (flag(widget, kInked) && widget->palette() == palette.resolve(widget->palette()))
        return;
    widget->setPalette(palette);
    widget->setProperty(kInked, true);
}

} // namespace LookParts
