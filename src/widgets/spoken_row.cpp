/*
 * Tells an active screen reader which cell of a focused item view is current. It finds the cell
 * through the view's accessible table and sends a focus event that names the cell by its child
 * index.
 */
#include "widgets/spoken_row.h"

#include <QAbstractItemView>
#include <QAccessible>

void tellCurrentRow(QAbstractItemView *view)
{
    if (!view || !view->hasFocus() || !QAccessible::isActive())
        return;
    const QModelIndex current = view->currentIndex();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    if (!current.isValid() || !list || !list->tableInterface())
        return;
    QAccessibleInterface *cell = list->tableInterface()->cellAt(current.row(), current.column());
    if (!cell)
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(list->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}
