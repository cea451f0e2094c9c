#pragma once

#include <QColor>

// The colours of the shared looks that differ between the light and the dark theme. The sheet names
// none of them: LookStyle paints them from here at paint time, so a switch restyles nothing.
struct ThemeShades
{
    QColor card;
    QColor surface;
    QColor appBar;
    QColor tile;
    QColor background;
    QColor text;
    QColor label;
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
};
