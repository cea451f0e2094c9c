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
    // Tones of a meaning that only some screens use.
    // The sign-in's questions about a book that belongs to another account.
    static inline const QColor warningOrange = QColor::fromRgba(0xFFF57C00);
    // The names of the backup dialog's facts.
    static inline const QColor svgGray = QColor::fromRgba(0xFF808080);
    // Notes that inform: the account made with the browser sign-in, the password screens' lock.
    static inline const QColor infoBlue = QColor::fromRgba(0xFF2196F3);
    // The update dialog's button that installs a downloaded update.
    static inline const QColor installGreen = QColor::fromRgba(0xFF2E7D32);
    // Home tabs and backup marks that are not chosen or not there.
    static inline const QColor quietGrey = QColor(Qt::gray);

    // Shades of the widget kit and the lists, as pairs: light theme (w), dark theme (b).
    // The names and titles of list rows.
    static inline const QColor wListText = ink;
    static inline const QColor bListText = paleGrey;
    // Chips painted in list rows.
    static inline const QColor wChipText = darkGrey;
    static inline const QColor bChipText = QColor::fromRgba(0xFFD0D0D0);
    // Text of an unchosen filter chip; the dots of a row's menu button.
    static inline const QColor wUnchosenText = QColor::fromRgba(0xFF616161);
    static inline const QColor bUnchosenText = QColor::fromRgba(0xFFBDBDBD);
    static inline const QColor wMenuDots = wMutedText;
    static inline const QColor bMenuDots = bUnchosenText;
    // The hairline around the books' text fields and around the light theme's list cards.
    static inline const QColor wFieldBorder = QColor::fromRgba(0xFFD6D6D6);
    static inline const QColor bFieldBorder = QColor::fromRgba(0xFF4A4B4D);
    static inline const QColor wCardBorder = QColor::fromRgba(0xFFE4E4E4);
    // The empty cells of a one-time code; an outlined field at rest; its label at rest.
    static inline const QColor wEmptyOutline = QColor::fromRgba(0xFFD0D0D0);
    static inline const QColor bEmptyOutline = QColor::fromRgba(0xFF616161);
    static inline const QColor wRestOutline = faintGrey;
    static inline const QColor bRestOutline = bEmptyOutline;
    static inline const QColor wRestLabel = grey;
    static inline const QColor bRestLabel = faintGrey;
    // The track of a switch that is off.
    static inline const QColor wSwitchOff = wDimmedDay;
    static inline const QColor bSwitchOff = QColor::fromRgba(0xFF5A5C60);
    // What dims the page under a dialog, and a dialog card's shadow.
    static inline const QColor scrim = QColor::fromRgba(0x6E000000);
    static inline const QColor dialogShadow = QColor::fromRgba(0x5A000000);
    // The surface of a notice: dark theme, light theme.
    static inline const QColor bNoticeSurface = QColor::fromRgba(0xF21E1E1E);
    static inline const QColor wNoticeSurface = QColor::fromRgba(0xF2FFFFFF);

    // The calculator keyboard: its panel and top line, and each kind of key (fill, then text).
    static inline const QColor wKeyboardPanel = faintGrey;
    static inline const QColor bKeyboardPanel = QColor::fromRgba(0xFF121212);
    static inline const QColor wKeyboardLine = QColor::fromRgba(0xFFBDBDBD);
    static inline const QColor bKeyboardLine = QColor::fromRgba(0xFF2A2A2A);
    static inline const QColor keyText = QColor::fromRgba(0xDE000000);
    static inline const QColor wPlusKey = QColor::fromRgba(0xFFBBDEFB);
    static inline const QColor wPlusKeyText = QColor::fromRgba(0xFF1976D2);
    static inline const QColor bPlusKey = QColor::fromRgba(0xFF051735);
    static inline const QColor bPlusKeyText = QColor::fromRgba(0xFF64B5F6);
    static inline const QColor wOperatorKey = QColor::fromRgba(0xFFE3F2FD);
    static inline const QColor wOperatorKeyText = infoBlue;
    static inline const QColor bOperatorKey = QColor::fromRgba(0xFF002035);
    static inline const QColor bOperatorKeyText = QColor::fromRgba(0xFF42A5F5);
    // The same two kinds of key in the other tones of the amount fields' pages: orange, red and
    // the brand (the blues above are the blue tone's, and the plain keyboard's).
    static inline const QColor wOrangePlusKey = QColor::fromRgba(0xFFFFE0B2);
    static inline const QColor wOrangePlusKeyText = darkOrange;
    static inline const QColor bOrangePlusKey = QColor::fromRgba(0xFF321C00);
    static inline const QColor bOrangePlusKeyText = QColor::fromRgba(0xFFFFB74D);
    static inline const QColor wOrangeOperatorKey = QColor::fromRgba(0xFFFFF3E0);
    static inline const QColor wOrangeOperatorKeyText = QColor::fromRgba(0xFFEF6C00);
    static inline const QColor bOrangeOperatorKey = QColor::fromRgba(0xFF371F00);
    static inline const QColor bOrangeOperatorKeyText = QColor::fromRgba(0xFFFFA726);
    static inline const QColor wRedPlusKey = QColor::fromRgba(0xFFFFCDD2);
    static inline const QColor wRedPlusKeyText = QColor::fromRgba(0xFFD32F2F);
    static inline const QColor bRedPlusKey = QColor::fromRgba(0xFF2E0B0B);
    static inline const QColor bRedPlusKeyText = QColor::fromRgba(0xFFE57373);
    static inline const QColor wRedOperatorKey = QColor::fromRgba(0xFFFFEBEE);
    static inline const QColor wRedOperatorKeyText = QColor::fromRgba(0xFFF44336);
    static inline const QColor bRedOperatorKey = QColor::fromRgba(0xFF320D0C);
    static inline const QColor bRedOperatorKeyText = lightRed;
    static inline const QColor wBrandPlusKey = QColor::fromRgba(0xFFB3E0D0);
    static inline const QColor wBrandPlusKeyText = QColor::fromRgba(0xFF017950);
    static inline const QColor bBrandPlusKey = QColor::fromRgba(0xFF001E14);
    static inline const QColor bBrandPlusKeyText = QColor::fromRgba(0xFF4DB692);
    static inline const QColor wBrandOperatorKey = QColor::fromRgba(0xFFE6F5F0);
    static inline const QColor wBrandOperatorKeyText = appBrandColor;
    static inline const QColor bBrandOperatorKey = QColor::fromRgba(0xFF002116);
    static inline const QColor bBrandOperatorKeyText = QColor::fromRgba(0xFF27A77B);
    static inline const QColor wClearKey = paleGrey;
    static inline const QColor bClearKey = QColor::fromRgba(0xFF2A2A2A);
    static inline const QColor bClearKeyText = grey;
    static inline const QColor wDigitKey = QColor(Qt::white);
    static inline const QColor bDigitKey = QColor::fromRgba(0xFF1E1E1E);
    static inline const QColor bDigitKeyText = faintGrey;
};
