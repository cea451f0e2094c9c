/*
 * Paints each row as an inset card with the menu dots at its right end, and lets a subclass paint
 * its content between the two. The card and button rectangles come from static helpers, so
 * painting and click testing share one geometry. On a left-button release, a subclass button gets
 * first claim through takeLeftClick. Otherwise a click on the dots, or a right-button release
 * anywhere on the row, emits menuRequested with the row and the global position.
 */
#include "widgets/card_row_delegate.h"

#include "widgets/book_theme.h"

#include <QMouseEvent>
#include <QPainter>

CardRowDelegate::CardRowDelegate(int rowHeight, QObject *parent)
    : QStyledItemDelegate(parent), m_rowHeight(rowHeight)
{
}

QRect CardRowDelegate::cardRect(const QRect &rowRect)
{
    // Insets the card 12 px on each side and 4 px top and bottom, leaving an 8 px gap between
    // stacked cards. For example, a row at (0,0) of 400x60 gives a card spanning x 12..387 and y
    // 4..55.
    return rowRect.adjusted(12, 4, -12, -4);
}

QRect CardRowDelegate::menuButtonRect(const QRect &rowRect)
{
    const QRect card = cardRect(rowRect);
    // A 30x32 button ending 5 px inside the card's right edge, vertically centred. With that card,
    // right 387 gives x 353..382, and centre y 29 gives y 13..44.
    return QRect(card.right() - 34, card.center().y() - 16, 30, 32);
}

QSize CardRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Before the view has laid the row out, its width can be 0, so 360 is used then; the height is
    // always the one given to the constructor.
    return {option.rect.width() > 0 ? option.rect.width() : 360, m_rowHeight};
}

void CardRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const bool dark = ThemeShades::current().dark;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    BookTheme::paintListCard(*painter, card, dark);
    paintContent(*painter, option, index, card, dark);
    BookTheme::paintMenuDots(*painter, menuButtonRect(option.rect), dark);
    painter->restore();
}

bool CardRowDelegate::takeLeftClick(const QPoint &, const QRect &, int)
{
    // By default no button on the row takes a click.
    return false;
}

bool CardRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                  const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        // Asked first, so a subclass button wins a left click over the menu button.
        if (mouse->button() == Qt::LeftButton && takeLeftClick(pos, option.rect, index.row()))
            return true;
        if ((mouse->button() == Qt::LeftButton && menuButtonRect(option.rect).contains(pos)) ||
            mouse->button() == Qt::RightButton) {
            emit menuRequested(index.row(), mouse->globalPosition().toPoint());
            return true;
        }
    }
    // Every other event, button presses included, goes to the base delegate, so the menu opens on
    // release only.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
