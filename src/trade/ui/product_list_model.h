#pragma once

#include "db/records.h"
#include "widgets/row_following_model.h"

#include <QList>
#include <QStyledItemDelegate>

class PurchaseSalesController;

// The controller's active products as list rows, newest first as the controller keeps them; with
// lowOnly, only those at or below their minimum stock, in the same order. Follows every reload row
// by row.
class ProductListModel : public RowFollowingModel
{
    Q_OBJECT

public:
    ProductListModel(PurchaseSalesController *controller, bool lowOnly, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    const Product &productAt(int row) const { return m_rows.at(row); }

    void reload();

private:
    PurchaseSalesController *m_controller;
    bool m_lowOnly;
    QList<Product> m_rows;
};

// Draws a product row of the products list, or of the low-stock screen with `lowStockRow`.
class ProductRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ProductRowDelegate(bool lowStockRow, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_lowStockRow;
};
