#pragma once

#include <QStyledItemDelegate>

// A list row drawn as a card with a menu button (three dots) at its right end: the category and
// wallet lists. It paints the card and the dots around what a subclass paints, sizes the row, and
// asks for the row's menu on a click on the dots or a right-click anywhere on the row.
class CardRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    CardRowDelegate(int rowHeight, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const final;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const final;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) final;

    static QRect cardRect(const QRect &rowRect);
    static QRect menuButtonRect(const QRect &rowRect);

signals:
    void menuRequested(int row, const QPoint &globalPos);

protected:
    // Paints the row's own content on its card; the painter is antialiased and restored afterwards.
    virtual void paintContent(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                              const QRect &card, bool dark) const = 0;
    // A left click at `pos` that a button of the row takes before the menu button does.
    virtual bool takeLeftClick(const QPoint &pos, const QRect &rowRect, int row);

private:
    int m_rowHeight;
};
