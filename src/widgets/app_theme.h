#pragma once

#include "widgets/theme_shades.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

// The light and dark looks: a palette plus one short style sheet, applied to the whole
// application and switchable while pages are shown.
//
// Widgets opt into the shared looks with dynamic properties:
//   QPushButton  role = "filled" (brand green, the default look), "outlined", "text"
//   QFrame       role = "card", "appBar", "tile", "dialogCard"
//   QLabel       role = "title", "muted", "error"
// and choose the looks of the kit and the screens (`look`, `tone`, `ink`, ...) through StyleLook.
// The sheet names no tone: LookStyle draws the colours of the table a look takes by its `tone`.
struct Theme
{
    bool dark = false;
    QPalette palette;
    QString styleSheet;
};

struct LightThemes
{
    static Theme lightTheme();
};

struct DarkThemes
{
    static Theme darkTheme();
};

enum class TextStyle
{
    DisplayLarge,
    DisplayMedium,
    DisplaySmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall
};

class AppTheme
{
public:
    // The families of every text: a Latin face first, then a Bengali one so that Bengali text
    // is shaped with a matching face rather than whatever fallback the system picks.
    static QStringList fontFamilies();
    // The font of a named text style (size in pixels and weight).
    static QFont font(TextStyle style);

    static void apply(QApplication &app, const Theme &theme);
    static void apply(QApplication &app, bool dark)
    {
        apply(app, dark ? DarkThemes::darkTheme() : LightThemes::lightTheme());
    }
};
