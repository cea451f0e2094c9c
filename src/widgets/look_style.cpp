#include "widgets/look_style.h"

#include "core/app_colors.h"
#include "widgets/app_theme.h"
#include "widgets/style_look.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>
#include <optional>

namespace {

LookStyle *g_style = nullptr;

// Marks a widget whose palette carries the text colour of its `ink`.
constexpr const char *kInked = "_tolven_inked";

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

// A button's own description of its state (the mouse over it only once it moved there, as the
// sheet's `:hover` has it), which QPushButton keeps to its kind. Named through this class, the
// protected member is reached by a pointer to QPushButton's own member, so the button is never
// taken for an object of this class.
class ButtonState : public QPushButton
{
public:
    static QStyleOptionButton of(const QPushButton *button)
    {
        QStyleOptionButton option;
        void (QPushButton::*describe)(QStyleOptionButton *) const = &ButtonState::initStyleOption;
        (button->*describe)(&option);
        return option;
    }
};

// Whether `widget` is drawn under the mouse, as the sheet's `:hover` has it.
bool drawnHovered(const QWidget *widget)
{
    QStyleOption option;
    option.initFrom(widget);
    return widget->isEnabled() && option.state.testFlag(QStyle::State_MouseOver);
}

QColor cardColor()
{
    return AppTheme::isDark() ? AppColors::bCard : QColor(Qt::white);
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
    // The side whose corners are rounded (left and right: all four), the others square.
    Qt::Edges roundedSide = Qt::LeftEdge | Qt::RightEdge;
    bool leftAligned = false;
};

Dress filledDress(const QColor &fill, qreal radius)
{
    Dress dress;
    dress.fill = fill;
    dress.radius = radius;
    dress.text = Qt::white;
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
std::optional<Dress> buttonDress(const QPushButton *button)
{
    const QString look = lookOf(button);
    const bool enabled = button->isEnabled();
    const bool hover = enabled && ButtonState::of(button).state.testFlag(QStyle::State_MouseOver);
    const bool chosen = flag(button, "chosen");
    const bool dark = AppTheme::isDark();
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
    if (button->parentWidget() && button->parentWidget()->objectName() == QLatin1String("typeTrack"))
        return chosen ? std::optional(filledDress(c, 10)) : std::nullopt;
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
        Dress dress = boxedDress(cardColor(), washed(c, 120), 10);
        dress.text = !flag(button, "picked")   ? AppColors::grey
                     : flag(button, "trouble") ? AppColors::appRed
                                               : AppTheme::textColor(dark);
        dress.leftAligned = true;
        return dress;
    }
    if (look == QLatin1String("returnTab"))
        return chosen ? std::optional(inkedDress(c, 0)) : std::nullopt;
    if (flag(button, "selected") && button->parentWidget() &&
        button->parentWidget()->objectName() == QLatin1String("HomeTabBar"))
        return inkedDress(c, 0);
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
    const bool dark = AppTheme::isDark();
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
        return boxedDress(c.isValid() ? washed(c, 36) : QColor(255, 255, 255, 56), {}, 11);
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
        return boxedDress(cardColor(), washed(c, 90), 12);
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
    if (name == QLatin1String("HeaderBand"))
        return boxedDress(c, {}, 16);
    if (name == QLatin1String("NoteCard"))
        return boxedDress(washed(c, 30), washed(c, 120), 14);
    if (name == QLatin1String("balanceCard"))
        return boxedDress(washed(c, 30), washed(c, 70), 12);
    if (name == QLatin1String("kindSwitch"))
        return boxedDress({}, washed(c, 150), 12);
    if (name == QLatin1String("totalCard"))
        return boxedDress(cardColor(), washed(c, 90), 14);
    if (name == QLatin1String("versionChip"))
        return boxedDress(washed(c, 26), washed(c, 80), 12);
    return {};
}

// The rounded rectangle of `rect`, with square corners away from `side`.
QPainterPath roundedOutline(const QRectF &rect, qreal radius, Qt::Edges side)
{
    QPainterPath path;
    if (side == (Qt::LeftEdge | Qt::RightEdge)) {
        path.addRoundedRect(rect, radius, radius);
        return path;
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
        painter.drawPath(roundedOutline(area, dress.radius, dress.roundedSide));
    }
    if (dress.border.isValid()) {
        const qreal half = dress.borderWidth / 2;
        painter.setPen(QPen(dress.border, dress.borderWidth, dress.borderStyle, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedOutline(area.adjusted(half, half, -half, -half),
                                        std::max<qreal>(dress.radius - half, 0), dress.roundedSide));
    }
}

// A field in a tone framed in it while typed in.
QColor focusFrameOf(const QLineEdit *field)
{
    if (!field->hasFocus())
        return {};
    const QString look = lookOf(field);
    if (look != QLatin1String("formField") && look != QLatin1String("stripSearch"))
        return {};
    return toneOfWidget(field);
}

// The text colour a label's `ink` (or its look in a tone) gives it, or an invalid colour.
QColor inkOf(const QWidget *widget)
{
    if (!qobject_cast<const QLabel *>(widget))
        return {};
    const QString ink = widget->property("ink").toString();
    if (ink == QLatin1String("muted"))
        return AppTheme::isDark() ? AppColors::bMutedText : AppColors::wMutedText;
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
        return tone.isValid() ? tone : QColor(Qt::white);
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

// Gives `widget` the text colour of its ink (a calendar's part the highlight of its picker), or
// takes back one given before. A sheet passes no palette from a widget to its children, so each
// part takes its own.
void applyInk(QWidget *widget)
{
    if (calendarPart(widget)) {
        const QColor tone = pickerTone(widget);
        if (tone.isValid() && widget->palette().color(QPalette::Highlight) != tone) {
            QPalette palette;
            palette.setColor(QPalette::Highlight, tone);
            widget->setPalette(palette);
        }
        return;
    }
    const QColor ink = inkOf(widget);
    if (ink.isValid()) {
        if (flag(widget, kInked) && widget->palette().color(QPalette::WindowText) == ink &&
            widget->palette().color(QPalette::Text) == ink)
            return;
        QPalette palette;
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
            palette.setColor(role, ink);
        widget->setPalette(palette);
        widget->setProperty(kInked, true);
    } else if (flag(widget, kInked)) {
        widget->setPalette(QPalette());
        widget->setProperty(kInked, false);
    }
}

// Whether the style may paint something of `widget`: a look in a tone, an icon washed under the
// mouse, a part of a picker.
bool dressed(const QWidget *widget)
{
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
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void LookStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    dress(widget);
}

void LookStyle::restyle(QWidget *widget)
{
    if (g_style)
        g_style->dress(widget);
    widget->update();
}

void LookStyle::dress(QWidget *widget)
{
    applyInk(widget);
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
    if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        const QColor frame = focusFrameOf(field);
        if (!frame.isValid())
            return false;
        // The field draws itself first; its frame in the tone goes over the sheet's.
        static_cast<QObject *>(field)->event(event);
        QPainter painter(field);
        // 2 px wide, as the sheet draws the 1.5 px frame of a form's field.
        Dress dress = boxedDress({}, frame, lookOf(field) == QLatin1String("stripSearch") ? 17 : 10);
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
