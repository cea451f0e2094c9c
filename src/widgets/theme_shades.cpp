/*
 * Builds the light and the dark ThemeShades once each from one table of paired colours, and says
 * which set is current through a flag that use() sets. shadesFor copies each row's light or dark
 * value into the member its pointer names, then sets the radius and the dark flag. of() keeps both
 * sets in function-local statics, so current() returns a reference to a lasting object. use() only
 * flips the flag, so a reference taken earlier still points at the old theme's set; callers read
 * current() again after a switch.
 */
#include "widgets/theme_shades.h"

#include "core/app_colors.h"

namespace {

// Read by current(); it stays false until use(true), so the light shades are current before any
// theme is applied.
bool g_dark = false;

// Takes the colour by value and returns it with only its alpha replaced.
QColor washed(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// Every colour that differs between the themes, once: its light value beside its dark one. The
// meanings' tones, the same in both, are the tone table's.
ThemeShades shadesFor(bool dark)
{
    // Each row pairs a pointer to a ThemeShades member with its two values; a member without a row
    // keeps its default, an invalid QColor.
    struct Row
    {
        QColor ThemeShades::*shade;
        QColor light;
        QColor dark;
    };
    // Static, so the table is built only once, on the first call of shadesFor.
    static const Row rows[] = {
        {&ThemeShades::background, AppColors::wBackground, AppColors::bBackground},
        {&ThemeShades::card, QColor(Qt::white), AppColors::bCard},
        {&ThemeShades::surface, AppColors::wBackground, AppColors::bCard},
        {&ThemeShades::appBar, QColor(Qt::white), AppColors::bCard},
        {&ThemeShades::tile, QColor::fromRgba(0xFFF5F5F5), AppColors::bCard},
        {&ThemeShades::text, AppColors::appBrandColorBlack, AppColors::bIcon},
        {&ThemeShades::onFill, QColor(Qt::white), QColor(Qt::white)},
        {&ThemeShades::label, QColor::fromRgba(0xFF9E9E9E), QColor::fromRgba(0xFFE0E0E0)},
        {&ThemeShades::hint, QColor::fromRgba(0x42000000), QColor::fromRgba(0x4DFFFFFF)},
        {&ThemeShades::errorText, QColor::fromRgba(0xFFC62828), QColor::fromRgba(0xFFE57373)},
        {&ThemeShades::border, QColor::fromRgba(0xFFEEEEEE), QColor::fromRgba(0xFF616161)},
        {&ThemeShades::strongBorder, QColor::fromRgba(0xFFE0E0E0), QColor::fromRgba(0xFF616161)},
        {&ThemeShades::outlinedText, AppColors::appBrandColorBlack, AppColors::bIcon},
        {&ThemeShades::brandTint, washed(AppColors::appBrandColor, 0x1f),
         washed(AppColors::appBrandColor, 0x33)},
        {&ThemeShades::disabled, QColor::fromRgba(0xFFBDBDBD), QColor::fromRgba(0xFF616161)},
        {&ThemeShades::disabledText, QColor(Qt::white), QColor::fromRgba(0xFF9E9E9E)},
        {&ThemeShades::icon, AppColors::appBrandColor, AppColors::bIcon},
        {&ThemeShades::scrollHandle, QColor::fromRgba(0xFFCFCFCF), QColor::fromRgba(0xFF4A4B4D)},
        {&ThemeShades::fieldBorder, QColor::fromRgba(0xFFD6D6D6), QColor::fromRgba(0xFF4A4B4D)},
        {&ThemeShades::muted, AppColors::wMutedText, AppColors::bMutedText},
        {&ThemeShades::quietFill, AppColors::paleGrey, AppColors::bBorder},
        {&ThemeShades::pickerText, AppColors::ink, AppColors::bIcon},
        {&ThemeShades::dimmedDay, AppColors::wDimmedDay, AppColors::bDimmedDay},
        {&ThemeShades::chipText, QColor::fromRgba(0xFF616161), QColor::fromRgba(0xFFBDBDBD)},
        {&ThemeShades::filterText, QColor(Qt::black), QColor(Qt::white)},
        // The notice of a book file that could not be read (red) or can only be read (amber).
        {&ThemeShades::unreadableFill, QColor::fromRgba(0xFFFDECEA), QColor::fromRgba(0xFF5C1F1F)},
        {&ThemeShades::unreadableText, QColor::fromRgba(0xFF8C1D18), QColor::fromRgba(0xFFFFD7D3)},
        {&ThemeShades::readOnlyFill, QColor::fromRgba(0xFFFFF4E0), QColor::fromRgba(0xFF4D3B12)},
        {&ThemeShades::readOnlyText, QColor::fromRgba(0xFF6B4500), QColor::fromRgba(0xFFFFE2A8)},
    };
    ThemeShades s;
    // Writes the light or the dark value of each row through its member pointer.
    for (const Row &row : rows)
        s.*row.shade = dark ? row.dark : row.light;
    // Not a colour, so it is set outside the table: 10 in the dark theme, and 12, the member's
    // default, in the light one.
    s.filledRadius = dark ? 10 : 12;
    s.dark = dark;
    return s;
}

} // namespace

const ThemeShades &ThemeShades::current()
{
    return of(g_dark);
}

const ThemeShades &ThemeShades::of(bool dark)
{
    // Each set is built on the first call of of() or current(); the language initialises each
    // static only once, even across threads.
    static const ThemeShades light = shadesFor(false);
    static const ThemeShades darkShades = shadesFor(true);
    return dark ? darkShades : light;
}

// Changes no colour already read: painters that call current() at paint time get the new set on
// their next paint.
void ThemeShades::use(bool dark)
{
    g_dark = dark;
}
