/*
 * Turns a view's internal drag of one row into a single reorder call wrapped in Qt's move
 * notifications, and skips resets asked for while that call runs.
 */
#include "book/ui/reorderable_list_model.h"

Qt::ItemFlags ReorderableListModel::flags(const QModelIndex &index) const
{
    // Drops land between rows, never on one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool ReorderableListModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                                    const QModelIndex &destinationParent, int destinationChild)
{
    if (count != 1 || sourceParent.isValid() || destinationParent.isValid() || sourceRow < 0 ||
        sourceRow >= rowCount() || destinationChild < 0 || destinationChild > rowCount())
        return false;
    // A destination equal to the row or one past it is no movement, so this succeeds without
    // calling reorder.
    if (destinationChild == sourceRow || destinationChild == sourceRow + 1)
        return true;
    beginMoveRows(QModelIndex(), sourceRow, sourceRow, QModelIndex(), destinationChild);
    m_moving = true;
    reorder(sourceRow, destinationChild);
    m_moving = false;
    endMoveRows();
    return true;
}

void ReorderableListModel::refresh()
{
    // Skipped while reorder runs, where endMoveRows already tells the views.
    if (m_moving)
        return;
    beginResetModel();
    endResetModel();
}
