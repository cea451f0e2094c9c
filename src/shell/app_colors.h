#pragma once

#include <QColor>

// The brand colours every subsystem uses.
struct AppColors
{
    static inline const QColor appBrandColor = QColor::fromRgba(0xFF019764);
    // The one red of every book: expense, "Loan", "Delete" (menus and confirmations), refused input.
    static inline const QColor appRed = QColor::fromRgba(0xFFE53935);
    static inline const QColor appBrandColorBlack = QColor::fromRgba(0xFF2D2D2D);
    // Background of the splash screen.
    static inline const QColor appBrandColorBackground = QColor::fromRgba(0xFF195146);
    // Dark theme: cards, app bar, tiles and dialogs; page background; icons and text.
    static inline const QColor bCard = QColor::fromRgba(0xFF242526);
    static inline const QColor bBackground = QColor::fromRgba(0xFF18191A);
    static inline const QColor bIcon = QColor::fromRgba(0xFFE7E9ED);
    // Light theme: page and dialog background.
    static inline const QColor wBackground = QColor::fromRgba(0xFFFAFAFA);
};
