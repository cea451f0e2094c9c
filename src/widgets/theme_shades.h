#pragma once

#include <QColor>

// The colours that differ between the light and the dark theme, each written once (theme_shades.cpp).
// The sheet names none of them: LookStyle paints them from here at paint time, so a switch restyles
// nothing. Whether the theme is dark, and its text colour, are answered here and nowhere else.
struct ThemeShades
{
    QColor card;
    QColor surface;
    QColor appBar;
    QColor tile;
    QColor background;
    QColor text;
    // Text and marks on a filled tone.
    QColor onFill;
    QColor label;
    QColor hint;
    QColor errorText;
    QColor border;
    QColor strongBorder;
    QColor outlinedText;
    QColor brandTint;
    QColor disabled;
    QColor disabledText;
    QColor icon;
    QColor scrollHandle;
    QColor fieldBorder;
    QColor muted;
    QColor quietFill;
    QColor pickerText;
    QColor dimmedDay;
    QColor chipText;
    QColor filterText;
    QColor unreadableFill;
    QColor unreadableText;
    QColor readOnlyFill;
    QColor readOnlyText;
    qreal filledRadius = 12;
    bool dark = false;

    // The shades of the theme applied last (AppTheme::apply), the light ones before any.
    static const ThemeShades &current();
    static const ThemeShades &of(bool dark);
    // Makes the dark (or the light) shades current; AppTheme::apply calls it.
    static void use(bool dark);
};
