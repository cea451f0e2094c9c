/*
 * Provides a rounded, frameless popup menu whose rows are painted by hand from properties set on
 * each action: a red destructive colour, a trailing icon, a grey note and a delete-item mark that
 * deleteItem() finds. addItem() builds the icon in the item's colour and runs the chosen callback
 * on a later event-loop pass, since the menu deletes itself on close. popupAt() keeps the menu
 * inside its parent's window, and resizeEvent() masks the corners round.
 */
#include "widgets/card_menu.h"

#include "core/app_colors.h"
#include "widgets/theme_palette.h"
#include "widgets/theme_shades.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

constexpr int kRadius = 10;
constexpr int kIconSize = 18;
const char *const kDestructive = "destructive";
const char *const kTrailingIcon = "trailingIcon";
const char *const kNote = "note";
const char *const kDeleteItem = "deleteItem";

} // namespace

// Flips the menu left or up only when it would overflow that edge and more room lies on the other
// side of the point, then clamps it inside the area. With an area 0..799 wide, a 200-wide menu and
// x = 700, 900 > 799 and 700 > 99, so x becomes 500; a menu larger than the area is pinned to its
// left or top edge.
QPoint popupPosition(const QSize &size, const QPoint &globalPos, const QRect &area)
{
    QPoint at = globalPos;
    if (at.x() + size.width() > area.right() && at.x() - area.left() > area.right() - at.x())
        at.rx() -= size.width();
    if (at.y() + size.height() > area.bottom() && at.y() - area.top() > area.bottom() - at.y())
        at.ry() -= size.height();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    return at;
}

CardMenu::CardMenu(QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("cardMenu"));
    // Deleted on close: each menu is built for a single showing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // The theme's style sheet gives the rows their size (by this object name); paintEvent() draws
    // them, each in its own colour and in the theme's colours at the time it opens.
}

QAction *CardMenu::addItem(const QString &text, const std::function<QIcon(const QColor &)> &icon,
                           std::function<void()> onChosen, bool destructive)
{
    QAction *action = addAction(text);
    // A destructive item is also the delete item; setDeleteItem() marks others without turning
    // them red.
    action->setProperty(kDestructive, destructive);
    action->setProperty(kDeleteItem, destructive);
    // The icon is built once, in the colour itemColor() gives at this moment.
    action->setIcon(icon(itemColor(action)));
    // Queued to the parent: the menu is gone (and deleted) by the time the item acts.
    QObject *context = parentWidget() ? static_cast<QObject *>(parentWidget()) : action;
    // Both the connection and the timer use the context, so the callback is dropped if that object
    // is deleted first.
    connect(action, &QAction::triggered, context,
            [context, onChosen = std::move(onChosen)] { QTimer::singleShot(0, context, onChosen); });
    return action;
}

void CardMenu::setDeleteItem(QAction *action)
{
    action->setProperty(kDeleteItem, true);
}

QAction *CardMenu::deleteItem() const
{
    // The first marked action wins; nullptr when none is marked.
    const QList<QAction *> items = actions();
    const auto found = std::find_if(items.cbegin(), items.cend(), [](const QAction *action) {
        return action->property(kDeleteItem).toBool();
    });
    return found == items.cend() ? nullptr : *found;
}

void CardMenu::setTrailingIcon(QAction *action, const QIcon &icon)
{
    action->setProperty(kTrailingIcon, icon);
}

QAction *CardMenu::addNote(const QString &text)
{
    QAction *note = addAction(text);
    // Disabled, so it cannot be chosen; paintEvent() draws it grey in its smaller font.
    note->setEnabled(false);
    note->setProperty(kNote, true);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    note->setFont(small);
    return note;
}

QColor CardMenu::itemColor(const QAction *action)
{
    if (action->property(kDestructive).toBool())
        return AppColors::appRed;
    // Every item that is not destructive takes the theme's picker text colour.
    return ThemeShades::current().pickerText;
}

void CardMenu::popupAt(const QPoint &globalPos)
{
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    // The window's rectangle in global coordinates; without a parent the area is invalid and the
    // menu opens exactly at the point.
    const QRect area = window ? QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) : QRect();
    // Measured before popping up, since the menu has no geometry of its own yet.
    const QSize size = sizeHint();
    popup(area.isValid() ? popupPosition(size, globalPos, area) : globalPos);
}

void CardMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = ThemeShades::current().dark;
    p.setPen(QPen(ThemePalette::tint(ThemePalette::grey(), dark ? 110 : 80), 1));
    p.setBrush(ThemeShades::current().card);
    // The half-pixel inset puts the 1 px border on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    for (QAction *action : actions()) {
        // Hidden rows and separators are skipped; a separator gets no line drawn.
        if (!action->isVisible() || action->isSeparator())
            continue;
        const QRect row = actionGeometry(action);
        // The icon sits 12 px in from the row's left, centred one pixel low; the text starts 12 px
        // past it and stops 8 px short of the right.
        const QRect icon(row.left() + 12, row.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        const QRect text = row.adjusted(icon.right() - row.left() + 12, 0, -8, 0);
        if (action->property(kNote).toBool()) {
            p.setPen(ThemePalette::grey());
            p.setFont(action->font());
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, action->text());
            continue;
        }
        // The hovered or keyboard-selected row gets a brand-coloured tint behind it.
        if (action == activeAction()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ThemePalette::tint(AppColors::appBrandColor, dark ? 60 : 36));
            p.drawRoundedRect(QRectF(row).adjusted(2, 1, -2, -1), 8, 8);
        }
        const QColor color = action->isEnabled() ? itemColor(action) : ThemePalette::grey();
        action->icon().paint(&p, icon, Qt::AlignCenter,
                             action->isEnabled() ? QIcon::Normal : QIcon::Disabled);
        if (const auto trailing = action->property(kTrailingIcon).value<QIcon>(); !trailing.isNull())
            trailing.paint(&p, QRect(row.right() - kIconSize - 6, icon.top(), kIconSize, kIconSize));
        p.setPen(color);
        p.setFont(font());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, action->text());
    }
}

void CardMenu::resizeEvent(QResizeEvent *event)
{
    QMenu::resizeEvent(event);
    // Without a compositor a popup has no transparent corners: the mask rounds them.
    QBitmap mask(size());
    // In a mask color0 hides and color1 shows; antialiasing is off because a bitmap has no partial
    // pixels.
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    p.drawRoundedRect(rect(), kRadius, kRadius);
    p.end();
    setMask(mask);
}
