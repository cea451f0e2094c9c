#include "widgets/style_look.h"

#include "core/app_colors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QStyle>
#include <QWidget>

namespace StyleLook {

void set(QWidget *widget, const char *property, const QVariant &value)
{
    if (widget->property(property) == value)
        return;
    widget->setProperty(property, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    // As a new style sheet would: sizes, margins and a scroll area's viewport follow the new look.
    QEvent changed(QEvent::StyleChange);
    QCoreApplication::sendEvent(widget, &changed);
}

void setChip(QWidget *chip, bool chosen, const QString &tone, bool tinted)
{
    set(chip, "look", QStringLiteral("chip"));
    set(chip, "tinted", tinted);
    set(chip, "tone", tone);
    set(chip, "chosen", chosen);
}

const QList<std::pair<QString, QColor>> &tones()
{
    static const QList<std::pair<QString, QColor>> table = {
        {QStringLiteral("brand"), AppColors::appBrandColor},
        {QStringLiteral("red"), AppColors::appRed},
        {QStringLiteral("grey"), AppColors::grey},
        {QStringLiteral("blueAccent"), AppColors::blueAccent},
        {QStringLiteral("blue"), AppColors::blue},
        {QStringLiteral("orange"), AppColors::orange},
        {QStringLiteral("lightOrange"), AppColors::lightOrange},
        {QStringLiteral("darkOrange"), AppColors::darkOrange},
        // The sign-in's questions about a book that belongs to another account.
        {QStringLiteral("warningOrange"), QColor::fromRgba(0xFFF57C00)},
        {QStringLiteral("amber"), AppColors::amber},
        {QStringLiteral("green"), AppColors::green},
        {QStringLiteral("purple"), AppColors::purple},
        {QStringLiteral("lightRed"), AppColors::lightRed},
        {QStringLiteral("teal"), AppColors::teal},
        {QStringLiteral("deepOrange"), AppColors::deepOrange},
        {QStringLiteral("darkerBlue"), AppColors::darkerBlue},
        {QStringLiteral("darkRed"), AppColors::darkRed},
        {QStringLiteral("indigo"), AppColors::indigo},
        // The names of the backup dialog's facts.
        {QStringLiteral("svgGray"), QColor::fromRgba(0xFF808080)},
    };
    return table;
}

QString toneOf(const QColor &color)
{
    for (const auto &[name, tone] : tones())
        if (tone.rgba() == color.rgba())
            return name;
    return {};
}

} // namespace StyleLook
