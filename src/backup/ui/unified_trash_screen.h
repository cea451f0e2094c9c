#pragma once

#include "backup/trash_controller.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class CardMenu;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The rows of the trash list: the controller's filtered items.
class TrashListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // A list of its own (another chip): the model resets.
    void setItems(const QList<TrashItem> &items);
    // The same list after a change: the rows of items gone are removed, new ones inserted at their
    // places and changed ones repainted, so that the view keeps its scroll position. A list whose
    // kept items changed their order resets the model.
    void updateItems(const QList<TrashItem> &items);
    const TrashItem &itemAt(int row) const { return m_items.at(row); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<TrashItem> m_items;
};

// Paints a trash tile: the kind's avatar, title, subtitle, kind badge and date, the amount and the
// menu button. Painting only, no widget per row.
class TrashItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    static QRect menuButtonRect(const QRect &rowRect);
    // "৳ 1235": whole taka, halves away from zero, no separators.
    static QString amountText(double amount);
    static QString dateText(const QDateTime &date);
    static QString kindLabel(TrashItemType type);
    static QColor kindColor(TrashItemType type);

signals:
    void menuRequested(int row, const QPoint &globalPos);
};

// The trash: "Trash" with its two bulk actions, the kind chips, the count strip and the tiles. It
// registers its own TrashController, which lives as long as the page.
class UnifiedTrashScreen : public QWidget
{
    Q_OBJECT

public:
    explicit UnifiedTrashScreen(TrashController &trash, QWidget *parent = nullptr);

    TrashController *controller() const { return m_controller; }
    QToolButton *restoreAllButton() const { return m_restoreAll; }
    QToolButton *emptyTrashButton() const { return m_emptyTrash; }
    QPushButton *chip(const QString &label) const;
    QLabel *countStrip() const { return m_count; }
    QListView *list() const { return m_list; }
    TrashListModel *model() const { return m_model; }
    // The page the body shows: "loading", "empty" or "list".
    QString bodyState() const;
    QLabel *emptyTitle() const { return m_emptyTitle; }

    // The tile menu of a row (opened by its button); its two actions are "Restore" and "Delete Forever".
    QMenu *showItemMenu(int row, const QPoint &globalPos);
    // The same menu, not shown yet; null for a row that is not there.
    CardMenu *itemMenu(int row);

private:
    // Construction steps, top to bottom.
    void buildTitleBar(QVBoxLayout *layout);
    void buildFilterChips(QVBoxLayout *layout);
    void buildBody(QVBoxLayout *layout);
    void connectController();

    // The chosen chip's look and the list of its kind.
    void showFilter();
    void refresh();

    QPointer<TrashController> m_controller;
    QToolButton *m_restoreAll;
    QToolButton *m_emptyTrash;
    QList<QPushButton *> m_chips;
    QLabel *m_count;
    QStackedWidget *m_body;
    QLabel *m_emptyTitle = nullptr;
    QListView *m_list;
    TrashListModel *m_model;
    TrashItemDelegate *m_delegate;
    // The hold on the application's input while the controller is busy.
    QPointer<QObject> m_inputHold;
};
