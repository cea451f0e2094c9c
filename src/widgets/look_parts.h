#pragma once

#include <QColor>
#include <QFont>
#include <QLatin1String>
#include <QList>
#include <QMargins>
#include <QPainterPath>
#include <QSize>
#include <QString>
#include <optional>

class QFrame;
class QPushButton;
class QPainter;
class QRectF;
class QStyle;
class QStyleOptionButton;
class QToolButton;
class QWidget;

// The parts LookStyle is made of, one job to a file: what a widget's look and state are
// (look_parts.cpp), the table of what each look paints in each state (look_table.cpp), where a
// button (look_buttons.cpp) and a box, bar or field (look_boxes.cpp) find theirs in it, and which
// text colours a widget takes (look_ink.cpp). Only the style uses them.
namespace LookParts {

// Marks a widget whose palette carries the text colour of its `ink`.
constexpr const char *kInked = "_tolven_inked";

QColor washed(QColor color, int value);
QString lookOf(const QWidget *widget);
bool flag(const QWidget *widget, const char *name);
QColor toneOfWidget(const QWidget *widget);
// The tone of the day or time picker around `widget`, if it sits in one.
QColor pickerTone(const QWidget *widget);
// Whether `widget` is drawn under the mouse, as the sheet's `:hover` has it.
bool drawnHovered(const QWidget *widget);
// Whether a widget around `widget` has the look `look`.
bool inside(const QWidget *widget, QLatin1String look);
bool inPicker(const QWidget *widget);
bool inCalendar(const QWidget *widget);
QString roleOf(const QWidget *widget);
bool textField(const QWidget *widget);

// What the style paints of a look: a fill and a border on the widget's rounded rectangle, and for
// a button its text (the style then paints the whole button).
struct Dress
{
    QColor fill;
    QColor border;
    qreal borderWidth = 1;
    qreal radius = 0;
    QColor text;
    Qt::PenStyle borderStyle = Qt::SolidLine;
    // The side whose corners are rounded (left and right: all four); the others are rounded by
    // `otherRadius`, square by default.
    Qt::Edges roundedSide = Qt::LeftEdge | Qt::RightEdge;
    qreal otherRadius = 0;
    // A line along the bottom edge only, as an app bar's.
    QColor bottomLine;
    // A band 4 px wide along the left edge, inside the rounded outline.
    QColor leftBand;
    // A text's colour while disabled (a field's or a list's ink; a list's fill is its base).
    QColor offText;
};

// The parts of the look table (look_table.cpp), each read on its own: a button in a tone (only
// with one) or in the theme's colours, the theme's fills under a widget and a frame's, a progress
// bar's track and the part of it done, a box in a tone, a field's frame in its tone while typed
// in, a tick box's or a radio button's mark, a label's ink, the theme's text colours and a field's
// selected text in its tone.
enum class Part
{
    ToneButton,
    Button,
    Surface,
    Frame,
    Track,
    Chunk,
    ToneBox,
    FocusFrame,
    Mark,
    Ink,
    ThemeInk,
    Selection
};

// The states a row of the table may ask for: the widget's own and those its properties name.
enum State : unsigned
{
    Hover = 1U << 0,
    Pressed = 1U << 1,
    Off = 1U << 2,
    Typing = 1U << 3,
    LineEdit = 1U << 4,
    Chosen = 1U << 5,
    Tinted = 1U << 6,
    Picked = 1U << 7,
    Trouble = 1U << 8,
    Done = 1U << 9,
    Current = 1U << 10,
    Selected = 1U << 11,
    Error = 1U << 12,
    FirstEnd = 1U << 13,
    LastEnd = 1U << 14,
    SearchShape = 1U << 15,
    PillShape = 1U << 16,
    Unreadable = 1U << 17,
    ReadOnly = 1U << 18,
    StrongWash = 1U << 19,
    LargeBadge = 1U << 20,
    Corner18 = 1U << 21,
    LargePrint = 1U << 22,
    WidePad = 1U << 23,
    Checked = 1U << 24,
};

// A place to look in the table: a key (a look, a role, "#" and an object name, ...; empty: none),
// the state it is read in and the tone its rows take.
struct LookKey
{
    QString name;
    unsigned state = 0;
    QColor tone;
};

// A widget's state as its properties and its enabled, focus and kind give it (not the mouse).
unsigned stateOf(const QWidget *widget);
// The dress of the first row of `part` that holds for the first of `keys` that has one; a row in a
// tone holds only with a valid tone.
std::optional<Dress> lookUp(Part part, const QList<LookKey> &keys);

Dress boxedDress(const QColor &fill, const QColor &border, qreal radius);
// The rounded rectangle of `rect`, its corners away from `side` rounded by `otherRadius` (no more
// than `radius`).
QPainterPath roundedOutline(const QRectF &rect, qreal radius, Qt::Edges side, qreal otherRadius = 0);
void paintDress(QPainter &painter, const QRectF &area, const Dress &dress);

// How a push button is laid out: the padding around its text, the width of its border, its
// text's size and weight and where the text sits, the least height of its contents, and whether
// its text is underlined under the mouse.
struct ButtonBox
{
    QMargins padding;
    int border = 0;
    int pixelSize = 0;
    int weight = QFont::Normal;
    bool leftAligned = false;
    int minHeight = 0;
    bool underlinedHovered = false;
};

// The box of the first row of each field that holds for the first of `keys` that has one (the
// rows of one key say what they change of the keys after it), the shared button's under all.
ButtonBox lookUpBox(const QList<LookKey> &keys);

// How a combo box or a tick box is laid out: the width of its frame, the padding inside it, and
// the room between a tick's mark and its text (below zero: the platform's).
struct FieldRoom
{
    int border = 0;
    QMargins padding;
    int spacing = -1;

    QMargins inset() const { return padding + QMargins(border, border, border, border); }
};

// The room of the first row that holds for the first of `keys` that has one.
FieldRoom lookUpRoom(const QList<LookKey> &keys);

// look_buttons.cpp: how a push button is laid out (`mouse`: its state under the mouse) and its
// font, what the style paints of it in the state `option` describes, if anything, and its icon and
// text inside its padding.
ButtonBox buttonBox(const QPushButton *button, unsigned mouse = 0);
QFont buttonFont(const QPushButton *button, const ButtonBox &box);
QSize buttonContents(const QStyleOptionButton &option, const QFont &font);
std::optional<Dress> buttonDress(const QPushButton *button, const QStyleOptionButton &option);
void paintLabel(QPainter &painter, const QStyleOptionButton &option, const QPushButton *button,
                const Dress &dress, const QStyle *base);

// look_boxes.cpp: the theme's fills and frames under what a widget draws itself (a field's, a
// frame's by its role or look), and the looks of boxes in a tone; a field's frame in its tone while
// typed in.
bool plainToolButton(const QToolButton *tool);
std::optional<Dress> fieldDress(const QWidget *field);
std::optional<Dress> frameBox(const QFrame *frame);
std::optional<Dress> progressDress(const QWidget *bar, Part part);
std::optional<Dress> toolDress(const QToolButton *tool);
std::optional<Dress> boxDress(const QWidget *widget);
bool toneFramed(const QWidget *widget);
// A combo or a spin box, whose fill and frame the style paints with the control (the sheet pads a
// spin box, the style lays out a combo box: its room in `state`); a tick box's or a radio
// button's room, its fill and frame, and its mark's.
bool styledBox(const QWidget *widget);
FieldRoom boxRoom(const QWidget *widget, unsigned state);
FieldRoom tickRoom(const QWidget *widget);
std::optional<Dress> tickDress(const QWidget *tick, unsigned state);
std::optional<Dress> markDress(const QWidget *tick, unsigned state);
// A calendar's tool button in a picker: its wash under the mouse and its text.
std::optional<Dress> calendarToolDress(const QWidget *tool);
QColor focusFrameOf(const QWidget *field);
std::optional<Dress> focusFrame(const QWidget *field);

// look_ink.cpp: the text colours of a widget, and a widget's own sheet for what painting cannot reach.
QColor inkOf(const QWidget *widget);
bool calendarPart(const QWidget *widget);
void applyInk(QWidget *widget);
QString themeSheet(const QWidget *widget);

} // namespace LookParts
