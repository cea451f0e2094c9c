#pragma once

#include <QAbstractListModel>

// A flat list model whose rows the user can drag to a new place. A list view in internal-move
// mode asks for moveRows with the destination counted before the dragged row is taken out, which
// is how the book's controllers take a reorder; the rows themselves live in a controller.
class ReorderableListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;

    // Refreshes the views after the controller's list changed (not during a move of its own).
    void refresh();

protected:
    // Moves the row in the controller; newIndex counts positions before the row is taken out.
    virtual void reorder(int oldIndex, int newIndex) = 0;

private:
    bool m_moving = false;
};
