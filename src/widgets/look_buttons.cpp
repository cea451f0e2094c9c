#include "widgets/look_parts.h"
#include "widgets/theme_shades.h"
#include "widgets/tone_table.h"

#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace LookParts {

namespace {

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
    const QWidget *parent = button->parentWidget();
    return !parent ||
           (lookOf(parent) != QLatin1String("tabStrip") && lookOf(parent) != QLatin1String("typeTrack"));
}

// Where the table has a button in a tone: a picker's answer in the picker's, a text button in its
// ink, its look in its tone, a part of the strip it sits in.
QList<LookKey> tonedKeys(const QPushButton *button, unsigned state)
{
    const QColor tone = toneOfWidget(button);
    const QString parentLook = button->parentWidget() ? lookOf(button->parentWidget()) : QString();
    return {{QLatin1Char('#') + button->objectName(), state, pickerTone(button)},
            {QStringLiteral("ink"), state, StyleLook::toneColor(button->property("ink").toString())},
            {lookOf(button), state, tone},
            {parentLook.isEmpty() ? QString() : QStringLiteral("in:") + parentLook, state, tone}};
}

// Where the table has a button in the theme's colours: a shared outlined or text button under the
// look that lays it out, the shared filled look, or its look.
QList<LookKey> themeKeys(const QPushButton *button, unsigned state)
{
    const QString role = roleOf(button);
    if (role == QLatin1String("outlined") || role == QLatin1String("text"))
        return {{role + QLatin1Char('/') + lookOf(button), state, {}}, {role, state, {}}};
    if (filledLook(button))
        return {{QStringLiteral("filled"), state, {}}};
    return {{lookOf(button), state, {}}};
}

} // namespace

std::optional<Dress> buttonDress(const QPushButton *button)
{
    const QStyleOptionButton option = ButtonState::of(button);
    unsigned state = stateOf(button);
    if (button->isEnabled() && option.state.testFlag(QStyle::State_MouseOver))
        state |= Hover;
    if (option.state.testFlag(QStyle::State_Sunken))
        state |= Pressed;
    if (std::optional<Dress> dress = lookUp(Part::ToneButton, tonedKeys(button, state)))
        return dress;
    return lookUp(Part::Button, themeKeys(button, state));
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

} // namespace LookParts
