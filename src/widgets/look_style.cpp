#include "widgets/look_style.h"

#include "core/app_colors.h"
#include "widgets/theme_shades.h"
#include "widgets/tone_table.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QToolButton>
#include <optional>

namespace {

LookStyle *g_style = nullptr;

// Marks a widget whose palette carries the text colour of its `ink`.
constexpr const char *kInked = "_tolven_inked";
// Marks a widget given a sheet of its own in the theme's colours.
constexpr const char *kSheeted = "_tolven_sheeted";

QColor washed(QColor color, int value)
{
    color.setAlpha(value);
    return color;
}

QString lookOf(const QWidget *widget)
{
    return widget->property("look").toString();
}

bool flag(const QWidget *widget, const char *name)
{
    return widget->property(name).toBool();
}

QColor toneOfWidget(const QWidget *widget)
{
    return LookStyle::toneColor(widget->property("tone").toString());
}

// The tone of the day or time picker around `widget`, if it sits in one.
QColor pickerTone(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (lookOf(w) == QLatin1String("picker"))
            return toneOfWidget(w);
    return {};
}

// A widget's own description of its state (a button's mouse over it only once it moved there, as
// the sheet's `:hover` has it), which Qt keeps to the widget's kind. Named through this class, the
// protected member is reached by a pointer to the widget class's own member, so the widget is never
// taken for an object of this class.
template <class Widget, class Option> class StateOf : public Widget
{
public:
    static Option of(const Widget *widget)
    {
        Option option;
        void (Widget::*describe)(Option *) const = &StateOf::initStyleOption;
        (widget->*describe)(&option);
        return option;
    }
};
using ButtonState = StateOf<QPushButton, QStyleOptionButton>;
using SliderState = StateOf<QScrollBar, QStyleOptionSlider>;

// Whether `widget` is drawn under the mouse, as the sheet's `:hover` has it.
bool drawnHovered(const QWidget *widget)
{
    QStyleOption option;
    option.initFrom(widget);
    return widget->isEnabled() && option.state.testFlag(QStyle::State_MouseOver);
}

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
    bool leftAligned = false;
    // A line along the bottom edge only, as an app bar's.
    QColor bottomLine;
    // A band 4 px wide along the left edge, inside the rounded outline.
    QColor leftBand;
};

Dress filledDress(const QColor &fill, qreal radius)
{
    Dress dress;
    dress.fill = fill;
    dress.radius = radius;
    dress.text = ThemeShades::current().onFill;
    return dress;
}

Dress inkedDress(const QColor &text, qreal radius)
{
    Dress dress;
    dress.text = text;
    dress.radius = radius;
    return dress;
}

Dress boxedDress(const QColor &fill, const QColor &border, qreal radius)
{
    Dress dress;
    dress.fill = fill;
    dress.border = border;
    dress.radius = radius;
    return dress;
}

// The looks of buttons in a tone: `c` is the tone, fills and texts as the states have them.
std::optional<Dress> tonedButtonDress(const QPushButton *button)
{
    const QString look = lookOf(button);
    const bool enabled = button->isEnabled();
    const bool hover = enabled && ButtonState::of(button).state.testFlag(QStyle::State_MouseOver);
    const bool chosen = flag(button, "chosen");
    const bool dark = ThemeShades::current().dark;
    const QString name = button->objectName();
    if (name == QLatin1String("pickerOk") || name == QLatin1String("pickerCancel")) {
        const QColor c = pickerTone(button);
        if (!c.isValid())
            return {};
        if (name == QLatin1String("pickerOk"))
            return filledDress(hover ? c.darker(115) : c, 10);
        Dress dress = inkedDress(c, 10);
        if (hover)
            dress.fill = washed(c, 36);
        return dress;
    }
    const QColor ink = LookStyle::toneColor(button->property("ink").toString());
    if (ink.isValid()) {
        // A text button in the ink of its state.
        Dress dress = inkedDress(ink, 10);
        if (hover)
            dress.fill = washed(AppColors::appBrandColor, dark ? 0x33 : 0x1f);
        return dress;
    }
    const QColor c = toneOfWidget(button);
    if (!c.isValid())
        return {};
    if (look == QLatin1String("filledPill") || look == QLatin1String("solidButton"))
        return filledDress(c, look == QLatin1String("solidButton") ? 12 : 22);
    if (look == QLatin1String("filledButton") || look == QLatin1String("formButton")) {
        if (!enabled)
            return filledDress(
                look == QLatin1String("formButton") ? AppColors::grey : washed(AppColors::grey, 200), 10);
        return filledDress(hover ? c.darker(115) : c, 10);
    }
    if (look == QLatin1String("process"))
        return filledDress(enabled ? c : AppColors::grey, 8);
    if (look == QLatin1String("chip") || look == QLatin1String("walletChip")) {
        if (!chosen)
            return {};
        Dress dress = filledDress(c, look == QLatin1String("chip") ? 12 : 16);
        dress.border = c;
        return dress;
    }
    if (look == QLatin1String("roundChip"))
        return chosen ? std::optional(filledDress(c, 17)) : std::nullopt;
    if (look == QLatin1String("kindButton"))
        return chosen ? std::optional(filledDress(c, 9)) : std::nullopt;
    if (button->parentWidget() && lookOf(button->parentWidget()) == QLatin1String("typeTrack"))
        // The other half in its tone: the sheet's grey faded into the light track.
        return chosen ? filledDress(c, 10) : inkedDress(c, 10);
    if (look == QLatin1String("textButton")) {
        Dress dress = inkedDress(c, 8);
        if (hover)
            dress.fill = washed(c, 36);
        return dress;
    }
    if (look == QLatin1String("typeChoice")) {
        Dress dress = inkedDress(c, 10);
        dress.border = washed(c, 160);
        return dress;
    }
    if (look == QLatin1String("addItem")) {
        Dress dress = inkedDress(c, 10);
        dress.border = c;
        // The sheet draws a dashed border 1 px wide as dots.
        dress.borderStyle = button->hasFocus() ? Qt::SolidLine : Qt::DotLine;
        if (hover)
            dress.fill = washed(c, 20);
        return dress;
    }
    if (look == QLatin1String("quickAction")) {
        Dress dress = inkedDress(dark ? c.lighter(130) : c, 10);
        dress.fill = washed(c, hover ? (dark ? 70 : 50) : (dark ? 50 : 30));
        return dress;
    }
    if (look == QLatin1String("partyCard")) {
        Dress dress = boxedDress(washed(c, 24), washed(c, 150), 12);
        dress.text = c;
        dress.leftAligned = true;
        return dress;
    }
    if (look == QLatin1String("productPick")) {
        Dress dress = boxedDress(ThemeShades::current().card, washed(c, 120), 10);
        dress.text = !flag(button, "picked")   ? AppColors::grey
                     : flag(button, "trouble") ? AppColors::appRed
                                               : ThemeShades::current().text;
        dress.leftAligned = true;
        return dress;
    }
    if (look == QLatin1String("returnTab"))
        return chosen ? std::optional(inkedDress(c, 0)) : std::nullopt;
    if (flag(button, "selected") && button->parentWidget() &&
        lookOf(button->parentWidget()) == QLatin1String("tabStrip"))
        return inkedDress(c, 0);
    return {};
}

// Whether a widget around `widget` has the look `look`.
bool inside(const QWidget *widget, QLatin1String look)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (lookOf(w) == look)
            return true;
    return false;
}

bool inPicker(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (lookOf(w) == QLatin1String("picker"))
            return true;
    return false;
}

bool inCalendar(const QWidget *widget)
{
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (w->inherits("QCalendarWidget"))
            return true;
    return false;
}

QString roleOf(const QWidget *widget)
{
    return widget->property("role").toString();
}

// A button of the shared filled look (brand green), whose corner and disabled
// colours are the theme's.
bool filledLook(const QPushButton *button)
{
    if (!lookOf(button).isEmpty())
        return false;
    const QString role = roleOf(button);
    if (!role.isEmpty() && role != QLatin1String("filled"))
        return false;
    static const QStringList ownLooks = {QStringLiteral("pickerOk"), QStringLiteral("pickerCancel")};
    if (ownLooks.contains(button->objectName()))
        return false;
    const QWidget *parent = button->parentWidget();
    return !parent ||
           (lookOf(parent) != QLatin1String("tabStrip") && lookOf(parent) != QLatin1String("typeTrack"));
}

// The looks of buttons in the theme's colours, where no tone gives one.
std::optional<Dress> themeButtonDress(const QPushButton *button)
{
    const ThemeShades &s = ThemeShades::current();
    const QString look = lookOf(button);
    const QStyleOptionButton option = ButtonState::of(button);
    const bool enabled = button->isEnabled();
    const bool hover = enabled && option.state.testFlag(QStyle::State_MouseOver);
    const bool chosen = flag(button, "chosen");
    const QColor grey = AppColors::grey;
    const QString role = roleOf(button);
    // The shared outlined and text buttons, under a look that lays them out (a pill's frame grey).
    if (role == QLatin1String("outlined") || role == QLatin1String("text")) {
        const bool when = look == QLatin1String("whenButton");
        if (role == QLatin1String("outlined")) {
            const QColor frame = look == QLatin1String("outlinedPill") ? grey : s.strongBorder;
            Dress dress = boxedDress(hover ? s.brandTint : QColor(), frame, when ? 10 : 22);
            dress.text = s.outlinedText;
            dress.leftAligned = when;
            return dress;
        }
        if (!hover)
            return {};
        Dress dress = inkedDress(AppColors::appBrandColor, 10);
        dress.fill = s.brandTint;
        return dress;
    }
    if (look.isEmpty()) {
        if (!filledLook(button))
            return {};
        const qreal radius = s.filledRadius;
        if (!enabled) {
            Dress dress = filledDress(s.disabled, radius);
            dress.text = s.disabledText;
            return dress;
        }
        const bool pressed = option.state.testFlag(QStyle::State_Sunken);
        return filledDress(pressed ? AppColors::appBrandColor.darker(120)
                           : hover ? AppColors::appBrandColor.lighter(110)
                                   : AppColors::appBrandColor,
                           radius);
    }
    if (look == QLatin1String("chip")) {
        Dress dress = inkedDress(s.chipText, 12);
        if (flag(button, "tinted")) {
            dress.fill = washed(AppColors::appBrandColor, hover ? 55 : 28);
        } else {
            dress.border = washed(grey, 160);
            if (hover)
                dress.fill = washed(grey, 40);
        }
        return dress;
    }
    if (look == QLatin1String("roundTint")) {
        Dress dress = inkedDress(s.text, 18);
        dress.fill = washed(AppColors::appBrandColor, hover ? 60 : 30);
        return dress;
    }
    if (look == QLatin1String("outlinedButton")) {
        Dress dress = boxedDress(hover ? washed(grey, 40) : QColor(), grey, 10);
        dress.text = s.text;
        return dress;
    }
    if (look == QLatin1String("monthCell")) {
        if (chosen)
            return {};
        Dress dress = inkedDress(s.text, 10);
        dress.fill = washed(grey, hover ? 70 : (s.dark ? 50 : 30));
        return dress;
    }
    if (look == QLatin1String("walletChip")) {
        Dress dress = boxedDress({}, washed(grey, 160), 16);
        dress.text = s.text;
        return dress;
    }
    if (look == QLatin1String("roundChip")) {
        Dress dress = inkedDress(s.text, 17);
        if (!chosen)
            dress.border = grey;
        return dress;
    }
    if (look == QLatin1String("dateField") || look == QLatin1String("returnDate")) {
        const bool date = look == QLatin1String("dateField");
        Dress dress = boxedDress(s.card, washed(grey, date ? 140 : 120), date ? 10 : 8);
        dress.text = s.text;
        dress.leftAligned = true;
        return dress;
    }
    if (look == QLatin1String("segment"))
        return chosen ? std::nullopt : std::optional(inkedDress(s.text, 0));
    if (look == QLatin1String("ledgerFilter")) {
        // The ends rounded wide on their outer side; every other corner as the shared filled look
        // rounds it.
        const QString end = button->property("end").toString();
        Dress dress =
            filledDress(chosen ? AppColors::appBrandColor : s.quietFill, end.isEmpty() ? s.filledRadius : 18);
        dress.otherRadius = s.filledRadius;
        if (!chosen)
            dress.text = s.filterText;
        if (end == QLatin1String("first"))
            dress.roundedSide = Qt::LeftEdge;
        else if (end == QLatin1String("last"))
            dress.roundedSide = Qt::RightEdge;
        return dress;
    }
    if (look == QLatin1String("walletFilter") || look == QLatin1String("bookSegment")) {
        if (chosen)
            return {};
        const bool wallet = look == QLatin1String("walletFilter");
        Dress dress =
            filledDress(wallet ? washed(AppColors::appBrandColor, 40) : s.quietFill, wallet ? 13 : 9);
        dress.text = s.text;
        return dress;
    }
    if (look == QLatin1String("squareButton"))
        return boxedDress(hover ? washed(AppColors::appBrandColor, 40) : s.card, washed(grey, 140), 10);
    if (look == QLatin1String("kindButton")) {
        Dress dress = inkedDress(s.text, 9);
        if (hover)
            dress.fill = washed(grey, 40);
        return dress;
    }
    if (look == QLatin1String("modeButton")) {
        if (flag(button, "current"))
            return {};
        Dress dress = boxedDress({}, grey, 8);
        dress.text = s.text;
        return dress;
    }
    return {};
}

std::optional<Dress> buttonDress(const QPushButton *button)
{
    if (std::optional<Dress> dress = tonedButtonDress(button))
        return dress;
    return themeButtonDress(button);
}

bool textField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || widget->inherits("QPlainTextEdit") ||
           widget->inherits("QTextEdit") || widget->inherits("QAbstractSpinBox") ||
           widget->inherits("QComboBox");
}

// A tool button of the shared look, in the theme's icon colour; the buttons of a field, a calendar
// or a picker have their own.
bool plainToolButton(const QToolButton *tool)
{
    if (!lookOf(tool).isEmpty() || inCalendar(tool) || tool->objectName() == QLatin1String("pickerArrow"))
        return false;
    for (const QWidget *w = tool->parentWidget(); w; w = w->parentWidget())
        if (lookOf(w) == QLatin1String("bareField"))
            return false;
    return true;
}

// A field of the shared look: framed in the theme's line until typed in, when the sheet frames it
// in the brand (or in red while refused).
bool sharedField(const QWidget *widget)
{
    if (!textField(widget) || !lookOf(widget).isEmpty() || inCalendar(widget))
        return false;
    // The line edit inside a spin box or an editable box is framed by its box.
    const QWidget *parent = widget->parentWidget();
    return !(parent && (parent->inherits("QAbstractSpinBox") || parent->inherits("QComboBox")));
}

// The fills and frames of the theme's surfaces, fields and bars, drawn under what the widget
// draws itself.
std::optional<Dress> themeBox(const QWidget *widget)
{
    const ThemeShades &s = ThemeShades::current();
    const QColor grey = AppColors::grey;
    const QString name = widget->objectName();
    const QString look = lookOf(widget);
    const bool typing = widget->hasFocus();
    if (const auto *tool = qobject_cast<const QToolButton *>(widget)) {
        // Washed in the brand under the mouse; a line edit's own buttons paint only their icon.
        if (!plainToolButton(tool) || qobject_cast<const QLineEdit *>(tool->parentWidget()) ||
            !drawnHovered(tool))
            return {};
        return boxedDress(s.brandTint, {}, 18);
    }
    if (textField(widget)) {
        if (sharedField(widget)) {
            if (typing || flag(widget, "error"))
                return {};
            return boxedDress({}, s.strongBorder, 10);
        }
        if (look == QLatin1String("formField")) {
            const bool off = !widget->isEnabled() && qobject_cast<const QLineEdit *>(widget);
            return boxedDress(off ? QColor() : s.card, typing ? QColor() : s.fieldBorder, 10);
        }
        if (look == QLatin1String("listSearch"))
            return boxedDress(s.card, typing ? QColor() : washed(grey, s.dark ? 90 : 70), 12);
        if (look == QLatin1String("bookField")) {
            const QString shape = widget->property("shape").toString();
            const qreal radius = shape == QLatin1String("search") ? 19
                                 : shape == QLatin1String("pill") ? 16
                                                                  : 10;
            return boxedDress(s.card, typing ? QColor() : s.fieldBorder, radius);
        }
        if (look == QLatin1String("searchField"))
            return boxedDress(s.card, typing ? QColor() : washed(grey, 140), 10);
        if (look == QLatin1String("stripSearch"))
            return typing || flag(widget, "error") ? std::nullopt
                                                   : std::optional(boxedDress({}, s.strongBorder, 17));
        return {};
    }
    if (widget->inherits("QProgressBar")) {
        if (look == QLatin1String("thickProgress") || look == QLatin1String("thinProgress"))
            return {};
        return boxedDress(s.tile, {}, 3);
    }
    if (look == QLatin1String("periodSwitch"))
        return boxedDress(washed(AppColors::appBrandColor, s.dark ? 50 : 28), {}, 10);
    if (look == QLatin1String("typeTrack"))
        return boxedDress(s.quietFill, {}, 12);
    if (look == QLatin1String("dialogBody"))
        return boxedDress(s.background, {}, 0);
    if (look == QLatin1String("bottomBar"))
        return boxedDress(s.card, {}, 0);
    if (!qobject_cast<const QFrame *>(widget))
        return {};
    const QString role = roleOf(widget);
    if (role == QLatin1String("appBar")) {
        Dress dress = boxedDress(s.appBar, {}, 0);
        dress.bottomLine = s.border;
        return dress;
    }
    if (role == QLatin1String("card")) {
        if (look == QLatin1String("backupCard"))
            return boxedDress(s.card, {}, 14);
        if (look == QLatin1String("dangerTile"))
            return {};
        return boxedDress(s.surface, {}, 12);
    }
    if (role == QLatin1String("tile"))
        return boxedDress(s.tile, {}, 10);
    if (role == QLatin1String("dialogCard"))
        return boxedDress(s.surface, {}, 24);
    if (look == QLatin1String("summaryCard"))
        return boxedDress(s.card, washed(grey, 90), 12);
    if (look == QLatin1String("statCard"))
        return boxedDress(s.card, washed(grey, s.dark ? 90 : 80), 10);
    if (look == QLatin1String("summaryPanel"))
        return boxedDress(s.card, AppColors::appBrandColor, 12);
    if (look == QLatin1String("returnLine")) {
        if (flag(widget, "chosen"))
            return {};
        if (flag(widget, "done"))
            return boxedDress(washed(grey, s.dark ? 50 : 36), {}, 10);
        return boxedDress(s.card, washed(grey, 90), 10);
    }
    if (look == QLatin1String("lowStockRow"))
        return boxedDress(washed(AppColors::appRed, s.dark ? 36 : 16),
                          washed(AppColors::appRed, s.dark ? 90 : 60), 10);
    if (look == QLatin1String("pickerBar")) {
        Dress dress = boxedDress(s.card, {}, 0);
        dress.bottomLine = washed(grey, 60);
        return dress;
    }
    if (look == QLatin1String("outlinedSummary"))
        return boxedDress(s.card, washed(grey, s.dark ? 60 : 50), 14);
    if (look == QLatin1String("plainSummary"))
        return boxedDress(s.card, {}, 16);
    if (look == QLatin1String("infoCard"))
        return boxedDress(s.card, washed(grey, 60), 14);
    if (look == QLatin1String("filterPanel"))
        return boxedDress(washed(AppColors::appBrandColor, s.dark ? 30 : 18), {}, 12);
    if (look == QLatin1String("walletTile")) {
        Dress dress = boxedDress(s.card, {}, 10);
        dress.leftBand = AppColors::appBrandColor;
        return dress;
    }
    if (look == QLatin1String("formCard"))
        return boxedDress(s.card, {}, 14);
    if (look == QLatin1String("fieldFrame"))
        return boxedDress(s.card, s.fieldBorder, 10);
    if (look == QLatin1String("previewCard"))
        return boxedDress(s.quietFill, {}, 14);
    if (look == QLatin1String("fileNotice")) {
        const QString state = widget->property("state").toString();
        if (state == QLatin1String("unreadable"))
            return boxedDress(s.unreadableFill, {}, 0);
        if (state == QLatin1String("readOnly"))
            return boxedDress(s.readOnlyFill, {}, 0);
    }
    return {};
}

// The text colours a widget takes from the theme (in every state, or apart while disabled), a list's
// base, and a calendar's highlight.
struct Ink
{
    QColor text;
    QColor disabledText;
    QColor base;
    QColor highlight;
};

Ink textInk(const QColor &text)
{
    return Ink{text, {}, {}, {}};
}

std::optional<Ink> themeInk(const QWidget *widget)
{
    const ThemeShades &s = ThemeShades::current();
    const QString name = widget->objectName();
    const QString look = lookOf(widget);
    if (qobject_cast<const QLabel *>(widget)) {
        const QString role = roleOf(widget);
        if (role == QLatin1String("muted"))
            return textInk(s.label);
        if (role == QLatin1String("error"))
            return textInk(s.errorText);
        if (look == QLatin1String("newProductNote"))
            return textInk(s.muted);
        if (look == QLatin1String("invoiceLabel") || name == QLatin1String("emptyTitle") ||
            look == QLatin1String("personName"))
            return textInk(s.text);
        if (name == QLatin1String("pickerTitle") || name == QLatin1String("pickerColon"))
            return inPicker(widget) ? std::optional(textInk(s.pickerText)) : std::nullopt;
        if (look == QLatin1String("walletTileName") || look == QLatin1String("infoText") ||
            look == QLatin1String("progressTitle") || inside(widget, QLatin1String("countBadge")))
            return textInk(s.text);
        if (look == QLatin1String("fileNoticeText")) {
            for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
                if (lookOf(w) == QLatin1String("fileNotice")) {
                    const QString state = w->property("state").toString();
                    if (state == QLatin1String("unreadable"))
                        return textInk(s.unreadableText);
                    if (state == QLatin1String("readOnly"))
                        return textInk(s.readOnlyText);
                }
        }
        return {};
    }
    if (textField(widget)) {
        if (inCalendar(widget))
            return {};
        if (look == QLatin1String("formField") && qobject_cast<const QLineEdit *>(widget))
            return Ink{s.text, s.muted, {}, {}};
        return textInk(s.text);
    }
    if (const auto *tool = qobject_cast<const QToolButton *>(widget))
        return plainToolButton(tool) ? std::optional(textInk(s.icon)) : std::nullopt;
    if (widget->inherits("QAbstractItemView")) {
        // A calendar's and an open box's lists take their own sheets.
        if (name == QLatin1String("qt_calendar_calendarview"))
            return {};
        for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
            if (w->inherits("QComboBox"))
                return {};
        if (look == QLatin1String("clear") || look == QLatin1String("cards"))
            return textInk(s.text);
        return Ink{s.text, s.text, s.background, {}};
    }
    return {};
}

// A widget's own sheet for the parts the style cannot reach by painting: the menus and the boxes'
// ticks, in the theme's colours. It only names colours the shared sheet leaves open.
QString themeSheet(const QWidget *widget)
{
    const ThemeShades &s = ThemeShades::current();
    const auto hex = [](const QColor &color) { return color.name(QColor::HexArgb); };
    if (widget->inherits("QMenu")) {
        const QString border = widget->objectName() == QLatin1String("cardMenu")
                                   ? QString()
                                   : QStringLiteral(" border: 1px solid %1;").arg(hex(s.border));
        return QStringLiteral(
                   "QMenu { background: %1; color: %2;%3 } QMenu::item:selected { background: %4; }")
            .arg(hex(s.surface), hex(inCalendar(widget) ? s.pickerText : s.text), border, hex(s.brandTint));
    }
    if (widget->inherits("QCheckBox") && lookOf(widget) != QLatin1String("dangerTick"))
        return QStringLiteral("QCheckBox::indicator:unchecked { border-color: %1; }")
            .arg(hex(s.strongBorder));
    if (widget->inherits("QAbstractItemView")) {
        if (widget->objectName() == QLatin1String("qt_calendar_calendarview"))
            return QStringLiteral("QAbstractItemView { background: %1; color: %2; } "
                                  "QAbstractItemView:disabled { color: %3; }")
                .arg(hex(s.surface), hex(s.pickerText), hex(s.dimmedDay));
        for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
            if (w->inherits("QComboBox"))
                return QStringLiteral(
                           "QAbstractItemView { background: %1; color: %2; selection-background-color: "
                           "%3; selection-color: %2; border: 1px solid %4; }")
                    .arg(hex(s.surface), hex(s.text), hex(s.brandTint), hex(s.border));
    }
    return {};
}

// A button's text in `dress.text`, where the sheet's padding puts it.
void paintLabel(QPainter &painter, const QPushButton *button, const Dress &dress, const QStyle *base)
{
    QStyleOptionButton option = ButtonState::of(button);
    option.rect = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    option.palette.setColor(QPalette::ButtonText, dress.text);
    painter.setFont(button->font());
    if (!dress.leftAligned) {
        base->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, button);
        return;
    }
    // As the sheet lays out a text aligned left: the icon first, then the text after a small gap.
    QRect textRect = option.rect;
    if (!option.icon.isNull()) {
        const QIcon::Mode mode = !button->isEnabled() ? QIcon::Disabled
                                 : button->hasFocus() ? QIcon::Active
                                                      : QIcon::Normal;
        const QPixmap pixmap = option.icon.pixmap(option.iconSize, painter.device()->devicePixelRatioF(),
                                                  mode, button->isChecked() ? QIcon::On : QIcon::Off);
        const QSize size = pixmap.deviceIndependentSize().toSize();
        const QRect iconRect(textRect.x(), textRect.y() + (textRect.height() - size.height()) / 2,
                             size.width(), size.height());
        painter.drawPixmap(iconRect, pixmap);
        constexpr int iconSpacing = 4;
        textRect.setLeft(iconRect.right() + 1 + iconSpacing);
    }
    base->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                       option.palette, button->isEnabled(), option.text, QPalette::ButtonText);
}

// The looks of boxes, badges and markers in a tone: their fill and border only, under what the
// widget draws itself.
std::optional<Dress> boxDress(const QWidget *widget)
{
    const QString look = lookOf(widget);
    const QString name = widget->objectName();
    const bool dark = ThemeShades::current().dark;
    if (name == QLatin1String("pickerValue") || name == QLatin1String("pickerPeriod") ||
        name == QLatin1String("pickerArrow")) {
        const QColor c = pickerTone(widget);
        if (!c.isValid())
            return {};
        if (name == QLatin1String("pickerArrow")) {
            if (!drawnHovered(widget))
                return {};
            return boxedDress(washed(c, 36), {}, 10);
        }
        Dress dress = boxedDress(washed(c, 36), widget->hasFocus() ? c : QColor(), 12);
        dress.borderWidth = 2;
        return dress;
    }
    if (name == QLatin1String("qt_calendar_navigationbar")) {
        const QColor c = pickerTone(widget);
        if (!c.isValid())
            return {};
        Dress dress = boxedDress(c, {}, 10);
        dress.roundedSide = Qt::TopEdge;
        return dress;
    }
    if (look == QLatin1String("icon")) {
        if (!drawnHovered(widget))
            return {};
        const QColor c = toneOfWidget(widget);
        return boxedDress(washed(c.isValid() ? c : AppColors::appBrandColor, 40), {},
                          widget->property("corner").toInt() == 18 ? 18 : 20);
    }
    const QColor c = toneOfWidget(widget);
    // A pill without a tone sits on a header band: white on a white wash.
    if (look == QLatin1String("pill"))
        return boxedDress(c.isValid() ? washed(c, 36) : washed(ThemeShades::current().onFill, 56), {}, 11);
    if (!c.isValid())
        return {};
    if (look == QLatin1String("tintedBox"))
        return boxedDress(washed(c, 28), washed(c, 84), 12);
    if (look == QLatin1String("softBox"))
        return boxedDress(washed(c, 36), {}, 8);
    if (look == QLatin1String("dueBox"))
        return boxedDress(washed(c, 30), {}, 10);
    if (look == QLatin1String("itemRow"))
        return flag(widget, "trouble") ? boxedDress(washed(c, 26), washed(c, 200), 12)
                                       : boxedDress(washed(c, 14), washed(c, 70), 12);
    if (look == QLatin1String("returnHeader"))
        return boxedDress(washed(c, dark ? 50 : 30), {}, 12);
    if (look == QLatin1String("returnSummary"))
        return boxedDress(ThemeShades::current().card, washed(c, 90), 12);
    if (look == QLatin1String("returnLine")) {
        if (!flag(widget, "chosen"))
            return {};
        // The sheet's 1.5 px border, which it draws 2 px wide.
        Dress dress = boxedDress(washed(c, dark ? 40 : 22), c, 10);
        dress.borderWidth = 2;
        return dress;
    }
    if (look == QLatin1String("iconTile"))
        return boxedDress(washed(c, 40), {}, 10);
    if (look == QLatin1String("tabIndicator"))
        return boxedDress(c, {}, 1);
    if (look == QLatin1String("roundBadge"))
        return boxedDress(washed(c, widget->property("wash").toString() == QLatin1String("strong") ? 40 : 36),
                          {}, widget->property("badge").toString() == QLatin1String("large") ? 36 : 32);
    if (look == QLatin1String("sample") || look == QLatin1String("sampleTag")) {
        Dress dress = boxedDress(washed(c, 30), {}, 8);
        dress.roundedSide = look == QLatin1String("sample") ? Qt::RightEdge : Qt::LeftEdge;
        return dress;
    }
    if (look == QLatin1String("dangerTile"))
        return boxedDress(washed(c, 28), {}, 12);
    if (look == QLatin1String("headerBand"))
        return boxedDress(c, {}, 16);
    if (look == QLatin1String("noteCard"))
        return boxedDress(washed(c, 30), washed(c, 120), 14);
    if (look == QLatin1String("balanceCard"))
        return boxedDress(washed(c, 30), washed(c, 70), 12);
    if (look == QLatin1String("kindSwitch"))
        return boxedDress({}, washed(c, 150), 12);
    if (look == QLatin1String("totalCard"))
        return boxedDress(ThemeShades::current().card, washed(c, 90), 14);
    if (look == QLatin1String("versionChip"))
        return boxedDress(washed(c, 26), washed(c, 80), 12);
    return {};
}

// The rounded rectangle of `rect`, its corners away from `side` rounded by `otherRadius` (no more
// than `radius`).
QPainterPath roundedOutline(const QRectF &rect, qreal radius, Qt::Edges side, qreal otherRadius = 0)
{
    QPainterPath path;
    if (side == (Qt::LeftEdge | Qt::RightEdge)) {
        path.addRoundedRect(rect, radius, radius);
        return path;
    }
    if (otherRadius > 0) {
        QPainterPath others;
        others.addRoundedRect(rect, otherRadius, otherRadius);
        return roundedOutline(rect, radius, side).intersected(others);
    }
    // Rounded on one side only: a rounded rectangle that runs past the square side, cut at it.
    QRectF wide = rect;
    if (side == Qt::TopEdge)
        wide.setBottom(rect.bottom() + radius);
    else if (side == Qt::LeftEdge)
        wide.setRight(rect.right() + radius);
    else
        wide.setLeft(rect.left() - radius);
    path.addRoundedRect(wide, radius, radius);
    QPainterPath cut;
    cut.addRect(rect);
    return path.intersected(cut);
}

void paintDress(QPainter &painter, const QRectF &area, const Dress &dress)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (dress.fill.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dress.fill);
        painter.drawPath(roundedOutline(area, dress.radius, dress.roundedSide, dress.otherRadius));
    }
    if (dress.bottomLine.isValid())
        painter.fillRect(QRectF(area.left(), area.bottom() - 1, area.width(), 1), dress.bottomLine);
    if (dress.leftBand.isValid()) {
        // As a sheet draws a wide left border on rounded corners: the outline less the inside.
        painter.setPen(Qt::NoPen);
        painter.setBrush(dress.leftBand);
        const QPainterPath outline = roundedOutline(area, dress.radius, dress.roundedSide);
        painter.drawPath(
            outline.subtracted(roundedOutline(area.adjusted(4, 0, 0, 0), dress.radius, dress.roundedSide)));
    }
    if (dress.border.isValid()) {
        const qreal half = dress.borderWidth / 2;
        painter.setPen(QPen(dress.border, dress.borderWidth, dress.borderStyle, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedOutline(area.adjusted(half, half, -half, -half),
                                        std::max<qreal>(dress.radius - half, 0), dress.roundedSide,
                                        std::max<qreal>(dress.otherRadius - half, 0)));
    }
}

// A line or a note in a tone, framed in it while typed in.
bool toneFramed(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || widget->inherits("QPlainTextEdit") ||
           widget->inherits("QTextEdit");
}

// A field with a tone frames the keyboard in it, over the sheet's frame in the brand; a plain field
// in the tone of its page.
QColor focusFrameOf(const QWidget *field)
{
    if (!toneFramed(field) || !field->hasFocus())
        return {};
    if (const QColor own = toneOfWidget(field); own.isValid() || !lookOf(field).isEmpty())
        return own;
    for (const QWidget *w = field->parentWidget(); w; w = w->parentWidget())
        if (const QColor page = w->property(StyleLook::kPageTone).value<QColor>(); page.isValid())
            return page;
    return {};
}

// The text colour a label's `ink` (or its look in a tone) gives it, or an invalid colour.
QColor inkOf(const QWidget *widget)
{
    if (!qobject_cast<const QLabel *>(widget))
        return {};
    const QString ink = widget->property("ink").toString();
    if (ink == QLatin1String("muted"))
        return ThemeShades::current().muted;
    if (ink == QLatin1String("darkGrey"))
        return AppColors::grey.darker(110);
    if (!ink.isEmpty())
        return LookStyle::toneColor(ink);
    const QString name = widget->objectName();
    if (name == QLatin1String("pickerChosen") || name == QLatin1String("pickerValue") ||
        name == QLatin1String("pickerPeriod"))
        return pickerTone(widget);
    if (lookOf(widget) == QLatin1String("sample"))
        return toneOfWidget(widget);
    if (lookOf(widget) == QLatin1String("pill")) {
        const QColor tone = toneOfWidget(widget);
        return tone.isValid() ? tone : ThemeShades::current().onFill;
    }
    return {};
}

// The parts of a picker's calendar whose highlight is its tone: the chosen day, the year being
// typed.
bool calendarPart(const QWidget *widget)
{
    const QString name = widget->objectName();
    if (name == QLatin1String("qt_calendar_calendarview") || name == QLatin1String("qt_calendar_yearedit"))
        return true;
    return name == QLatin1String("qt_spinbox_lineedit") && widget->parentWidget() &&
           widget->parentWidget()->objectName() == QLatin1String("qt_calendar_yearedit");
}

// Gives `widget` the text colour of its ink or of the theme (a calendar's part the highlight of its
// picker, a list its base), or takes back one given before. A sheet passes no palette from a widget
// to its children, so each part takes its own.
void applyInk(QWidget *widget)
{
    Ink ink;
    if (const QColor tonal = inkOf(widget); tonal.isValid())
        ink.text = tonal;
    else if (const std::optional<Ink> theme = themeInk(widget))
        ink = *theme;
    if (calendarPart(widget))
        ink.highlight = pickerTone(widget);
    if (!ink.text.isValid() && !ink.base.isValid() && !ink.highlight.isValid()) {
        if (flag(widget, kInked)) {
            widget->setPalette(QPalette());
            widget->setProperty(kInked, false);
        }
        return;
    }
    QPalette palette;
    const QPalette::ColorRole texts[] = {QPalette::WindowText, QPalette::Text, QPalette::ButtonText};
    for (const QPalette::ColorRole role : texts) {
        if (ink.text.isValid())
            palette.setColor(role, ink.text);
        if (ink.disabledText.isValid())
            palette.setColor(QPalette::Disabled, role, ink.disabledText);
    }
    // A field's hint in half its text's strength, as a sheet's colour gives it.
    if (ink.text.isValid())
        palette.setColor(QPalette::PlaceholderText, washed(ink.text, (ink.text.alpha() + 1) / 2));
    // A sheet's background fills both, as a list's cells outside its range show the window's.
    if (ink.base.isValid())
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
            palette.setColor(role, ink.base);
    if (ink.highlight.isValid())
        palette.setColor(QPalette::Highlight, ink.highlight);
    if (flag(widget, kInked) && widget->palette() == palette.resolve(widget->palette()))
        return;
    widget->setPalette(palette);
    widget->setProperty(kInked, true);
}

// Whether the style may paint something of `widget`: a look in a tone, an icon washed under the
// mouse, a part of a picker.
bool dressed(const QWidget *widget)
{
    if (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QScrollBar *>(widget) ||
        textField(widget) || widget->inherits("QProgressBar") ||
        lookOf(widget) == QLatin1String("periodSwitch"))
        return true;
    // Boxes the theme fills that need not be frames.
    static const QStringList boxes = {QStringLiteral("typeTrack"), QStringLiteral("dialogBody"),
                                      QStringLiteral("bottomBar")};
    if (boxes.contains(lookOf(widget)) ||
        (qobject_cast<const QFrame *>(widget) &&
         (widget->property("role").isValid() || widget->property("look").isValid())))
        return true;
    // A text's ink and a calendar's highlight go into the palette after the sheet's own at each
    // polish: the sheet gives the widget back the palette it had when first styled.
    if (inkOf(widget).isValid() || flag(widget, kInked) || calendarPart(widget))
        return true;
    if (widget->property("tone").isValid() || lookOf(widget) == QLatin1String("icon") ||
        (qobject_cast<const QPushButton *>(widget) && widget->property("ink").isValid()))
        return true;
    static const QStringList pickerParts = {
        QStringLiteral("pickerOk"),    QStringLiteral("pickerCancel"),
        QStringLiteral("pickerValue"), QStringLiteral("pickerPeriod"),
        QStringLiteral("pickerArrow"), QStringLiteral("qt_calendar_navigationbar")};
    return pickerParts.contains(widget->objectName()) && pickerTone(widget).isValid();
}

void takeAppPalette(QWidget *widget)
{
    // Qt passes no palette change on to a widget a sheet styles: each resolves its own again, the
    // colours it sets itself kept.
    widget->setPalette(widget->testAttribute(Qt::WA_SetPalette) ? widget->palette() : QPalette());
    for (QObject *child : widget->children())
        if (child->isWidgetType())
            takeAppPalette(static_cast<QWidget *>(child));
}

} // namespace

LookStyle::LookStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void LookStyle::install()
{
    if (g_style)
        return;
    g_style = new LookStyle;
    QApplication::setStyle(g_style);
}

QColor LookStyle::toneColor(const QString &tone)
{
    if (tone.isEmpty())
        return {};
    for (const auto &[name, color] : StyleLook::tones())
        if (name == tone)
            return color;
    return {};
}

void LookStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    if (element == PE_FrameFocusRect) {
        // An open list's current row, under the mouse or the arrow keys, is outlined: the row Enter
        // picks. Elsewhere the focus ring marks the keyboard's place.
        if (widget && widget->inherits("QAbstractItemView") && widget->window()->windowType() == Qt::Popup) {
            painter->save();
            paintDress(*painter, QRectF(option->rect), boxedDress({}, AppColors::appBrandColor, 4));
            painter->restore();
        }
        return;
    }
    if (element == PE_PanelTipLabel) {
        // A tip's own sheet would be replaced by Qt's as it is placed: the style frames it.
        const ThemeShades &s = ThemeShades::current();
        painter->save();
        paintDress(*painter, QRectF(option->rect), boxedDress(s.card, s.border, 0));
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int LookStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // A tip's text sits as far inside its frame as it did when a sheet framed (1 px) and padded
    // (4 px) it: the sheet's 5 px came on top of the label's own margin (1 px more than this).
    if (metric == PM_ToolTipLabelFrameWidth)
        return 10;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void LookStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    dress(widget);
    // A box sets its list frameless, which leaves the list's own sheet a border drawn under its
    // rows: framed, the box counts the border as it sizes the list, and the rows keep inside it.
    if (auto *box = qobject_cast<QComboBox *>(widget)) {
        box->view()->setFrameShape(QFrame::StyledPanel);
    }
}

void LookStyle::restyle(QWidget *widget)
{
    if (g_style)
        g_style->dress(widget);
    widget->update();
}

void LookStyle::themeChanged()
{
    if (!g_style)
        return;
    // A window before what it holds, which may read the theme from its window as it changes.
    for (QWidget *window : QApplication::topLevelWidgets())
        takeAppPalette(window);
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        g_style->dress(widget);
        widget->update();
    }
}

void LookStyle::dress(QWidget *widget)
{
    applyInk(widget);
    const QString sheet = themeSheet(widget);
    if (sheet != widget->styleSheet() && (!sheet.isEmpty() || flag(widget, kSheeted))) {
        widget->setProperty(kSheeted, !sheet.isEmpty());
        widget->setStyleSheet(sheet);
    }
    if (dressed(widget)) {
        widget->removeEventFilter(this);
        widget->installEventFilter(this);
        if (qobject_cast<QAbstractButton *>(widget))
            widget->setAttribute(Qt::WA_Hover);
    }
}

bool LookStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return QProxyStyle::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
        applyInk(widget);
        return false;
    }
    // A note repaints only its text as it takes the keyboard, not the frame around it.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && toneFramed(widget) &&
        !qobject_cast<QLineEdit *>(widget))
        widget->update();
    if (event->type() != QEvent::Paint)
        return QProxyStyle::eventFilter(watched, event);
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        if (const std::optional<Dress> dress = buttonDress(button)) {
            QPainter painter(button);
            paintDress(painter, QRectF(button->rect()), *dress);
            paintLabel(painter, button, *dress, baseStyle());
            return true;
        }
    }
    if (auto *bar = qobject_cast<QScrollBar *>(widget)) {
        // The bar draws its track; its handle is the theme's.
        static_cast<QObject *>(bar)->event(event);
        const QStyleOptionSlider option = SliderState::of(bar);
        const QRect handle =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        if (handle.isValid()) {
            QPainter painter(bar);
            paintDress(painter, QRectF(handle), boxedDress(ThemeShades::current().scrollHandle, {}, 5));
        }
        return true;
    }
    if (const std::optional<Dress> dress = themeBox(widget)) {
        QPainter painter(widget);
        paintDress(painter, QRectF(widget->rect()), *dress);
    }
    if (toneFramed(widget)) {
        QWidget *field = widget;
        const QColor frame = focusFrameOf(field);
        if (!frame.isValid())
            return false;
        // The field draws itself first; its frame in the tone goes over the sheet's.
        static_cast<QObject *>(field)->event(event);
        QPainter painter(field);
        // 2 px wide, over the sheet's frame of the field's look (1.5 px on a form's field and a
        // list's search), on its corners.
        const QString look = lookOf(field);
        const qreal radius = look == QLatin1String("stripSearch")  ? 17
                             : look == QLatin1String("listSearch") ? 12
                                                                   : 10;
        Dress dress = boxedDress({}, frame, radius);
        dress.borderWidth = 2;
        paintDress(painter, QRectF(field->rect()), dress);
        return true;
    }
    if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        const QColor c = toneOfWidget(tabs);
        if (!c.isValid() || tabs->currentIndex() < 0)
            return false;
        // The tabs draw themselves; the chosen one is underlined in the tone.
        static_cast<QObject *>(tabs)->event(event);
        QPainter painter(tabs);
        const QRect tab = tabs->tabRect(tabs->currentIndex());
        painter.fillRect(QRect(tab.left(), tab.bottom() - 2, tab.width(), 3), c);
        return true;
    }
    if (const std::optional<Dress> dress = boxDress(widget)) {
        QPainter painter(widget);
        paintDress(painter, QRectF(widget->rect()), *dress);
    }
    return false;
}
