/*
 * Maps tone names to AppColors values through one fixed list, which can be searched by name or by
 * colour. It also finds a field's tone, either from its own property or from the nearest ancestor
 * that carries kPageTone.
 */
#include "widgets/tone_table.h"

#include "core/app_colors.h"

#include <QWidget>

namespace StyleLook {

const QList<std::pair<QString, QColor>> &tones()
{
    // Both lookups search this list in order, so if two names shared a colour, toneOf would return
    // the first of them.
    static const QList<std::pair<QString, QColor>> table = {
        {QStringLiteral("brand"), AppColors::appBrandColor},
        {QStringLiteral("red"), AppColors::appRed},
        {QStringLiteral("grey"), AppColors::grey},
        {QStringLiteral("blueAccent"), AppColors::blueAccent},
        {QStringLiteral("blue"), AppColors::blue},
        {QStringLiteral("orange"), AppColors::orange},
        {QStringLiteral("lightOrange"), AppColors::lightOrange},
        {QStringLiteral("darkOrange"), AppColors::darkOrange},
        {QStringLiteral("warningOrange"), AppColors::warningOrange},
        {QStringLiteral("amber"), AppColors::amber},
        {QStringLiteral("green"), AppColors::green},
        {QStringLiteral("purple"), AppColors::purple},
        {QStringLiteral("lightRed"), AppColors::lightRed},
        {QStringLiteral("teal"), AppColors::teal},
        {QStringLiteral("deepOrange"), AppColors::deepOrange},
        {QStringLiteral("darkerBlue"), AppColors::darkerBlue},
        {QStringLiteral("darkRed"), AppColors::darkRed},
        {QStringLiteral("indigo"), AppColors::indigo},
        {QStringLiteral("svgGray"), AppColors::svgGray},
        {QStringLiteral("installGreen"), AppColors::installGreen},
    };
    return table;
}

QColor toneColor(const QString &tone)
{
    // An empty or unknown name gives an invalid QColor, which fieldTone takes to mean the field
    // has no tone of its own.
    if (tone.isEmpty())
        return {};
    for (const auto &[name, color] : tones())
        if (name == tone)
            return color;
    return {};
}

QString toneOf(const QColor &color)
{
    // Compares rgba, alpha included, so a tinted copy of a table colour has no name.
    for (const auto &[name, tone] : tones())
        if (tone.rgba() == color.rgba())
            return name;
    return {};
}

QColor fieldTone(const QWidget *field)
{
    if (const QColor own = toneColor(field->property("tone").toString()); own.isValid())
        return own;
    // Starts at the field itself and walks up its parents; the first valid kPageTone wins, so a
    // part of a page can override the page's tone.
    for (const QWidget *w = field; w; w = w->parentWidget())
        if (const QColor page = w->property(kPageTone).value<QColor>(); page.isValid())
            return page;
    return {};
}

} // namespace StyleLook
