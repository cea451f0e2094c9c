#include "core/app_colors.h"
#include "widgets/look_parts.h"
#include "widgets/theme_shades.h"
#include "widgets/tone_table.h"

#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace LookParts {

namespace {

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
    const QColor ink = StyleLook::toneColor(button->property("ink").toString());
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

} // namespace

std::optional<Dress> buttonDress(const QPushButton *button)
{
    if (std::optional<Dress> dress = tonedButtonDress(button))
        return dress;
    return themeButtonDress(button);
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
