#pragma once

#include <QPointer>
#include <QWidget>

class ProductListModel;
class PurchaseSalesController;
class QListView;
class QStackedWidget;
class EmptyState;

// The products at or below their minimum stock, in the order of the product list (newest first),
// read-only.
class LowStockAlertScreen : public QWidget
{
    Q_OBJECT

public:
    explicit LowStockAlertScreen(PurchaseSalesController &shop, QWidget *parent = nullptr);
    ~LowStockAlertScreen() override;

    QListView *list() const { return m_list; }
    ProductListModel *model() const { return m_model; }
    EmptyState *emptyState() const { return m_empty; }

private:
    void refresh();

    // The registry may close the controller before the page goes (at exit).
    QPointer<PurchaseSalesController> m_controller;
    QStackedWidget *m_pages;
    EmptyState *m_empty;
    QListView *m_list;
    ProductListModel *m_model;
};
