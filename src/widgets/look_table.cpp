/*
 * Holds the table of looks that the style paints, and the lookups over it. stateOf reads a
 * widget's state as bits. A caller passes a list of keys, each a name with such bits and a tone.
 * lookUp returns the colours and corners of the first row of a part that a key matches, lookUpRoom
 * returns a combo or tick box's border and padding the same way, and lookUpBox merges a push
 * button's layout from every box row that holds. Colours are resolved by colourOf against
 * ThemeShades::current() when a lookup runs, so one row gives the light or the dark theme's colour
 * by which theme is current then.
 */
#include "core/app_colors.h"
#include "widgets/look_parts.h"
#include "widgets/theme_shades.h"

#include <QAbstractButton>
#include <QFont>
#include <QLineEdit>
#include <QMargins>
#include <QWidget>
#include <array>
#include <optional>

namespace LookParts {

namespace {

// A colour of the table, found as the widget is painted: where it comes from, how opaque it is in
// the light and in the dark theme (below zero: as it is), and how much darker it is (below zero:
// lighter), in each theme.
struct Shade
{
    // Where colourOf takes the base colour. Brand, Grey, Red and Quiet take fixed AppColors
    // colours, Theme reads the member that `theme` names from the current ThemeShades, and Fixed
    // reads the colour that `fixed` points to.
    enum Source : std::uint8_t
    {
        // The default of every Shade in a row, so a row that names no fill, border or text yields
        // an invalid QColor for each of them in its dress.
        None,
        // The only source that toned() looks for; lookUp passes over a row using it when the key
        // carries no valid tone.
        Tone,
        Brand,
        Grey,
        Red,
        Quiet,
        // Resolved through the `theme` member pointer, so a theme switch changes the colour
        // without touching the table.
        Theme,
        // Resolved through the `fixed` pointer: the same colour in both themes, with only its
        // alpha and shading chosen per theme.
        Fixed
    };
    Source source = None;
    // Read only when source is Theme; the member is taken from whichever ThemeShades is current
    // when colourOf runs.
    QColor ThemeShades::*theme = nullptr;
    // In 0 to 255, as QColor::setAlpha takes it; -1 keeps the source colour's own alpha. from()
    // and theme() copy alpha into darkAlpha when no dark alpha is given, so tone(36) is 36 in both
    // themes, while grey(30, 50) is 30 in the light theme and 50 in the dark one.
    int alpha = -1;
    int darkAlpha = -1;
    // A percentage for QColor::darker when positive and, negated, for QColor::lighter when
    // negative; 0 leaves the colour alone. darker(115) divides the colour's value by 1.15, and
    // lighter(110) stores -110, which colourOf turns back into lighter(110).
    int shade = 0;
    int darkShade = 0;
    // Read only when source is Fixed. Only the address is kept, so the colour it points to must
    // live as long as the table; every use here passes an AppColors colour.
    const QColor *fixed = nullptr;

    // Returns a copy with the same factor in both themes, keeping the source and the alphas, so it
    // chains after tone(), brand() or grey() inside a constant initialiser.
    constexpr Shade darker(int factor) const
    {
        Shade s = *this;
        s.shade = s.darkShade = factor;
        return s;
    }
    // A negative factor, which colourOf reads as lighter: brand().lighter(110) is brand() with
    // shade and darkShade at -110.
    constexpr Shade lighter(int factor) const { return darker(-factor); }
    // Changes only the dark theme's factor and keeps the light one. tone().lighterInDark(130)
    // draws the tone as it is in the light theme and lightened by 130 percent in the dark one.
    constexpr Shade lighterInDark(int factor) const
    {
        Shade s = *this;
        s.darkShade = -factor;
        return s;
    }
};

// Builds the Shade of a source with no member or pointer, and no darkening. A negative darkAlpha
// means the same as alpha, so brand(55) equals brand(55, 55), and brand() keeps the colour's own
// alpha in both themes.
constexpr Shade from(Shade::Source source, int alpha, int darkAlpha)
{
    return Shade{source, nullptr, alpha, darkAlpha < 0 ? alpha : darkAlpha};
}
// The key's own tone. Any row that uses it needs the key to carry a valid tone, or lookUp passes
// the row over (see toned).
constexpr Shade tone(int alpha = -1, int darkAlpha = -1)
{
    return from(Shade::Tone, alpha, darkAlpha);
}
constexpr Shade brand(int alpha = -1, int darkAlpha = -1)
{
    return from(Shade::Brand, alpha, darkAlpha);
}
constexpr Shade grey(int alpha = -1, int darkAlpha = -1)
{
    return from(Shade::Grey, alpha, darkAlpha);
}
constexpr Shade red(int alpha = -1, int darkAlpha = -1)
{
    return from(Shade::Red, alpha, darkAlpha);
}
// Takes no alpha: always the colour as AppColors holds it.
constexpr Shade quiet()
{
    return from(Shade::Quiet, -1, -1);
}
// One alpha for both themes. The member itself is read from the current theme, so
// theme(&S::onFill, 40) is the current theme's onFill at alpha 40.
constexpr Shade theme(QColor ThemeShades::*colour, int alpha = -1)
{
    return Shade{Shade::Theme, colour, alpha, alpha};
}
// A colour of the colour table that is the same in both themes.
constexpr Shade fixed(const QColor &colour, int alpha = -1)
{
    // Designated, so theme stays null and both shade factors stay 0.
    return Shade{.source = Shade::Fixed, .alpha = alpha, .darkAlpha = alpha, .fixed = &colour};
}

// The theme's radius of the shared filled look, where a row names it.
constexpr qreal kFilled = -1;

// One look in one state: what the style paints of it. A row holds when the widget's state has all
// of `need` and none of `refuse`; the first row of a part and key that holds is the look.
struct Row
{
    // The drawing part the row serves. lookUp compares it before anything else, so one key, such
    // as returnLine, pill or recentEmpty, can hold separate rows for a Frame, a ToneBox, an Ink or
    // a ThemeInk.
    Part part;
    // Compared whole with a key's name by QLatin1String equality. Slashes, colons and a leading #
    // are part of the text, so outlined/whenButton matches only a key named exactly that, never
    // one named outlined.
    const char *key;
    // Bits that must all be set in the key's state. Rows needing more bits come before the plainer
    // rows of the same key, since lookUp stops at the first that holds: a filledButton that is
    // both Off and hovered takes the Off row's grey(200), not the Hover row.
    unsigned need = 0;
    // Bits none of which may be set. The plain box row refuses Typing and Error, so a box with an
    // error but no focus matches no box row, and lookUp goes on to the key after it.
    unsigned refuse = 0;
    Shade fill = {};
    Shade border = {};
    Shade text = {};
    // Corner radius in pixels. kFilled instead takes the current theme's filledRadius through
    // radiusOf, so the shared filled look follows the theme.
    qreal radius = 0;
    // Copied into the dress as it stands; 1 unless a row names 2, as focused fields, marks and
    // chosen cells do.
    qreal borderWidth = 1;
    // A text's colour while disabled (a field's or a list's ink).
    Shade offText = {};
    // The sides whose corners take radius; otherRadius goes to the dress for the rest. The default
    // names both left and right, which between them hold every corner. ledgerFilter's first end
    // names only the left edge with 18, and kFilled for the others.
    Qt::Edges roundedSide = Qt::LeftEdge | Qt::RightEdge;
    // Resolved through radiusOf like radius, so kFilled here also becomes the current theme's
    // filledRadius; 0 when a row names none.
    qreal otherRadius = 0;
    // dressOf turns true into Qt::DotLine and false into Qt::SolidLine. Only addItem's rows
    // without Typing set it, so the border turns solid while the button has focus.
    bool dotted = false;
    // A colour for a line along the bottom, resolved like the fill and checked by toned(); invalid
    // when a row names none. appBar and pickerBar are the rows that set it.
    Shade bottomLine = {};
    // A colour for a band down the left side, resolved like the fill; only walletTile sets it, in
    // the brand.
    Shade leftBand = {};
};

using S = ThemeShades;
// Shades that many rows share. Being namespace-scope constants defined earlier in this file, they
// are initialised before the table that copies them.
const Shade onFill = theme(&S::onFill);
const Shade text = theme(&S::text);
const Shade card = theme(&S::card);

// clang-format off
const Row kRows[] = {
    // Buttons in a tone: a day or time picker's answers, a text button in an ink, then the looks.
    {.part = Part::ToneButton, .key = "#pickerOk", .need = Hover, .fill = tone().darker(115), .text = onFill, .radius = 10},
    {.part = Part::ToneButton, .key = "#pickerOk", .fill = tone(), .text = onFill, .radius = 10},
    {.part = Part::ToneButton, .key = "#pickerCancel", .need = Hover, .fill = tone(36), .text = tone(), .radius = 10},
    {.part = Part::ToneButton, .key = "#pickerCancel", .text = tone(), .radius = 10},
    {.part = Part::ToneButton, .key = "ink", .need = Hover, .fill = brand(0x1f, 0x33), .text = tone(), .radius = 10},
    {.part = Part::ToneButton, .key = "ink", .text = tone(), .radius = 10},
    {.part = Part::ToneButton, .key = "filledPill", .fill = tone(), .text = onFill, .radius = 22},
    {.part = Part::ToneButton, .key = "solidButton", .fill = tone(), .text = onFill, .radius = 12},
    {.part = Part::ToneButton, .key = "filledButton", .need = Off, .fill = grey(200), .text = onFill, .radius = 10},
    {.part = Part::ToneButton, .key = "filledButton", .need = Hover, .fill = tone().darker(115), .text = onFill, .radius = 10},
    {.part = Part::ToneButton, .key = "filledButton", .fill = tone(), .text = onFill, .radius = 10},
    {.part = Part::ToneButton, .key = "formButton", .need = Off, .fill = grey(), .text = onFill, .radius = 10},
    {.part = Part::ToneButton, .key = "formButton", .need = Hover, .fill = tone().darker(115), .text = onFill, .radius = 10},
    {.part = Part::ToneButton, .key = "formButton", .fill = tone(), .text = onFill, .radius = 10},
    {.part = Part::ToneButton, .key = "process", .need = Off, .fill = grey(), .text = onFill, .radius = 8},
    {.part = Part::ToneButton, .key = "process", .fill = tone(), .text = onFill, .radius = 8},
    {.part = Part::ToneButton, .key = "chip", .need = Chosen, .fill = tone(), .border = tone(), .text = onFill, .radius = 12},
    {.part = Part::ToneButton, .key = "walletChip", .need = Chosen, .fill = tone(), .border = tone(), .text = onFill, .radius = 16},
    {.part = Part::ToneButton, .key = "roundChip", .need = Chosen, .fill = tone(), .text = onFill, .radius = 17},
    {.part = Part::ToneButton, .key = "kindButton", .need = Chosen, .fill = tone(), .text = onFill, .radius = 9},
    // The halves of a type track: the other one in its tone, faded into the light track.
    {.part = Part::ToneButton, .key = "in:typeTrack", .need = Chosen, .fill = tone(), .text = onFill, .radius = 10},
    {.part = Part::ToneButton, .key = "in:typeTrack", .text = tone(), .radius = 10},
    {.part = Part::ToneButton, .key = "textButton", .need = Hover, .fill = tone(36), .text = tone(), .radius = 8},
    {.part = Part::ToneButton, .key = "textButton", .text = tone(), .radius = 8},
    {.part = Part::ToneButton, .key = "typeChoice", .border = tone(160), .text = tone(), .radius = 10},
    // A dashed border 1 px wide, as the sheet drew it: dots; solid while it has the keyboard.
    {.part = Part::ToneButton, .key = "addItem", .need = Typing | Hover, .fill = tone(20), .border = tone(), .text = tone(), .radius = 10},
    {.part = Part::ToneButton, .key = "addItem", .need = Typing, .border = tone(), .text = tone(), .radius = 10},
    {.part = Part::ToneButton, .key = "addItem", .need = Hover, .fill = tone(20), .border = tone(), .text = tone(), .radius = 10, .dotted = true},
    {.part = Part::ToneButton, .key = "addItem", .border = tone(), .text = tone(), .radius = 10, .dotted = true},
    {.part = Part::ToneButton, .key = "quickAction", .need = Hover, .fill = tone(50, 70), .text = tone().lighterInDark(130), .radius = 10},
    {.part = Part::ToneButton, .key = "quickAction", .fill = tone(30, 50), .text = tone().lighterInDark(130), .radius = 10},
    {.part = Part::ToneButton, .key = "partyCard", .fill = tone(24), .border = tone(150), .text = tone(), .radius = 12},
    {.part = Part::ToneButton, .key = "productPick", .refuse = Picked, .fill = card, .border = tone(120), .text = grey(), .radius = 10},
    {.part = Part::ToneButton, .key = "productPick", .need = Trouble, .fill = card, .border = tone(120), .text = red(), .radius = 10},
    {.part = Part::ToneButton, .key = "productPick", .fill = card, .border = tone(120), .text = text, .radius = 10},
    {.part = Part::ToneButton, .key = "filledAction", .need = Off, .fill = tone(150), .text = onFill, .radius = 20},
    {.part = Part::ToneButton, .key = "filledAction", .fill = tone(), .text = onFill, .radius = 20},
    {.part = Part::ToneButton, .key = "returnTab", .need = Chosen, .text = tone()},
    {.part = Part::ToneButton, .key = "in:tabStrip", .need = Selected, .text = tone()},

    // Buttons in the theme's colours, where no tone gives one: the shared outlined and text
    // buttons under the look that lays them out, the shared filled look, then the looks.
    {.part = Part::Button, .key = "outlined/whenButton", .need = Hover, .fill = theme(&S::brandTint), .border = theme(&S::strongBorder), .text = theme(&S::outlinedText), .radius = 10},
    {.part = Part::Button, .key = "outlined/whenButton", .border = theme(&S::strongBorder), .text = theme(&S::outlinedText), .radius = 10},
    {.part = Part::Button, .key = "outlined/outlinedPill", .need = Hover, .fill = theme(&S::brandTint), .border = grey(), .text = theme(&S::outlinedText), .radius = 22},
    {.part = Part::Button, .key = "outlined/outlinedPill", .border = grey(), .text = theme(&S::outlinedText), .radius = 22},
    {.part = Part::Button, .key = "outlined", .need = Hover, .fill = theme(&S::brandTint), .border = theme(&S::strongBorder), .text = theme(&S::outlinedText), .radius = 22},
    {.part = Part::Button, .key = "outlined", .border = theme(&S::strongBorder), .text = theme(&S::outlinedText), .radius = 22},
    {.part = Part::Button, .key = "text", .need = Hover, .fill = theme(&S::brandTint), .text = brand(), .radius = 10},
    {.part = Part::Button, .key = "text", .text = brand(), .radius = 10},
    {.part = Part::Button, .key = "filled", .need = Off, .fill = theme(&S::disabled), .text = theme(&S::disabledText), .radius = kFilled},
    {.part = Part::Button, .key = "filled", .need = Pressed, .fill = brand().darker(120), .text = onFill, .radius = kFilled},
    {.part = Part::Button, .key = "filled", .need = Hover, .fill = brand().lighter(110), .text = onFill, .radius = kFilled},
    {.part = Part::Button, .key = "filled", .fill = brand(), .text = onFill, .radius = kFilled},
    {.part = Part::Button, .key = "chip", .need = Tinted | Hover, .fill = brand(55), .text = theme(&S::chipText), .radius = 12},
    {.part = Part::Button, .key = "chip", .need = Tinted, .fill = brand(28), .text = theme(&S::chipText), .radius = 12},
    {.part = Part::Button, .key = "chip", .need = Hover, .fill = grey(40), .border = grey(160), .text = theme(&S::chipText), .radius = 12},
    {.part = Part::Button, .key = "chip", .border = grey(160), .text = theme(&S::chipText), .radius = 12},
    {.part = Part::Button, .key = "roundTint", .need = Hover, .fill = brand(60), .text = text, .radius = 18},
    {.part = Part::Button, .key = "roundTint", .fill = brand(30), .text = text, .radius = 18},
    {.part = Part::Button, .key = "outlinedButton", .need = Hover, .fill = grey(40), .border = grey(), .text = text, .radius = 10},
    {.part = Part::Button, .key = "outlinedButton", .border = grey(), .text = text, .radius = 10},
    {.part = Part::Button, .key = "monthCell", .need = Chosen, .fill = brand(40), .border = brand(), .text = brand(), .radius = 10, .borderWidth = 2},
    {.part = Part::Button, .key = "monthCell", .need = Hover, .refuse = Chosen, .fill = grey(70), .text = text, .radius = 10},
    {.part = Part::Button, .key = "monthCell", .refuse = Chosen, .fill = grey(30, 50), .text = text, .radius = 10},
    {.part = Part::Button, .key = "walletChip", .border = grey(160), .text = text, .radius = 16},
    {.part = Part::Button, .key = "roundChip", .need = Chosen, .text = text, .radius = 17},
    {.part = Part::Button, .key = "roundChip", .border = grey(), .text = text, .radius = 17},
    {.part = Part::Button, .key = "dateField", .fill = card, .border = grey(140), .text = text, .radius = 10},
    {.part = Part::Button, .key = "returnDate", .fill = card, .border = grey(120), .text = text, .radius = 8},
    {.part = Part::Button, .key = "segment", .need = Chosen, .text = onFill},
    {.part = Part::Button, .key = "segment", .text = text},
    // The ends of a strip of filters rounded wide on their outer side; every other corner as the
    // shared filled look rounds it.
    {.part = Part::Button, .key = "ledgerFilter", .need = Chosen | FirstEnd, .fill = brand(), .text = onFill, .radius = 18, .roundedSide = Qt::LeftEdge, .otherRadius = kFilled},
    {.part = Part::Button, .key = "ledgerFilter", .need = Chosen | LastEnd, .fill = brand(), .text = onFill, .radius = 18, .roundedSide = Qt::RightEdge, .otherRadius = kFilled},
    {.part = Part::Button, .key = "ledgerFilter", .need = Chosen, .fill = brand(), .text = onFill, .radius = kFilled},
    {.part = Part::Button, .key = "ledgerFilter", .need = FirstEnd, .fill = theme(&S::quietFill), .text = theme(&S::filterText), .radius = 18, .roundedSide = Qt::LeftEdge, .otherRadius = kFilled},
    {.part = Part::Button, .key = "ledgerFilter", .need = LastEnd, .fill = theme(&S::quietFill), .text = theme(&S::filterText), .radius = 18, .roundedSide = Qt::RightEdge, .otherRadius = kFilled},
    {.part = Part::Button, .key = "ledgerFilter", .fill = theme(&S::quietFill), .text = theme(&S::filterText), .radius = kFilled},
    {.part = Part::Button, .key = "walletFilter", .need = Chosen, .fill = brand(), .text = onFill, .radius = 13},
    {.part = Part::Button, .key = "walletFilter", .fill = brand(40), .text = text, .radius = 13},
    {.part = Part::Button, .key = "bookSegment", .need = Chosen, .fill = brand(), .text = onFill, .radius = 9},
    {.part = Part::Button, .key = "bookSegment", .fill = theme(&S::quietFill), .text = text, .radius = 9},
    {.part = Part::Button, .key = "squareButton", .need = Hover, .fill = brand(40), .border = grey(140), .radius = 10},
    {.part = Part::Button, .key = "squareButton", .fill = card, .border = grey(140), .radius = 10},
    {.part = Part::Button, .key = "kindButton", .need = Hover, .fill = grey(40), .text = text, .radius = 9},
    {.part = Part::Button, .key = "kindButton", .text = text, .radius = 9},
    {.part = Part::Button, .key = "modeButton", .need = Current, .fill = brand(30), .border = brand(), .text = brand(), .radius = 8},
    {.part = Part::Button, .key = "modeButton", .border = grey(), .text = text, .radius = 8},
    {.part = Part::Button, .key = "fab", .need = Hover, .fill = brand().darker(115), .text = onFill, .radius = 24},
    {.part = Part::Button, .key = "fab", .fill = brand(), .text = onFill, .radius = 24},
    {.part = Part::Button, .key = "invoiceSave", .need = Off, .fill = grey(), .text = onFill, .radius = 18},
    {.part = Part::Button, .key = "invoiceSave", .need = Hover, .fill = brand().darker(115), .text = onFill, .radius = 18},
    {.part = Part::Button, .key = "invoiceSave", .fill = brand(), .text = onFill, .radius = 18},
    {.part = Part::Button, .key = "dangerOutline", .need = Off, .border = grey(), .text = grey(), .radius = 10},
    {.part = Part::Button, .key = "dangerOutline", .need = Hover, .fill = red(20), .border = red(), .text = red(), .radius = 10},
    {.part = Part::Button, .key = "dangerOutline", .need = Pressed, .fill = red(20), .border = red(), .text = red(), .radius = 10},
    {.part = Part::Button, .key = "dangerOutline", .border = red(), .text = red(), .radius = 10},
    {.part = Part::Button, .key = "clearChips", .fill = red(), .text = onFill, .radius = 11},
    {.part = Part::Button, .key = "linkButton", .text = brand()},
    {.part = Part::Button, .key = "viewAll", .text = brand()},
    {.part = Part::Button, .key = "returnTab", .text = grey()},
    {.part = Part::Button, .key = "in:tabStrip", .text = quiet()},

    // The theme's fills and frames under what a widget draws itself: a tool button under the
    // mouse, lines and notes (framed in the brand while typed in, in red while refused), boxes
    // until typed in (the sheet frames them then) and surfaces.
    {.part = Part::Surface, .key = "tool", .need = Hover, .fill = theme(&S::brandTint), .radius = 18},
    {.part = Part::Surface, .key = "field", .need = Typing | Error, .border = red(), .radius = 10, .borderWidth = 2},
    {.part = Part::Surface, .key = "field", .need = Error, .border = red(), .radius = 10},
    {.part = Part::Surface, .key = "field", .need = Typing, .border = brand(), .radius = 10, .borderWidth = 2},
    {.part = Part::Surface, .key = "field", .border = theme(&S::strongBorder), .radius = 10},
    {.part = Part::Surface, .key = "box", .need = Typing, .border = brand(), .radius = 10, .borderWidth = 2},
    {.part = Part::Surface, .key = "box", .refuse = Typing | Error, .border = theme(&S::strongBorder), .radius = 10},
    // A calendar's year while typed in: white in both themes.
    {.part = Part::Surface, .key = "box:calendar", .fill = onFill, .radius = 6},
    // The ticks of the question before the whole book is deleted, washed red once ticked.
    {.part = Part::Surface, .key = "tick:dangerTick", .need = Checked, .fill = red(30), .border = red(90), .radius = 10},
    {.part = Part::Surface, .key = "tick:dangerTick", .fill = grey(30), .border = grey(90), .radius = 10},
    // A picker's calendar's month, year and arrows: white on the picker's tone, washed white under
    // the mouse.
    {.part = Part::Surface, .key = "calendarTool", .need = Hover, .fill = theme(&S::onFill, 40), .text = onFill, .radius = 8},
    {.part = Part::Surface, .key = "calendarTool", .text = onFill, .radius = 8},
    // A form's line while disabled is washed grey.
    {.part = Part::Surface, .key = "field:formField", .need = Off | LineEdit | Typing, .fill = grey(40), .radius = 10},
    {.part = Part::Surface, .key = "field:formField", .need = Off | LineEdit, .fill = grey(40), .border = theme(&S::fieldBorder), .radius = 10},
    {.part = Part::Surface, .key = "field:formField", .need = Typing, .fill = card, .radius = 10},
    {.part = Part::Surface, .key = "field:formField", .fill = card, .border = theme(&S::fieldBorder), .radius = 10},
    {.part = Part::Surface, .key = "field:listSearch", .need = Typing, .fill = card, .border = brand(), .radius = 12, .borderWidth = 2},
    {.part = Part::Surface, .key = "field:listSearch", .fill = card, .border = grey(70, 90), .radius = 12},
    {.part = Part::Surface, .key = "field:bookField", .need = SearchShape | Typing, .fill = card, .border = brand(), .radius = 19, .borderWidth = 2},
    {.part = Part::Surface, .key = "field:bookField", .need = SearchShape, .fill = card, .border = theme(&S::fieldBorder), .radius = 19},
    {.part = Part::Surface, .key = "field:bookField", .need = PillShape | Typing, .fill = card, .border = brand(), .radius = 16, .borderWidth = 2},
    {.part = Part::Surface, .key = "field:bookField", .need = PillShape, .fill = card, .border = theme(&S::fieldBorder), .radius = 16},
    {.part = Part::Surface, .key = "field:bookField", .need = Typing, .fill = card, .border = brand(), .radius = 10, .borderWidth = 2},
    {.part = Part::Surface, .key = "field:bookField", .fill = card, .border = theme(&S::fieldBorder), .radius = 10},
    {.part = Part::Surface, .key = "field:searchField", .need = Typing, .fill = card, .border = brand(), .radius = 10},
    {.part = Part::Surface, .key = "field:searchField", .fill = card, .border = grey(140), .radius = 10},
    {.part = Part::Surface, .key = "field:stripSearch", .need = Typing, .radius = 17},
    {.part = Part::Surface, .key = "field:stripSearch", .need = Error, .border = red(), .radius = 17},
    {.part = Part::Surface, .key = "field:stripSearch", .border = theme(&S::strongBorder), .radius = 17},

    // Frames: by their role, then by their look (a label's fill under its text).
    {.part = Part::Frame, .key = "role:appBar", .fill = theme(&S::appBar), .bottomLine = theme(&S::border)},
    {.part = Part::Frame, .key = "role:card/backupCard", .fill = card, .radius = 14},
    {.part = Part::Frame, .key = "role:card/dangerTile"},
    {.part = Part::Frame, .key = "role:card", .fill = theme(&S::surface), .radius = 12},
    {.part = Part::Frame, .key = "role:tile", .fill = theme(&S::tile), .radius = 10},
    {.part = Part::Frame, .key = "role:dialogCard", .fill = theme(&S::surface), .radius = 24},
    {.part = Part::Frame, .key = "summaryCard", .fill = card, .border = grey(90), .radius = 12},
    {.part = Part::Frame, .key = "statCard", .fill = card, .border = grey(80, 90), .radius = 10},
    {.part = Part::Frame, .key = "summaryPanel", .fill = card, .border = brand(), .radius = 12},
    {.part = Part::Frame, .key = "returnLine", .need = Chosen},
    {.part = Part::Frame, .key = "returnLine", .need = Done, .fill = grey(36, 50), .radius = 10},
    {.part = Part::Frame, .key = "returnLine", .fill = card, .border = grey(90), .radius = 10},
    {.part = Part::Frame, .key = "lowStockRow", .fill = red(16, 36), .border = red(60, 90), .radius = 10},
    {.part = Part::Frame, .key = "pickerBar", .fill = card, .bottomLine = grey(60)},
    {.part = Part::Frame, .key = "outlinedSummary", .fill = card, .border = grey(50, 60), .radius = 14},
    {.part = Part::Frame, .key = "plainSummary", .fill = card, .radius = 16},
    {.part = Part::Frame, .key = "infoCard", .fill = card, .border = grey(60), .radius = 14},
    {.part = Part::Frame, .key = "filterPanel", .fill = brand(18, 30), .radius = 12},
    {.part = Part::Frame, .key = "walletTile", .fill = card, .radius = 10, .leftBand = brand()},
    {.part = Part::Frame, .key = "formCard", .fill = card, .radius = 14},
    {.part = Part::Frame, .key = "fieldFrame", .fill = card, .border = theme(&S::fieldBorder), .radius = 10},
    {.part = Part::Frame, .key = "previewCard", .fill = theme(&S::quietFill), .radius = 14},
    {.part = Part::Frame, .key = "fileNotice", .need = Unreadable, .fill = theme(&S::unreadableFill)},
    {.part = Part::Frame, .key = "fileNotice", .need = ReadOnly, .fill = theme(&S::readOnlyFill)},
    {.part = Part::Frame, .key = "periodSwitch", .fill = brand(28, 50), .radius = 10},
    {.part = Part::Frame, .key = "switchHighlight", .fill = brand(), .radius = 10},
    {.part = Part::Frame, .key = "typeTrack", .fill = theme(&S::quietFill), .radius = 12},
    {.part = Part::Frame, .key = "dateRow", .fill = brand(22), .radius = 10},
    {.part = Part::Frame, .key = "walletBand", .fill = brand(22), .radius = 10},
    {.part = Part::Frame, .key = "dialogBody", .fill = theme(&S::background)},
    {.part = Part::Frame, .key = "bottomBar", .fill = card},
    {.part = Part::Frame, .key = "countBadge", .fill = brand(36), .radius = 14},
    {.part = Part::Frame, .key = "tabLine", .fill = brand(), .radius = 1},
    {.part = Part::Frame, .key = "infoBox", .fill = fixed(AppColors::blue, 28), .radius = 8},
    {.part = Part::Frame, .key = "infoNote", .fill = fixed(AppColors::infoBlue, 30), .radius = 10},
    {.part = Part::Frame, .key = "warningTag", .fill = fixed(AppColors::lightOrange, 40), .radius = 14},
    {.part = Part::Frame, .key = "headerCircle", .fill = theme(&S::onFill, 56), .radius = 32},
    {.part = Part::Frame, .key = "restoreMark", .fill = brand(40), .radius = 55},
    {.part = Part::Frame, .key = "updateBadge", .fill = brand(36), .radius = 12},
    {.part = Part::Frame, .key = "lowStockBadge", .fill = red(), .radius = 5},
    {.part = Part::Frame, .key = "stockTag", .fill = fixed(AppColors::blue), .radius = 6},
    {.part = Part::Frame, .key = "lowStockTag", .fill = red(), .radius = 8},
    {.part = Part::Frame, .key = "returnableBadge", .fill = fixed(AppColors::green, 40), .radius = 8},
    {.part = Part::Frame, .key = "recentEmpty", .fill = grey(40), .radius = 10},

    // Progress bars: the track, and the part done (a busy bar's half of it) in the brand; the PDF's
    // and the update's bars in their looks.
    {.part = Part::Track, .key = "thickProgress", .fill = brand(40), .radius = 4},
    {.part = Part::Track, .key = "thinProgress", .fill = brand(40), .radius = 3},
    {.part = Part::Track, .key = "progress", .fill = theme(&S::tile), .radius = 3},
    {.part = Part::Chunk, .key = "thickProgress", .fill = brand(), .radius = 4},
    {.part = Part::Chunk, .key = "progress", .fill = brand(), .radius = 3},

    // Boxes, badges and markers in a tone (a picker's parts in the picker's): their fill and border
    // under what the widget draws itself.
    {.part = Part::ToneBox, .key = "#pickerValue", .need = Typing, .fill = tone(36), .border = tone(), .radius = 12, .borderWidth = 2},
    {.part = Part::ToneBox, .key = "#pickerValue", .fill = tone(36), .radius = 12, .borderWidth = 2},
    {.part = Part::ToneBox, .key = "#pickerPeriod", .need = Typing, .fill = tone(36), .border = tone(), .radius = 12, .borderWidth = 2},
    {.part = Part::ToneBox, .key = "#pickerPeriod", .fill = tone(36), .radius = 12, .borderWidth = 2},
    {.part = Part::ToneBox, .key = "#pickerArrow", .need = Hover, .fill = tone(36), .radius = 10},
    {.part = Part::ToneBox, .key = "#qt_calendar_navigationbar", .fill = tone(), .radius = 10, .roundedSide = Qt::TopEdge},
    // Washed in its tone under the mouse, or in the brand without one.
    {.part = Part::ToneBox, .key = "icon", .need = Hover | Corner18, .fill = tone(40), .radius = 18},
    {.part = Part::ToneBox, .key = "icon", .need = Hover, .fill = tone(40), .radius = 20},
    {.part = Part::ToneBox, .key = "icon", .need = Hover | Corner18, .fill = brand(40), .radius = 18},
    {.part = Part::ToneBox, .key = "icon", .need = Hover, .fill = brand(40), .radius = 20},
    // A pill without a tone sits on a header band: white on a white wash.
    {.part = Part::ToneBox, .key = "pill", .fill = tone(36), .radius = 11},
    {.part = Part::ToneBox, .key = "pill", .fill = theme(&S::onFill, 56), .radius = 11},
    {.part = Part::ToneBox, .key = "tintedBox", .fill = tone(28), .border = tone(84), .radius = 12},
    {.part = Part::ToneBox, .key = "softBox", .fill = tone(36), .radius = 8},
    {.part = Part::ToneBox, .key = "dueBox", .fill = tone(30), .radius = 10},
    {.part = Part::ToneBox, .key = "itemRow", .need = Trouble, .fill = tone(26), .border = tone(200), .radius = 12},
    {.part = Part::ToneBox, .key = "itemRow", .fill = tone(14), .border = tone(70), .radius = 12},
    {.part = Part::ToneBox, .key = "returnHeader", .fill = tone(30, 50), .radius = 12},
    {.part = Part::ToneBox, .key = "returnSummary", .fill = card, .border = tone(90), .radius = 12},
    // The sheet's 1.5 px border, which it drew 2 px wide.
    {.part = Part::ToneBox, .key = "returnLine", .need = Chosen, .fill = tone(22, 40), .border = tone(), .radius = 10, .borderWidth = 2},
    {.part = Part::ToneBox, .key = "iconTile", .fill = tone(40), .radius = 10},
    {.part = Part::ToneBox, .key = "tabIndicator", .fill = tone(), .radius = 1},
    {.part = Part::ToneBox, .key = "roundBadge", .need = StrongWash | LargeBadge, .fill = tone(40), .radius = 36},
    {.part = Part::ToneBox, .key = "roundBadge", .need = StrongWash, .fill = tone(40), .radius = 32},
    {.part = Part::ToneBox, .key = "roundBadge", .need = LargeBadge, .fill = tone(36), .radius = 36},
    {.part = Part::ToneBox, .key = "roundBadge", .fill = tone(36), .radius = 32},
    {.part = Part::ToneBox, .key = "sample", .fill = tone(30), .radius = 8, .roundedSide = Qt::RightEdge},
    {.part = Part::ToneBox, .key = "sampleTag", .fill = tone(30), .radius = 8, .roundedSide = Qt::LeftEdge},
    {.part = Part::ToneBox, .key = "dangerTile", .fill = tone(28), .radius = 12},
    {.part = Part::ToneBox, .key = "headerBand", .fill = tone(), .radius = 16},
    {.part = Part::ToneBox, .key = "noteCard", .fill = tone(30), .border = tone(120), .radius = 14},
    {.part = Part::ToneBox, .key = "balanceCard", .fill = tone(30), .border = tone(70), .radius = 12},
    {.part = Part::ToneBox, .key = "kindSwitch", .border = tone(150), .radius = 12},
    {.part = Part::ToneBox, .key = "totalCard", .fill = card, .border = tone(90), .radius = 14},
    {.part = Part::ToneBox, .key = "versionChip", .fill = tone(26), .border = tone(80), .radius = 12},

    // A field's frame in its tone while typed in, 2 px wide over the sheet's frame of its look
    // (1.5 px on a form's field and a list's search), on its corners.
    {.part = Part::FocusFrame, .key = "field:stripSearch", .border = tone(), .radius = 17, .borderWidth = 2},
    {.part = Part::FocusFrame, .key = "field:listSearch", .border = tone(), .radius = 12, .borderWidth = 2},
    {.part = Part::FocusFrame, .key = "field", .border = tone(), .radius = 10, .borderWidth = 2},

    // The mark of a tick box, filled once ticked (its tick drawn over it), and of a radio button
    // once chosen (the platform's until then).
    {.part = Part::Mark, .key = "tick:dangerTick", .need = Checked, .fill = red(), .border = red(), .radius = 4, .borderWidth = 2},
    {.part = Part::Mark, .key = "tick:dangerTick", .border = grey(), .radius = 4, .borderWidth = 2},
    {.part = Part::Mark, .key = "tick", .need = Checked, .fill = brand(), .border = brand(), .radius = 4, .borderWidth = 2},
    {.part = Part::Mark, .key = "tick", .border = theme(&S::strongBorder), .radius = 4, .borderWidth = 2},
    {.part = Part::Mark, .key = "radio", .need = Checked, .fill = brand(), .border = brand()},

    // Text colours: a label's ink, or its look's in a tone.
    {.part = Part::Ink, .key = "ink/muted", .text = theme(&S::muted)},
    {.part = Part::Ink, .key = "ink/darkGrey", .text = grey().darker(110)},
    {.part = Part::Ink, .key = "ink", .text = tone()},
    {.part = Part::Ink, .key = "#pickerChosen", .text = tone()},
    {.part = Part::Ink, .key = "#pickerValue", .text = tone()},
    {.part = Part::Ink, .key = "#pickerPeriod", .text = tone()},
    {.part = Part::Ink, .key = "sample", .text = tone()},
    {.part = Part::Ink, .key = "pill", .text = tone()},
    {.part = Part::Ink, .key = "pill", .text = onFill},
    // The theme's text colours of labels, fields, tool buttons and lists (a list's fill is its
    // base).
    {.part = Part::ThemeInk, .key = "role:muted", .text = theme(&S::label)},
    {.part = Part::ThemeInk, .key = "role:error", .text = theme(&S::errorText)},
    {.part = Part::ThemeInk, .key = "newProductNote", .text = theme(&S::muted)},
    {.part = Part::ThemeInk, .key = "invoiceLabel", .text = text},
    {.part = Part::ThemeInk, .key = "personName", .text = text},
    {.part = Part::ThemeInk, .key = "#emptyTitle", .text = text},
    {.part = Part::ThemeInk, .key = "walletTileName", .text = text},
    {.part = Part::ThemeInk, .key = "infoText", .text = text},
    {.part = Part::ThemeInk, .key = "progressTitle", .text = text},
    {.part = Part::ThemeInk, .key = "sectionHeading", .text = brand()},
    {.part = Part::ThemeInk, .key = "previewTitle", .text = brand()},
    {.part = Part::ThemeInk, .key = "progressPercent", .text = brand()},
    {.part = Part::ThemeInk, .key = "pageLabel", .text = brand()},
    {.part = Part::ThemeInk, .key = "restoreMark", .text = brand()},
    {.part = Part::ThemeInk, .key = "totalCaption", .text = grey()},
    {.part = Part::ThemeInk, .key = "previewHint", .text = grey()},
    {.part = Part::ThemeInk, .key = "loadingText", .text = grey()},
    {.part = Part::ThemeInk, .key = "progressStatus", .text = grey()},
    {.part = Part::ThemeInk, .key = "recentEmpty", .text = grey()},
    {.part = Part::ThemeInk, .key = "#emptyHint", .text = grey()},
    {.part = Part::ThemeInk, .key = "dangerTitle", .text = red()},
    {.part = Part::ThemeInk, .key = "headerTitle", .text = onFill},
    {.part = Part::ThemeInk, .key = "lowStockBadge", .text = onFill},
    {.part = Part::ThemeInk, .key = "stockTag", .text = onFill},
    {.part = Part::ThemeInk, .key = "lowStockTag", .text = onFill},
    {.part = Part::ThemeInk, .key = "returnableBadge", .text = fixed(AppColors::green)},
    // A line's colour.
    {.part = Part::ThemeInk, .key = "divider", .text = grey(90)},
    {.part = Part::ThemeInk, .key = "in:picker#pickerTitle", .text = theme(&S::pickerText)},
    {.part = Part::ThemeInk, .key = "in:picker#pickerColon", .text = theme(&S::pickerText)},
    {.part = Part::ThemeInk, .key = "in:countBadge", .text = text},
    {.part = Part::ThemeInk, .key = "in:fileNotice/fileNoticeText", .need = Unreadable, .text = theme(&S::unreadableText)},
    {.part = Part::ThemeInk, .key = "in:fileNotice/fileNoticeText", .need = ReadOnly, .text = theme(&S::readOnlyText)},
    {.part = Part::ThemeInk, .key = "box:calendar", .text = fixed(AppColors::ink)},
    {.part = Part::ThemeInk, .key = "field:formField", .need = LineEdit, .text = text, .offText = theme(&S::muted)},
    {.part = Part::ThemeInk, .key = "field", .text = text},
    {.part = Part::ThemeInk, .key = "tool", .text = theme(&S::icon)},
    {.part = Part::ThemeInk, .key = "view/clear", .text = text},
    {.part = Part::ThemeInk, .key = "view/cards", .text = text},
    {.part = Part::ThemeInk, .key = "view", .fill = theme(&S::background), .text = text, .offText = text},
    // A field's selected text: filled with the field's tone and written on it, as its form's
    // buttons are.
    {.part = Part::Selection, .key = "field", .fill = tone(), .text = onFill},
};
// clang-format on

// How a push button is laid out, in the state a row needs: each row changes only the fields it
// names of the rows of the keys after it (a look's of its role's, every one's of the shared
// button's), the rows of one key in order, a state's first.
struct BoxRow
{
    // Compared whole with a key's name, as a Row's key is. There is no part: lookUpBox reads every
    // row.
    const char *key;
    // Bits that must all be set. A state's row comes before its key's plain row, so that the
    // state's fields are taken first: chip's Chosen row gives DemiBold before the plain row is
    // reached.
    unsigned need = 0;
    // Bits none of which may be set. No box row sets any; lookUpBox checks them as lookUp does.
    unsigned refuse = 0;
    // Each field left empty lets a later row or key set it; lookUpBox keeps the first value it
    // meets for each field and ignores the rest.
    std::optional<QMargins> padding = {};
    // A border width in pixels, which lookUpBox passes on in the ButtonBox unchanged.
    std::optional<int> border = {};
    // A font size in pixels; a key that no row sizes comes out of lookUpBox as 0.
    std::optional<int> pixelSize = {};
    // A QFont weight, written with the k constants below; Normal when no row sets one.
    std::optional<int> weight = {};
    // An engaged false counts as set, so the shared button's false settles the field as firmly as
    // partyCard's true, and no later row can change it.
    std::optional<bool> leftAligned = {};
    // Set only by filledPill with WidePad (44); 0 otherwise.
    std::optional<int> minHeight = {};
    // Set true only by viewAll; the shared button's row sets it false.
    std::optional<bool> underlinedHovered = {};
};

// Padding as a sheet writes it: all sides, top and bottom then the sides, or each from the top round.
constexpr QMargins pad(int all)
{
    // pad(10) gives 10 on every side.
    return {all, all, all, all};
}
// pad(6, 16) gives 6 above and below and 16 on the left and right.
constexpr QMargins pad(int vertical, int horizontal)
{
    return {horizontal, vertical, horizontal, vertical};
}
// QMargins takes left, top, right, bottom, so the arguments are reordered: pad(0, 20, 0, 16) gives
// 16 left, 0 top, 20 right and 0 bottom.
constexpr QMargins pad(int top, int right, int bottom, int left)
{
    return {left, top, right, bottom};
}

// Short names for the QFont weights that the box rows use.
constexpr int kBold = QFont::Bold;
constexpr int kDemiBold = QFont::DemiBold;
constexpr int kMedium = QFont::Medium;
constexpr int kNormal = QFont::Normal;

// clang-format off
const BoxRow kBoxes[] = {
    // A picker's answers, then the buttons of a strip by the strip.
    {.key = "in:picker#pickerCancel", .padding = pad(6, 16), .border = 0, .pixelSize = 14, .weight = kDemiBold},
    {.key = "in:picker#pickerOk", .padding = pad(6, 22), .border = 0, .pixelSize = 14, .weight = kBold},
    {.key = "in:tabStrip", .need = Selected, .weight = kDemiBold},
    {.key = "in:tabStrip", .padding = pad(0, 8), .border = 0, .weight = kNormal},
    {.key = "in:typeTrack", .need = Chosen, .weight = kBold},
    {.key = "in:typeTrack", .border = 0, .pixelSize = 15, .weight = kNormal},
    // The answers of the books' small dialogs, whatever their look.
    {.key = "fit:dialog", .padding = pad(8, 18), .pixelSize = 14},
    // The looks.
    {.key = "fab", .padding = pad(0, 20, 0, 16), .border = 0, .pixelSize = 15, .weight = kBold},
    {.key = "icon", .padding = pad(0), .border = 0},
    {.key = "filledPill", .need = WidePad, .padding = pad(0, 14), .minHeight = 44},
    {.key = "filledPill", .border = 0},
    {.key = "chip", .need = Chosen, .weight = kDemiBold},
    {.key = "chip", .need = LargePrint, .pixelSize = 16},
    {.key = "chip", .padding = pad(3, 12), .border = 1, .pixelSize = 13},
    {.key = "filledButton", .padding = pad(6, 14), .border = 0, .pixelSize = 15, .weight = kBold},
    {.key = "roundTint", .padding = pad(0), .border = 0, .pixelSize = 18, .weight = kBold},
    {.key = "outlinedButton", .padding = pad(6, 14), .border = 1, .pixelSize = 14},
    {.key = "monthCell", .need = Chosen, .weight = kBold},
    {.key = "monthCell", .padding = pad(4), .border = 2, .pixelSize = 14, .weight = kNormal},
    {.key = "modeButton", .need = Current, .weight = kBold},
    {.key = "modeButton", .padding = pad(10), .border = 1},
    {.key = "dangerOutline", .padding = pad(10), .border = 1},
    {.key = "formButton", .padding = pad(8, 16), .border = 0, .weight = kBold},
    {.key = "textButton", .padding = pad(6, 12), .border = 0, .weight = kBold},
    {.key = "typeChoice", .padding = pad(8, 16), .border = 1, .weight = kDemiBold},
    {.key = "partyCard", .padding = pad(12, 14), .border = 1, .weight = kDemiBold, .leftAligned = true},
    {.key = "addItem", .padding = pad(9), .border = 1, .weight = kDemiBold},
    {.key = "process", .padding = pad(0, 14), .border = 0, .weight = kDemiBold},
    {.key = "quickAction", .padding = pad(0, 8), .border = 0, .weight = kDemiBold},
    {.key = "walletChip", .need = Chosen, .weight = kBold},
    {.key = "walletChip", .padding = pad(5, 12), .border = 1},
    {.key = "roundChip", .need = Chosen, .border = 0, .weight = kDemiBold},
    {.key = "roundChip", .padding = pad(0, 14), .border = 1},
    {.key = "productPick", .need = Picked, .weight = kDemiBold},
    {.key = "productPick", .padding = pad(9, 12), .border = 1, .weight = kNormal, .leftAligned = true},
    {.key = "dateField", .padding = pad(8, 10), .border = 1, .leftAligned = true},
    {.key = "returnDate", .padding = pad(0, 10), .border = 1, .weight = kNormal, .leftAligned = true},
    {.key = "segment", .need = Chosen, .weight = kBold},
    {.key = "segment", .border = 0, .weight = kNormal},
    {.key = "returnTab", .need = Chosen, .weight = kDemiBold},
    {.key = "returnTab", .border = 0, .weight = kNormal},
    {.key = "viewAll", .padding = pad(4, 8), .border = 0, .weight = kDemiBold, .underlinedHovered = true},
    {.key = "ledgerFilter", .need = Chosen, .weight = kBold},
    {.key = "ledgerFilter", .border = 0},
    {.key = "linkButton", .padding = pad(0), .border = 0, .weight = kMedium, .leftAligned = true},
    {.key = "walletFilter", .need = Chosen, .weight = kDemiBold},
    {.key = "walletFilter", .padding = pad(0, 12), .border = 0, .weight = kNormal},
    {.key = "bookSegment", .need = Chosen, .weight = kBold},
    {.key = "bookSegment", .padding = pad(4, 6), .border = 0},
    {.key = "clearChips", .padding = pad(0), .border = 0, .pixelSize = 14, .weight = kBold},
    {.key = "squareButton", .border = 1},
    {.key = "kindButton", .need = Chosen, .weight = kBold},
    {.key = "kindButton", .padding = pad(6), .border = 0, .pixelSize = 15},
    {.key = "whenButton", .padding = pad(8, 14), .pixelSize = 15, .weight = kMedium, .leftAligned = true},
    {.key = "saveText", .pixelSize = 16, .weight = kDemiBold},
    {.key = "strongLink", .weight = kDemiBold},
    {.key = "invoiceSave", .padding = pad(0, 20), .border = 0, .pixelSize = 15, .weight = kBold},
    {.key = "filledAction", .padding = pad(0, 18), .border = 0},
    {.key = "solidButton", .border = 0},
    // The shared outlined and text buttons, and the shared button under every other.
    {.key = "role:outlined", .border = 1},
    {.key = "role:text", .padding = pad(6, 12), .border = 0, .pixelSize = 14, .weight = kMedium},
    {.key = "button", .padding = pad(12, 30), .border = 0, .pixelSize = 16, .weight = kBold, .leftAligned = false, .minHeight = 0, .underlinedHovered = false},
};
// clang-format on

// How a combo box or a tick box is laid out in a state: the first row of its key that holds.
struct RoomRow
{
    // Compared whole with a key's name. lookUpRoom stops at the first row of the first key that
    // holds.
    const char *key;
    // Bits that must all be set. There is no refuse, so each key's Typing row must come before its
    // plain row, or the plain row would always win.
    unsigned need = 0;
    // Frame width in pixels, 0 when a row names none. The plain tick row leaves every field at its
    // default, so a tick box's key matches it and the search ends there.
    int border = 0;
    // The shared box trades padding for border: pad(10, 12) with 1 px becomes pad(9, 11) with 2
    // px, so border plus padding stays 11 above and 13 at the sides. The form's box keeps pad(7,
    // 9), going from 8 to 9, which moves its text one pixel further in.
    QMargins padding = {};
    // -1 unless a row names one. Only tick:dangerTick does, with 10.
    int spacing = -1;
};

// clang-format off
const RoomRow kRooms[] = {
    // A form's box: its frame 2 px wide while typed in, inside the same padding, so that its text
    // sits a pixel further in, as a form's line's does.
    {.key = "box:formField", .need = Typing, .border = 2, .padding = pad(7, 9)},
    {.key = "box:formField", .border = 1, .padding = pad(7, 9)},
    // The shared box: framed 2 px wide in the brand while typed in, its text where it was.
    {.key = "box", .need = Typing, .border = 2, .padding = pad(9, 11)},
    {.key = "box", .border = 1, .padding = pad(10, 12)},
    {.key = "tick:dangerTick", .border = 1, .padding = pad(6, 10), .spacing = 10},
    {.key = "tick"},
};
// clang-format on

QColor colourOf(const Shade &shade, const QColor &toneColour)
{
    // Reads the current theme once. Its dark flag picks darkAlpha and darkShade; otherwise alpha
    // and shade apply.
    const ThemeShades &s = ThemeShades::current();
    QColor colour;
    switch (shade.source) {
    // Returns an invalid QColor before any alpha or shading is applied, so an unnamed shade stays
    // invalid.
    case Shade::None:
        return {};
    case Shade::Tone:
        // Copies the key's tone. lookUp passes toned rows only a valid tone.
        colour = toneColour;
        break;
    case Shade::Brand:
        colour = AppColors::appBrandColor;
        break;
    case Shade::Grey:
        colour = AppColors::grey;
        break;
    case Shade::Red:
        colour = AppColors::appRed;
        break;
    case Shade::Quiet:
        colour = AppColors::quietGrey;
        break;
    case Shade::Theme:
        // Reads the member through the pointer stored by theme(), from the theme current at this
        // call.
        colour = s.*shade.theme;
        break;
    case Shade::Fixed:
        // Reads the colour at the address stored by fixed().
        colour = *shade.fixed;
        break;
    }
    // Alpha is set on the source colour before any darkening. grey(30, 50) in the dark theme is
    // AppColors::grey at alpha 50, and a negative alpha keeps the source's own.
    if (const int alpha = s.dark ? shade.darkAlpha : shade.alpha; alpha >= 0)
        colour.setAlpha(alpha);
    // tone().darker(115) divides the tone's value by 1.15 in either theme.
    // tone().lighterInDark(130) has factor 0 in the light theme, leaving the tone as it is, and
    // -130 in the dark one, which becomes QColor::lighter(130).
    if (const int factor = s.dark ? shade.darkShade : shade.shade; factor > 0)
        colour = colour.darker(factor);
    else if (factor < 0)
        colour = colour.lighter(-factor);
    return colour;
}

// True when any of the six shades a dress is built from takes the key's tone. All six are checked,
// so a row whose only tone is in its border, as typeChoice's is, still needs a valid tone.
bool toned(const Row &row)
{
    for (const Shade *shade :
         {&row.fill, &row.border, &row.text, &row.offText, &row.bottomLine, &row.leftBand})
        if (shade->source == Shade::Tone)
            return true;
    return false;
}

// Compares exactly with kFilled (-1), which no row uses as a real size; every other value, 0
// included, passes through as pixels. The theme is read at each call, so a theme switch changes
// the filled radius.
qreal radiusOf(qreal radius)
{
    return radius == kFilled ? ThemeShades::current().filledRadius : radius;
}

// Resolves every shade of the row against the key's tone and the current theme. Shades left None
// come out as invalid QColor values. A dotted row takes Qt::DotLine and any other Qt::SolidLine.
Dress dressOf(const Row &row, const QColor &toneColour)
{
    Dress dress;
    dress.fill = colourOf(row.fill, toneColour);
    dress.border = colourOf(row.border, toneColour);
    dress.text = colourOf(row.text, toneColour);
    dress.offText = colourOf(row.offText, toneColour);
    dress.radius = radiusOf(row.radius);
    dress.borderWidth = row.borderWidth;
    dress.borderStyle = row.dotted ? Qt::DotLine : Qt::SolidLine;
    dress.roundedSide = row.roundedSide;
    dress.otherRadius = radiusOf(row.otherRadius);
    dress.bottomLine = colourOf(row.bottomLine, toneColour);
    dress.leftBand = colourOf(row.leftBand, toneColour);
    return dress;
}

// The widget properties that name a state of its look (without a value: set true).
struct StateProperty
{
    // The name passed to QObject::property.
    const char *property;
    // When null, the property is read with toBool; otherwise it is compared as a string with this
    // text.
    const char *value;
    // The bit that stateOf ORs into the state when the property matches.
    State state;
};

// Several entries share a property with different texts (end: first or last; shape: search or
// pill; state: unreadable or readOnly), so each widget sets at most one bit of such a pair. Values
// are compared through toString, so a corner property holding the integer 18 matches "18".
const StateProperty kStateProperties[] = {
    {"chosen", nullptr, Chosen},
    {"tinted", nullptr, Tinted},
    {"picked", nullptr, Picked},
    {"trouble", nullptr, Trouble},
    {"done", nullptr, Done},
    {"current", nullptr, Current},
    {"selected", nullptr, Selected},
    {"error", nullptr, Error},
    {"end", "first", FirstEnd},
    {"end", "last", LastEnd},
    {"shape", "search", SearchShape},
    {"shape", "pill", PillShape},
    {"state", "unreadable", Unreadable},
    {"state", "readOnly", ReadOnly},
    {"wash", "strong", StrongWash},
    {"badge", "large", LargeBadge},
    {"corner", "18", Corner18},
    {"print", "large", LargePrint},
    {"pad", "wide", WidePad},
};

} // namespace

// Builds the bits from the widget as it is at this call; nothing is cached, so each call reflects
// the current properties, enabled state, focus, class and check state.
unsigned stateOf(const QWidget *widget)
{
    unsigned state = 0;
    for (const StateProperty &p : kStateProperties)
        if (p.value ? widget->property(p.property).toString() == QLatin1String(p.value)
                    : widget->property(p.property).toBool())
            state |= p.state;
    // QWidget::isEnabled is also false while an ancestor is disabled, so a field inside a disabled
    // form takes its Off rows.
    if (!widget->isEnabled())
        state |= Off;
    // Typing means keyboard focus, whatever the widget is: a button with focus takes addItem's
    // solid Typing rows.
    if (widget->hasFocus())
        state |= Typing;
    // Set by class, so formField's Off and LineEdit rows hold only for a QLineEdit, never for a
    // box under the same key.
    if (qobject_cast<const QLineEdit *>(widget))
        state |= LineEdit;
    // Only a checked QAbstractButton sets it, so a tick box or radio button takes its Checked
    // rows, and any other widget never does.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && button->isChecked())
        state |= Checked;
    return state;
}

// Walks the keys in the order given and, for each, the room rows in table order. The first row
// whose key matches and whose need bits are all present wins, so an earlier key outranks a later
// one whatever its state. With box:formField focused, then box, the form's Typing row gives border
// 2 and pad(7, 9), and box is never reached.
FieldRoom lookUpRoom(const QList<LookKey> &keys)
{
    for (const LookKey &key : keys) {
        // A key with an empty name is skipped, so it can never match a row.
        if (key.name.isEmpty())
            continue;
        for (const RoomRow &row : kRooms)
            if (key.name == QLatin1String(row.key) && (key.state & row.need) == row.need)
                return {row.border, row.padding, row.spacing};
    }
    // No key matched any row: a default FieldRoom.
    return {};
}

// Tries the keys in order, each against the whole table, so key order outranks row order. Within
// one key, the first row of the part whose need, refuse and tone rules hold becomes the dress. An
// icon that is hovered without a tone passes its two tone rows, lacks Corner18, and gets brand(40)
// with radius 20.
std::optional<Dress> lookUp(Part part, const QList<LookKey> &keys)
{
    for (const LookKey &key : keys) {
        if (key.name.isEmpty())
            continue;
        for (const Row &row : kRows) {
            // The part and the whole name must both match; a row for another part under the same
            // name is passed over.
            if (row.part != part || key.name != QLatin1String(row.key))
                continue;
            // All need bits must be present and no refuse bit: a monthCell that is both hovered
            // and Chosen skips the Hover row, which refuses Chosen, and takes the Chosen row
            // before it.
            if ((key.state & row.need) != row.need || (key.state & row.refuse) != 0)
                continue;
            // Every ToneButton row needs a valid tone, as does any other row that draws in one.
            // Skipping instead of stopping lets a later row of the same key stand in. A pill
            // without a tone falls past tone(36) to the onFill wash, for the box and for the ink
            // alike.
            if ((part == Part::ToneButton || toned(row)) && !key.tone.isValid())
                continue;
            // The tone is passed on even when the row uses none; colourOf reads it only for Tone
            // shades.
            return dressOf(row, key.tone);
        }
    }
    // No row held: an empty optional. A matched row that names no colours, such as
    // role:card/dangerTile or a chosen returnLine's Frame, instead returns a dress whose colours
    // are all invalid, and it still ends the search.
    return {};
}

// Unlike the other lookups it never stops early: every row of every key that holds adds the fields
// that no earlier row set. With keys chip, with Chosen and LargePrint, then button: weight
// DemiBold and size 16 come first. The plain chip row adds pad(3, 12) and border 1, and its 13 is
// ignored. button adds only leftAligned false, minHeight 0 and underlinedHovered false.
ButtonBox lookUpBox(const QList<LookKey> &keys)
{
    // Every field starts empty; the key is never read, so it stays null.
    BoxRow merged{.key = nullptr};
    // Tests `value` as an optional, not its contents, so a row's 0 or false still fills the field,
    // while a field already set is never overwritten.
    const auto take = [](auto &field, const auto &value) {
        if (!field && value)
            field = value;
    };
    for (const LookKey &key : keys) {
        if (key.name.isEmpty())
            continue;
        // Rows in table order with the need and refuse rules of lookUp. There is no tone check,
        // since box rows hold no colours.
        for (const BoxRow &row : kBoxes) {
            if (key.name != QLatin1String(row.key) || (key.state & row.need) != row.need ||
                (key.state & row.refuse) != 0)
                continue;
            take(merged.padding, row.padding);
            take(merged.border, row.border);
            take(merged.pixelSize, row.pixelSize);
            take(merged.weight, row.weight);
            take(merged.leftAligned, row.leftAligned);
            take(merged.minHeight, row.minHeight);
            take(merged.underlinedHovered, row.underlinedHovered);
        }
    }
    // Fields that no row set get defaults: empty margins, no border, size 0, weight Normal,
    // centred text, no minimum height and no underline when hovered.
    return {merged.padding.value_or(QMargins()),
            merged.border.value_or(0),
            merged.pixelSize.value_or(0),
            merged.weight.value_or(QFont::Normal),
            merged.leftAligned.value_or(false),
            merged.minHeight.value_or(0),
            merged.underlinedHovered.value_or(false)};
}

} // namespace LookParts
