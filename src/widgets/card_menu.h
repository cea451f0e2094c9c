#pragma once

#include <QIcon>
#include <QMenu>
#include <functional>

// Where a popup of `size` opens for a press at `globalPos`: below and to the right of it, or
// towards the side of `area` (global coordinates) with more room when it would not fit there.
QPoint popupPosition(const QSize &size, const QPoint &globalPos, const QRect &area);

// The menu of a list card (Edit, Delete, ...): rounded, in the theme's card colour, one row per
// item with its icon; a destructive item ("Delete") is red, text and icon. An item's action
// triggers after the menu has closed, so a dialog it opens does not sit under the closing menu.
class CardMenu : public QMenu
{
    Q_OBJECT

public:
    explicit CardMenu(QWidget *parent);

    // Adds an item; `icon` is painted in the item's colour (red when `destructive`).
    QAction *addItem(const QString &text, const std::function<QIcon(const QColor &)> &icon,
                     std::function<void()> onChosen, bool destructive = false);

    // The item the Delete key of a list chooses: a destructive item is one, and so is an item
    // marked here (a delete that is disabled, so drawn grey, not red).
    static void setDeleteItem(QAction *action);
    QAction *deleteItem() const;

    // A small icon at the item's right end (a hint why a disabled item cannot be chosen). A disabled
    // item is drawn grey.
    static void setTrailingIcon(QAction *action, const QIcon &icon);

    // A line of small grey text under the items so far, not an item itself: why one of them cannot
    // be chosen.
    QAction *addNote(const QString &text);

    // Opens the menu (deleted when it closes) at the place popupPosition() picks within the
    // parent's window.
    void popupAt(const QPoint &globalPos);

    // The colour an item's text and icon are drawn in.
    static QColor itemColor(const QAction *action);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
