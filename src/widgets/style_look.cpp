#include "widgets/style_look.h"

#include "widgets/look_style.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStyle>
#include <QWidget>

namespace StyleLook {

namespace {

// Has the style read the sheet again for a widget whose properties changed.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    // As a sheet of its own would: a frame takes its new border width and the layouts their sizes.
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(widget, &styleChange);
    widget->update();
}

} // namespace

void set(QWidget *widget, const char *property, const QVariant &value)
{
    set(widget, {{property, value}});
}

void set(QWidget *widget, std::initializer_list<std::pair<const char *, QVariant>> properties)
{
    bool changed = false;
    bool selected = false;
    for (const auto &[property, value] : properties) {
        if (widget->property(property) == value)
            continue;
        widget->setProperty(property, value);
        changed = true;
        // The sheet selects on no tone and no ink: the style draws them at paint time.
        if (qstrcmp(property, "tone") != 0 && qstrcmp(property, "ink") != 0)
            selected = true;
    }
    // A widget not polished yet reads the sheet and is dressed when it is first shown: doing it
    // now as well would be for nothing, once for each property a page sets.
    if (!changed || !widget->testAttribute(Qt::WA_WState_Polished))
        return;
    if (selected)
        repolish(widget);
    else
        LookStyle::restyle(widget);
}

void setChip(QWidget *chip, bool chosen, const QString &tone, bool tinted)
{
    set(chip, {{"look", QStringLiteral("chip")}, {"tinted", tinted}, {"tone", tone}, {"chosen", chosen}});
}

} // namespace StyleLook
