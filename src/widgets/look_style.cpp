#include "widgets/look_style.h"

#include "core/app_colors.h"
#include "widgets/look_parts.h"
#include "widgets/theme_shades.h"
#include "widgets/tone_table.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionProgressBar>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QStyleOptionTab>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <optional>

using namespace LookParts;

namespace {

LookStyle *g_style = nullptr;

// Marks a widget given a sheet of its own in the theme's colours.
constexpr const char *kSheeted = "_tolven_sheeted";

// Whether the style dresses `widget`: a look in a tone, an icon washed under the mouse, a part of a
// picker, a text in an ink. It watches those (their ink after each polish, a note's focus) and has
// the buttons among them show the mouse.
bool dressed(const QWidget *widget)
{
    if (textField(widget) || (qobject_cast<const QFrame *>(widget) &&
                              (widget->property("role").isValid() || widget->property("look").isValid())))
        return true;
    // A text's ink and a calendar's highlight go into the palette after the sheet's own at each
    // polish: the sheet gives the widget back the palette it had when first styled.
    if (inkOf(widget).isValid() || flag(widget, kInked) || calendarPart(widget))
        return true;
    if (widget->property("tone").isValid() || lookOf(widget) == QLatin1String("icon"))
        return true;
    static const QStringList pickerParts = {QStringLiteral("pickerOk"), QStringLiteral("pickerCancel"),
                                            QStringLiteral("pickerValue"), QStringLiteral("pickerPeriod"),
                                            QStringLiteral("pickerArrow")};
    return pickerParts.contains(widget->objectName()) && pickerTone(widget).isValid();
}

// A calendar's bar of month and year, filled with its picker's tone by the style (PE_Widget).
bool calendarBar(const QWidget *widget)
{
    return widget && widget->objectName() == QLatin1String("qt_calendar_navigationbar") &&
           pickerTone(widget).isValid();
}

// The days of a calendar, unframed on the picker's card.
bool calendarDays(const QWidget *widget)
{
    return widget && widget->objectName() == QLatin1String("qt_calendar_calendarview");
}

// A combo box's drop-down: a strip this wide at the right of its frame, the chevron centred in it.
constexpr int kDropDown = 24;
constexpr QSize kChevron(14, 14);
// A tick box's mark, square, its frame inside.
constexpr int kTickMark = 20;

const QIcon &chevronDown()
{
    static const QIcon icon(QStringLiteral(":/icons/chevron_down.svg"));
    return icon;
}

const QIcon &tickIcon()
{
    static const QIcon icon(QStringLiteral(":/icons/tick.svg"));
    return icon;
}

bool tickBox(const QWidget *widget)
{
    return widget && (widget->inherits("QCheckBox") || widget->inherits("QRadioButton"));
}

// The state of a widget in the table as `option` draws it: typed in while it has the keyboard,
// checked while on.
unsigned drawnState(const QWidget *widget, const QStyleOption *option)
{
    unsigned state = stateOf(widget) & ~(Typing | Checked);
    if (option->state & QStyle::State_HasFocus)
        state |= Typing;
    if (option->state & QStyle::State_On)
        state |= Checked;
    return state;
}

// A tab's text keeps this far from its sides and top, and as far from its bottom border.
constexpr QSize kTabPadding(12, 10);
// Room a tab's icon takes beside its text over what the bar counts for it.
constexpr int kTabIconGap = 12;

// The bottom border the chosen tab's underline covers; the others keep one a pixel thinner.
int tabUnderline(const QStyleOptionTab &tab)
{
    return tab.state & QStyle::State_Selected ? 3 : 2;
}

QFont tabFont(QFont font, const QStyleOptionTab &tab)
{
    font.setWeight(tab.state & QStyle::State_Selected ? QFont::DemiBold : QFont::Normal);
    return font;
}

// The room a tool button keeps around its icon, which is drawn no larger than the room left: 6 px
// a side, none around an icon button's, 8 px beside and 4 px over and under a picker's calendar's.
QMargins toolPadding(const QWidget *widget)
{
    if (widget && lookOf(widget) == QLatin1String("icon"))
        return {};
    if (widget && inCalendar(widget) && inPicker(widget))
        return {8, 4, 8, 4};
    return {6, 6, 6, 6};
}

// A horizontal bar is 6 px thick.
constexpr int kBarThickness = 6;

// Where the part done of a horizontal bar is drawn: from its start (its end when reversed), the
// done share of its length; a busy bar's half of its length, `offset` along, the rest of it running
// on from the other end as it passes the bar's end.
QList<QRect> doneParts(const QStyleOptionProgressBar &bar, int offset)
{
    const QRect whole = bar.rect;
    const bool busy = bar.minimum == bar.maximum;
    const double share =
        busy ? 0.5 : double(qint64(bar.progress) - bar.minimum) / double(qint64(bar.maximum) - bar.minimum);
    const int length = int(whole.width() * share);
    if (length <= 0)
        return {};
    QList<QRect> parts;
    if (!busy) {
        parts << QRect(whole.left(), whole.top(), length, whole.height());
    } else {
        const int start = whole.left() + offset;
        parts << QRect(start, whole.top(), length, whole.height());
        // As the sheet's drawing did: the part that runs on starts a pixel late.
        if (start + length > whole.right())
            parts << QRect(start - whole.width() + 1, whole.top(), length, whole.height());
    }
    const bool reversed = (bar.direction == Qt::RightToLeft) != bar.invertedAppearance;
    if (reversed)
        for (QRect &part : parts)
            part.moveRight(whole.left() + whole.right() - part.left());
    return parts;
}

// A line's or a note's fill and frame in its state, and its frame in its tone over them while
// typed in.
void paintField(QPainter &painter, const QRectF &area, const QWidget *field)
{
    painter.save();
    for (const std::optional<Dress> &dress : {fieldDress(field), focusFrame(field)})
        if (dress)
            paintDress(painter, area, *dress);
    painter.restore();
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

// The busy bars shown: the part done of each, half its length, slides 8 px along it 30 times a
// second from where it was when the bar was first painted, as long as the bar is shown and busy.
class LookStyle::BusyBars : public QObject
{
public:
    explicit BusyBars(QObject *parent) : QObject(parent)
    {
        m_tick.setInterval(1000 / kStepsPerSecond);
        connect(&m_tick, &QTimer::timeout, this, &LookStyle::BusyBars::step);
    }

    // How far the part done of `bar`, `length` px long, has slid.
    int offset(const QWidget *bar, int length)
    {
        auto shown = m_shown.find(bar);
        if (shown == m_shown.end()) {
            shown = m_shown.insert(bar, QElapsedTimer());
            shown->start();
            connect(bar, &QObject::destroyed, this, [this, bar] { m_shown.remove(bar); });
            m_tick.start();
        }
        return length > 0 ? int(shown->elapsed() * kStepsPerSecond / 1000 * kStep % length) : 0;
    }

private:
    static constexpr int kStepsPerSecond = 30;
    static constexpr qint64 kStep = 8;

    void step()
    {
        for (auto shown = m_shown.begin(); shown != m_shown.end();) {
            const auto *bar = qobject_cast<const QProgressBar *>(shown.key());
            if (bar && bar->isVisible() && !bar->window()->isMinimized() &&
                bar->minimum() == bar->maximum()) {
                const_cast<QProgressBar *>(bar)->update();
                ++shown;
            } else {
                disconnect(shown.key(), &QObject::destroyed, this, nullptr);
                shown = m_shown.erase(shown);
            }
        }
        if (m_shown.isEmpty())
            m_tick.stop();
    }

    QHash<const QObject *, QElapsedTimer> m_shown;
    QTimer m_tick;
};

LookStyle::LookStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_busyBars(new BusyBars(this))
{
}

void LookStyle::install()
{
    if (g_style)
        return;
    g_style = new LookStyle;
    QApplication::setStyle(g_style);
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
    if (element == PE_PanelLineEdit && qobject_cast<const QLineEdit *>(widget)) {
        // A line's fill and frames instead of the platform's panel; the sheet lays out its text.
        paintField(*painter, QRectF(option->rect), widget);
        return;
    }
    if ((element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton) && tickBox(widget)) {
        // The mark's fill and frame in its state, the tick inside the frame once ticked; a radio
        // button not chosen is the platform's.
        const unsigned state = drawnState(widget, option);
        const std::optional<Dress> mark = markDress(widget, state);
        if (!mark) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        paintDress(*painter, QRectF(option->rect), *mark);
        if (element == PE_IndicatorCheckBox && (state & Checked)) {
            const int frame = qRound(mark->borderWidth);
            tickIcon().paint(painter, option->rect.marginsRemoved(QMargins(frame, frame, frame, frame)));
        }
        painter->restore();
        return;
    }
    if (element == PE_Widget && calendarBar(widget)) {
        if (const std::optional<Dress> dress = boxDress(widget)) {
            painter->save();
            paintDress(*painter, QRectF(option->rect), *dress);
            painter->restore();
        }
        return;
    }
    if (element == PE_PanelButtonTool) {
        // A tool button's look under its icon, and no panel of the platform's.
        if (const auto *tool = qobject_cast<const QToolButton *>(widget)) {
            if (const std::optional<Dress> dress = toolDress(tool)) {
                painter->save();
                paintDress(*painter, QRectF(option->rect), *dress);
                painter->restore();
            }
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

void LookStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    if (element == CE_ShapedFrame && widget && toneFramed(widget)) {
        // A note's fill and frames instead of the platform's frame.
        paintField(*painter, QRectF(option->rect), widget);
        return;
    }
    const auto *tickOption = qstyleoption_cast<const QStyleOptionButton *>(option);
    if ((element == CE_CheckBox || element == CE_RadioButton) && tickOption && tickBox(widget)) {
        // The look's fill and frame, the mark, then the text beside it; the focus ring marks the
        // focus.
        const bool radio = element == CE_RadioButton;
        if (const std::optional<Dress> dress = tickDress(widget, drawnState(widget, option))) {
            painter->save();
            paintDress(*painter, QRectF(option->rect), *dress);
            painter->restore();
        }
        QStyleOptionButton part(*tickOption);
        part.rect = subElementRect(radio ? SE_RadioButtonIndicator : SE_CheckBoxIndicator, option, widget);
        proxy()->drawPrimitive(radio ? PE_IndicatorRadioButton : PE_IndicatorCheckBox, &part, painter,
                               widget);
        part.rect = subElementRect(radio ? SE_RadioButtonContents : SE_CheckBoxContents, option, widget);
        proxy()->drawControl(radio ? CE_RadioButtonLabel : CE_CheckBoxLabel, &part, painter, widget);
        return;
    }
    const auto *boxOption = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (element == CE_ComboBoxLabel && boxOption && qobject_cast<const QComboBox *>(widget)) {
        // The icon and the chosen text (or the placeholder) in the text's colour, inside the
        // padding and left of the drop-down.
        QRect edit = subControlRect(CC_ComboBox, boxOption, SC_ComboBoxEditField, widget);
        painter->save();
        painter->setClipRect(edit);
        if (!boxOption->currentIcon.isNull()) {
            constexpr int kIconGap = 6;
            const QIcon::Mode mode = boxOption->state & State_Enabled ? QIcon::Normal : QIcon::Disabled;
            const QPixmap pixmap = boxOption->currentIcon.pixmap(boxOption->iconSize, mode);
            const QRect icon = alignedRect(boxOption->direction, Qt::AlignLeft | Qt::AlignVCenter,
                                           QSize(boxOption->iconSize.width(), edit.height()), edit);
            drawItemPixmap(painter, icon, Qt::AlignCenter, pixmap);
            const int shift = boxOption->iconSize.width() + kIconGap;
            edit.translate(boxOption->direction == Qt::RightToLeft ? -shift : shift, 0);
        }
        if (!boxOption->currentText.isEmpty() && !boxOption->editable)
            proxy()->drawItemText(painter, edit, Qt::AlignLeft | Qt::AlignVCenter, boxOption->palette,
                                  boxOption->state & State_Enabled, boxOption->currentText, QPalette::Text);
        painter->restore();
        return;
    }
    const auto *button = qobject_cast<const QPushButton *>(widget);
    const auto *buttonOption = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (button && buttonOption) {
        switch (element) {
        case CE_PushButton: {
            // The bevel, then the label inside the padding; the focus ring marks the focus.
            drawControl(CE_PushButtonBevel, option, painter, widget);
            QStyleOptionButton label(*buttonOption);
            label.rect = subElementRect(SE_PushButtonContents, option, widget);
            drawControl(CE_PushButtonLabel, &label, painter, widget);
            return;
        }
        case CE_PushButtonBevel: {
            // The look's fill and border in the button's state, or a box in its tone (an icon's
            // wash under the mouse).
            std::optional<Dress> dress = buttonDress(button, *buttonOption);
            if (!dress)
                dress = boxDress(button);
            if (dress) {
                painter->save();
                paintDress(*painter, QRectF(option->rect), *dress);
                painter->restore();
            }
            return;
        }
        case CE_PushButtonLabel:
            paintLabel(*painter, *buttonOption, button, buttonDress(button, *buttonOption).value_or(Dress()),
                       baseStyle());
            return;
        default:
            break;
        }
    }
    if (element == CE_ShapedFrame && calendarDays(widget))
        return;
    const auto *frame = qobject_cast<const QFrame *>(widget);
    if (element == CE_ShapedFrame && frame) {
        // A frame's look in the theme's colours, then its look in a tone, under what it holds; a
        // frame the table dresses has no frame of the platform's.
        const std::optional<Dress> theme = frameBox(frame);
        const std::optional<Dress> toned = boxDress(frame);
        if (theme || toned) {
            painter->save();
            for (const std::optional<Dress> &dress : {theme, toned})
                if (dress)
                    paintDress(*painter, QRectF(frame->rect()), *dress);
            painter->restore();
            return;
        }
    }
    const auto *bar = qstyleoption_cast<const QStyleOptionProgressBar *>(option);
    if (bar && widget && (bar->state & State_Horizontal) &&
        (element == CE_ProgressBarGroove || element == CE_ProgressBarContents)) {
        // The track in the bar's look, then the part done over it, inside the bar.
        painter->save();
        if (element == CE_ProgressBarGroove) {
            if (const std::optional<Dress> track = progressDress(widget, Part::Track))
                paintDress(*painter, QRectF(bar->rect), *track);
        } else if (const std::optional<Dress> done = progressDress(widget, Part::Chunk)) {
            const int offset =
                bar->minimum == bar->maximum ? m_busyBars->offset(widget, bar->rect.width()) : 0;
            painter->setClipRect(bar->rect);
            for (const QRect &part : doneParts(*bar, offset))
                paintDress(*painter, QRectF(part), *done);
        }
        painter->restore();
        return;
    }
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (element == CE_TabBarTabShape && tab) {
        // No shape: the chosen tab is underlined in the bar's tone, across its bottom border.
        const QColor tone = widget ? toneOfWidget(widget) : QColor();
        if (tone.isValid() && (tab->state & State_Selected))
            painter->fillRect(QRect(tab->rect.left(), tab->rect.bottom() - 2, tab->rect.width(), 3), tone);
        return;
    }
    if (element == CE_TabBarTabLabel && tab) {
        // The icon and text inside the tab's padding and bottom border, the chosen one's text bold;
        // the focus ring marks the bar that has the keyboard, not a rectangle in the tab.
        QStyleOptionTab inner(*tab);
        inner.state &= ~State_HasFocus;
        inner.rect = tab->rect.adjusted(kTabPadding.width(), kTabPadding.height(), -kTabPadding.width(),
                                        -kTabPadding.height() - tabUnderline(*tab));
        const QFont font = painter->font();
        painter->setFont(tabFont(font, *tab));
        QProxyStyle::drawControl(element, &inner, painter, widget);
        painter->setFont(font);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void LookStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                   QPainter *painter, const QWidget *widget) const
{
    const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    if (control == CC_ToolButton && tool) {
        // Its panel, then its icon and text inside its padding; the focus ring marks the keyboard's
        // place, not a rectangle in the button.
        proxy()->drawPrimitive(PE_PanelButtonTool, tool, painter, widget);
        QStyleOptionToolButton label(*tool);
        label.rect = tool->rect.marginsRemoved(toolPadding(widget));
        // A calendar's month and year are written in their look's colour in every state.
        if (const std::optional<Dress> dress = widget ? calendarToolDress(widget) : std::nullopt;
            dress && dress->text.isValid())
            label.palette.setColor(QPalette::ButtonText, dress->text);
        proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
        return;
    }
    if (control == CC_ComboBox && qobject_cast<const QComboBox *>(widget)) {
        // The box's fill and frame in its state, the chevron in its drop-down; the label is drawn
        // after (CE_ComboBoxLabel).
        painter->save();
        if (const std::optional<Dress> dress = fieldDress(widget))
            paintDress(*painter, QRectF(option->rect), *dress);
        if (option->subControls & SC_ComboBoxArrow)
            chevronDown().paint(painter,
                                alignedRect(option->direction, Qt::AlignCenter, kChevron,
                                            subControlRect(control, option, SC_ComboBoxArrow, widget)));
        painter->restore();
        return;
    }
    const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
    if (control == CC_SpinBox && spin && styledBox(widget)) {
        // The box's fill and frame in its state; the line inside draws the text. No arrows are
        // drawn: the keys, the wheel and a click where the platform puts them step it.
        painter->save();
        if (const std::optional<Dress> dress = fieldDress(widget))
            paintDress(*painter, QRectF(option->rect), *dress);
        painter->restore();
        return;
    }
    if (control == CC_ScrollBar) {
        // A bar is its handle in the theme's colour on no track.
        const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (handle.isValid()) {
            painter->save();
            paintDress(*painter, QRectF(handle), boxedDress(ThemeShades::current().scrollHandle, {}, 5));
            painter->restore();
        }
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect LookStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                                const QWidget *widget) const
{
    if (control == CC_ComboBox && option && qobject_cast<const QComboBox *>(widget)) {
        // The text inside the frame and padding of the box's state, left of the drop-down, which
        // runs the height inside the frame.
        const FieldRoom room = boxRoom(widget, drawnState(widget, option));
        const QRect inside =
            option->rect.marginsRemoved(QMargins(room.border, room.border, room.border, room.border));
        switch (part) {
        case SC_ComboBoxFrame:
            return option->rect;
        case SC_ComboBoxEditField: {
            const QRect text = inside.marginsRemoved(room.padding);
            return visualRect(option->direction, text, text.adjusted(0, 0, -kDropDown, 0));
        }
        case SC_ComboBoxArrow:
            return alignedRect(option->direction, Qt::AlignRight | Qt::AlignVCenter,
                               QSize(kDropDown, inside.height()), inside);
        default:
            break;
        }
    }
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, part, widget);
    // No arrows: the handle runs the bar's whole length, no shorter than its least.
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect whole = bar->rect;
    const int length = horizontal ? whole.width() : whole.height();
    int handle = length;
    if (bar->maximum != bar->minimum) {
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        handle = int(qint64(bar->pageStep) * length / (range + bar->pageStep));
        const int least = proxy()->pixelMetric(PM_ScrollBarSliderMin, bar, widget);
        if (handle < least || range > INT_MAX / 2)
            handle = least;
        handle = std::min(handle, length);
    }
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                              length - handle, bar->upsideDown);
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(whole.left() + from, whole.top(), size, whole.height())
                          : QRect(whole.left(), whole.top() + from, whole.width(), size);
    };
    QRect rect;
    switch (part) {
    case SC_ScrollBarSlider:
        rect = along(start, handle);
        break;
    case SC_ScrollBarSubPage:
        rect = along(0, start);
        break;
    case SC_ScrollBarAddPage:
        rect = along(start + handle, length - start - handle);
        break;
    case SC_ScrollBarGroove:
        rect = whole;
        break;
    default:
        // The arrows take no room.
        break;
    }
    return visualRect(bar->direction, whole, rect);
}

QRect LookStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    const bool radio = element == SE_RadioButtonIndicator || element == SE_RadioButtonContents;
    if (tickBox(widget) && (radio || element == SE_CheckBoxIndicator || element == SE_CheckBoxContents)) {
        // The mark at the start of the room inside the look's frame and padding, centred down it;
        // the text after it and the spacing.
        const QRect inside = option->rect.marginsRemoved(tickRoom(widget).inset());
        const int width =
            proxy()->pixelMetric(radio ? PM_ExclusiveIndicatorWidth : PM_IndicatorWidth, option, widget);
        const int height =
            proxy()->pixelMetric(radio ? PM_ExclusiveIndicatorHeight : PM_IndicatorHeight, option, widget);
        const QRect mark(inside.x(), inside.y() + (inside.height() - height) / 2, width, height);
        if (element == SE_CheckBoxIndicator || element == SE_RadioButtonIndicator)
            return visualRect(option->direction, inside, mark);
        const int spacing = proxy()->pixelMetric(radio ? PM_RadioButtonLabelSpacing : PM_CheckBoxLabelSpacing,
                                                 option, widget);
        const QRect text(mark.right() + 1 + spacing, inside.y(), inside.width() - width - spacing,
                         inside.height());
        return visualRect(option->direction, option->rect, text);
    }
    const auto *button = qobject_cast<const QPushButton *>(widget);
    if (button && (element == SE_PushButtonContents || element == SE_PushButtonFocusRect)) {
        const ButtonBox box = buttonBox(button);
        return option->rect.marginsRemoved(box.padding +
                                           QMargins(box.border, box.border, box.border, box.border));
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QSize LookStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                                  const QWidget *widget) const
{
    if (type == CT_ProgressBar && option && (option->state & State_Horizontal))
        return {contents.width(), kBarThickness};
    // A tool button's icon and text, its padding and the 3 px more the sheet gave them.
    if (type == CT_ToolButton)
        return contents.grownBy(toolPadding(widget)) + QSize(3, 3);
    // A combo box's text and its drop-down (two pixels to spare), inside its frame and padding at
    // rest.
    if (type == CT_ComboBox && qobject_cast<const QComboBox *>(widget))
        return (contents + QSize(kDropDown + 2, 0))
            .grownBy(boxRoom(widget, stateOf(widget) & ~Typing).inset());
    if ((type == CT_CheckBox || type == CT_RadioButton) && tickBox(widget)) {
        // The mark, the spacing and the text, inside the look's frame and padding.
        const bool radio = type == CT_RadioButton;
        const QSize mark(
            proxy()->pixelMetric(radio ? PM_ExclusiveIndicatorWidth : PM_IndicatorWidth, option, widget),
            proxy()->pixelMetric(radio ? PM_ExclusiveIndicatorHeight : PM_IndicatorHeight, option, widget));
        const int spacing = proxy()->pixelMetric(radio ? PM_RadioButtonLabelSpacing : PM_CheckBoxLabelSpacing,
                                                 option, widget);
        return QSize(contents.width() + mark.width() + spacing, std::max(contents.height(), mark.height()))
            .grownBy(tickRoom(widget).inset());
    }
    const auto *button = qobject_cast<const QPushButton *>(widget);
    const auto *buttonOption = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (button && buttonOption && type == CT_PushButton) {
        // Its icon and text measured in its look's font, no lower than its look's least, inside its
        // padding and border.
        const ButtonBox box = buttonBox(button);
        QSize inner = buttonContents(*buttonOption, buttonFont(button, box));
        inner.setHeight(std::max(inner.height(), box.minHeight));
        return inner.grownBy(box.padding + QMargins(box.border, box.border, box.border, box.border));
    }
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (type != CT_TabBarTab || !tab)
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    // The bar measured the text in its own font: the chosen tab's bold text is measured again.
    QSize size = contents;
    if (!tab->icon.isNull())
        size.rwidth() += kTabIconGap;
    const QFontMetrics bold(tabFont(widget ? widget->font() : QApplication::font(), *tab));
    const QSize text = bold.size(Qt::TextShowMnemonic, tab->text);
    size.rwidth() += text.width() - tab->fontMetrics.size(Qt::TextShowMnemonic, tab->text).width();
    size.setHeight(std::max(size.height(), text.height()));
    return size + QSize(2 * kTabPadding.width(), 2 * kTabPadding.height() + tabUnderline(*tab));
}

int LookStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // A bar 10 px thick whose handle is never shorter than 30 px.
    if (qobject_cast<const QScrollBar *>(widget)) {
        if (metric == PM_ScrollBarExtent)
            return 10;
        if (metric == PM_ScrollBarSliderMin)
            return 30;
    }
    // A spin box's frame is painted inside the sheet's padding and takes no room of its own.
    if (metric == PM_SpinBoxFrameWidth && styledBox(widget))
        return 0;
    // A line's or a note's frames are drawn inside the sheet's padding and take no room of their own;
    // a calendar's days have none.
    if (metric == PM_DefaultFrameWidth && widget && (toneFramed(widget) || calendarDays(widget)))
        return 0;
    // A tick box's mark and the spacing of its look.
    if (tickBox(widget)) {
        if (widget->inherits("QCheckBox") && (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight))
            return kTickMark;
        if (metric == PM_CheckBoxLabelSpacing || metric == PM_RadioButtonLabelSpacing) {
            if (const int spacing = tickRoom(widget).spacing; spacing >= 0)
                return spacing;
        }
    }
    // A held tool button's icon stays where it is.
    if (qobject_cast<const QToolButton *>(widget) &&
        (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical))
        return 0;
    // A tip's text sits as far inside its frame as it did when a sheet framed (1 px) and padded
    // (4 px) it: the sheet's 5 px came on top of the label's own margin (1 px more than this).
    if (metric == PM_ToolTipLabelFrameWidth)
        return 10;
    // A tab's room is its padding (sizeFromContents), and the chosen one does not rise.
    if (qobject_cast<const QTabBar *>(widget) &&
        (metric == PM_TabBarTabHSpace || metric == PM_TabBarTabVSpace ||
         metric == PM_TabBarTabShiftHorizontal || metric == PM_TabBarTabShiftVertical))
        return 0;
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
    // A calendar's bar takes its picker's tone from the style, not the highlight it fills itself
    // with.
    if (calendarBar(widget)) {
        widget->setAutoFillBackground(false);
        widget->setAttribute(Qt::WA_StyledBackground);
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
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        // Laid out and painted in the style's own functions, in its states under the mouse too.
        button->setAttribute(Qt::WA_Hover);
        return;
    }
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
    return QProxyStyle::eventFilter(watched, event);
}
