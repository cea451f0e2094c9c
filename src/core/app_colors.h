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

    // Light theme: printed text of invoices, and greys of fields, borders and placeholders.
    static inline const QColor ink = QColor::fromRgba(0xFF212121);
    static inline const QColor darkGrey = QColor::fromRgba(0xFF424242);
    static inline const QColor faintGrey = QColor::fromRgba(0xFFE0E0E0);
    static inline const QColor paleGrey = QColor::fromRgba(0xFFEEEEEE);
    // Dark theme: hairlines and the placeholder of a picture.
    static inline const QColor bBorder = QColor::fromRgba(0xFF3A3B3C);
    // The days a day picker does not offer: light theme, dark theme.
    static inline const QColor wDimmedDay = QColor::fromRgba(0xFFC4C4C4);
    static inline const QColor bDimmedDay = QColor::fromRgba(0xFF5F6164);

    // The colours of meanings, the same in both themes; each says where it is used.
    // The books' income figures of the summaries and the people count.
    static inline const QColor blueAccent = QColor::fromRgba(0xFF448AFF);
    // Selling: sales, customers, "Sale Due", sale returns; restoring from the trash.
    static inline const QColor blue = QColor::fromRgba(0xFF1E88E5);
    // Buying: purchases, suppliers; imports.
    static inline const QColor orange = QColor::fromRgba(0xFFFB8C00);
    // Warnings of the backups and their waiting dot.
    static inline const QColor lightOrange = QColor::fromRgba(0xFFFF9800);
    // The text of a backup warning on its light orange tag.
    static inline const QColor darkOrange = QColor::fromRgba(0xFFE65100);
    // Notes that ask for attention; the trash's categories.
    static inline const QColor amber = QColor::fromRgba(0xFFFFA000);
    // Profit and what went through.
    static inline const QColor green = QColor::fromRgba(0xFF43A047);
    // Purchase returns, ledger entries in the trash.
    static inline const QColor purple = QColor::fromRgba(0xFF8E24AA);
    // The dashboard's other cards: sale returns, stock, VAT paid, VAT taken, loss; the trash's kinds.
    static inline const QColor lightRed = QColor::fromRgba(0xFFEF5350);
    static inline const QColor teal = QColor::fromRgba(0xFF00897B);
    static inline const QColor deepOrange = QColor::fromRgba(0xFFF4511E);
    static inline const QColor darkerBlue = QColor::fromRgba(0xFF1565C0);
    static inline const QColor darkRed = QColor::fromRgba(0xFFB71C1C);
    static inline const QColor indigo = QColor::fromRgba(0xFF3949AB);
};
