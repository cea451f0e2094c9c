#include "widgets/look_parts.h"
#include "widgets/theme_shades.h"
#include "widgets/tone_table.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace LookParts {

namespace {

QString parentLook(const QPushButton *button)
{
    return button->parentWidget() ? lookOf(button->parentWidget()) : QString();
}

// A button of the shared filled look (brand green), whose corner and disabled colours are the
// theme's: no look of its own, and none from the strip it sits in or a picker's answers.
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
    const QString around = parentLook(button);
    return around != QLatin1String("tabStrip") && around != QLatin1String("typeTrack");
}

// Where the table has a button in a tone: a picker's answer in the picker's, a text button in its
// ink, its look in its tone, a part of the strip it sits in.
QList<LookKey> tonedKeys(const QPushButton *button, unsigned state)
{
    const QColor tone = toneOfWidget(button);
    const QString around = parentLook(button);
    return {{QLatin1Char('#') + button->objectName(), state, pickerTone(button)},
            {QStringLiteral("ink"), state, StyleLook::toneColor(button->property("ink").toString())},
            {lookOf(button), state, tone},
            {around.isEmpty() ? QString() : QStringLiteral("in:") + around, state, tone}};
}

// Where the table has a button in the theme's colours: a shared outlined or text button under the
// look that lays it out, the shared filled look, its look, or the strip it sits in.
QList<LookKey> themeKeys(const QPushButton *button, unsigned state)
{
    const QString role = roleOf(button);
    if (role == QLatin1String("outlined") || role == QLatin1String("text"))
        return {{role + QLatin1Char('/') + lookOf(button), state, {}}, {role, state, {}}};
    if (filledLook(button))
        return {{QStringLiteral("filled"), state, {}}};
    const QString around = parentLook(button);
    return {{lookOf(button), state, {}},
            {around.isEmpty() ? QString() : QStringLiteral("in:") + around, state, {}}};
}

} // namespace

// Where the table lays a button out: a picker's answer, the strip it sits in, what it fits, its
// look and its role, over the shared button.
ButtonBox buttonBox(const QPushButton *button, unsigned mouse)
{
    const unsigned state = stateOf(button) | mouse;
    const QString around = parentLook(button);
    const QString fit = button->property("fit").toString();
    const QString role = roleOf(button);
    return lookUpBox(
        {{inPicker(button) ? QStringLiteral("in:picker#") + button->objectName() : QString(), state, {}},
         {around.isEmpty() ? QString() : QStringLiteral("in:") + around, state, {}},
         {fit.isEmpty() ? QString() : QStringLiteral("fit:") + fit, state, {}},
         {lookOf(button), state, {}},
         {role.isEmpty() ? QString() : QStringLiteral("role:") + role, state, {}},
         {QStringLiteral("button"), state, {}}});
}

// The button's own font in its look's size and weight. The widget keeps its font: the sheet's
// layer would set back a font the style gave it as it polishes the widget again.
QFont buttonFont(const QPushButton *button, const ButtonBox &box)
{
    QFont font = button->font();
    font.setPixelSize(box.pixelSize);
    font.setWeight(QFont::Weight(box.weight));
    return font;
}

// The room of a button's icon and text as the button measures them, in `font`.
QSize buttonContents(const QStyleOptionButton &option, const QFont &font)
{
    QSize size(0, 0);
    if (!option.icon.isNull()) {
        constexpr int iconSpacing = 4;
        size = QSize(option.iconSize.width() + iconSpacing, option.iconSize.height());
    }
    // A button without a text is as high as one of four letters.
    const bool empty = option.text.isEmpty();
    const QSize text =
        QFontMetrics(font).size(Qt::TextShowMnemonic, empty ? QStringLiteral("XXXX") : option.text);
    if (!empty || size.width() == 0)
        size.rwidth() += text.width();
    if (!empty || size.height() == 0)
        size.setHeight(std::max(size.height(), text.height()));
    return size;
}

std::optional<Dress> buttonDress(const QPushButton *button, const QStyleOptionButton &option)
{
    unsigned state = stateOf(button);
    if (option.state.testFlag(QStyle::State_Enabled) && option.state.testFlag(QStyle::State_MouseOver))
        state |= Hover;
    if (option.state.testFlag(QStyle::State_Sunken))
        state |= Pressed;
    if (std::optional<Dress> dress = lookUp(Part::ToneButton, tonedKeys(button, state)))
        return dress;
    return lookUp(Part::Button, themeKeys(button, state));
}

// A button's icon and text in `dress.text` (on no fill of its own, the shared button's white text),
// in `option.rect`: centred, or aligned left as a sheet lays out such a text.
void paintLabel(QPainter &painter, const QStyleOptionButton &option, const QPushButton *button,
                const Dress &dress, const QStyle *base)
{
    const bool hovered =
        option.state.testFlag(QStyle::State_Enabled) && option.state.testFlag(QStyle::State_MouseOver);
    const ButtonBox box = buttonBox(button, hovered ? Hover : 0U);
    QStyleOptionButton label(option);
    label.palette.setColor(QPalette::ButtonText,
                           dress.text.isValid() ? dress.text : ThemeShades::current().onFill);
    QFont font = buttonFont(button, box);
    font.setUnderline(box.underlinedHovered && hovered);
    // The base style centres an icon and a text by the option's measure of the text.
    label.fontMetrics = QFontMetrics(font);
    painter.save();
    painter.setFont(font);
    if (!box.leftAligned) {
        base->drawControl(QStyle::CE_PushButtonLabel, &label, &painter, button);
        painter.restore();
        return;
    }
    // The icon first, then the text after a small gap.
    QRect textRect = label.rect;
    if (!label.icon.isNull()) {
        const QIcon::Mode mode = !option.state.testFlag(QStyle::State_Enabled)   ? QIcon::Disabled
                                 : option.state.testFlag(QStyle::State_HasFocus) ? QIcon::Active
                                                                                 : QIcon::Normal;
        const QPixmap pixmap =
            label.icon.pixmap(label.iconSize, painter.device()->devicePixelRatioF(), mode,
                              option.state.testFlag(QStyle::State_On) ? QIcon::On : QIcon::Off);
        const QSize size = pixmap.deviceIndependentSize().toSize();
        const QRect iconRect(textRect.x(), textRect.y() + (textRect.height() - size.height()) / 2,
                             size.width(), size.height());
        painter.drawPixmap(iconRect, pixmap);
        constexpr int iconSpacing = 4;
        textRect.setLeft(iconRect.right() + 1 + iconSpacing);
    }
    base->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                       label.palette, option.state.testFlag(QStyle::State_Enabled), label.text,
                       QPalette::ButtonText);
    painter.restore();
}

} // namespace LookParts
