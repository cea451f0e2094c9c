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
    // Hints, disabled fills and unchosen outlines, in both themes.
    static inline const QColor grey = QColor::fromRgba(0xFF9E9E9E);
    // Secondary text: light theme, dark theme.
    static inline const QColor wMutedText = QColor::fromRgba(0xFF757575);
    static inline const QColor bMutedText = QColor::fromRgba(0xFFB0B3B8);

    // The colours of meanings, the same in both themes.
    // The books' income figures of the summaries and the people count.
    static inline const QColor appBlue = QColor::fromRgba(0xFF448AFF);
    // Selling: sales, customers, "Sale Due", sale returns.
    static inline const QColor saleBlue = QColor::fromRgba(0xFF1E88E5);
    // Buying: purchases, suppliers; notices that ask for attention.
    static inline const QColor appOrange = QColor::fromRgba(0xFFFB8C00);
    // Profit and what went through.
    static inline const QColor appGreen = QColor::fromRgba(0xFF43A047);
    // The dashboard's other cards: purchase returns, sale returns, stock, VAT paid, VAT taken, loss.
    static inline const QColor appPurple = QColor::fromRgba(0xFF8E24AA);
    static inline const QColor lightRed = QColor::fromRgba(0xFFEF5350);
    static inline const QColor appTeal = QColor::fromRgba(0xFF00897B);
    static inline const QColor deepOrange = QColor::fromRgba(0xFFF4511E);
    static inline const QColor darkerBlue = QColor::fromRgba(0xFF1565C0);
    static inline const QColor darkRed = QColor::fromRgba(0xFFB71C1C);
};
