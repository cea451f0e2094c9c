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

// A reorderable list of a controller's records, shown by name with the record's id as user data.
template <class Record> class NamedRecordListModel : public ReorderableListModel
{
public:
    using ReorderableListModel::ReorderableListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(records().size());
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (role == Qt::DisplayRole)
            return recordAt(index.row()).name;
        if (role == Qt::UserRole)
            return recordAt(index.row()).id;
        return {};
    }

    const Record &recordAt(int row) const { return records().at(row); }

protected:
    // The controller's current list, in display order.
    virtual const QList<Record> &records() const = 0;
};
