#pragma once

#include "db/records.h"

#include <QPointer>
#include <QWidget>

class ProductListModel;
class PurchaseSalesController;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class EmptyState;
class TitleBar;

// Every active product with its stock, prices and low-stock mark. A tap shows the product's
// details; right click or press-and-hold opens its menu (Edit, Delete); "Add" opens the form.
class ProductsListScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ProductsListScreen(PurchaseSalesController &shop, QWidget *parent = nullptr);
    ~ProductsListScreen() override;

    QListView *list() const { return m_list; }
    ProductListModel *model() const { return m_model; }
    EmptyState *emptyState() const { return m_empty; }
    QPushButton *addButton() const { return m_add; }

    // The row menu of `product`: "Edit", and "Delete", which can be chosen only at a stock of
    // exactly 0. The caller opens (or inspects) it; it deletes itself when closed.
    QMenu *productMenu(const Product &product);
    // The details dialog of `product`, opened without blocking.
    QWidget *showDetails(const Product &product);
    void confirmDelete(const Product &product);

    static void openForm(const std::optional<Product> &product = std::nullopt);

private:
    void refresh();

    // The registry may close the controller before the page goes (at exit).
    QPointer<PurchaseSalesController> m_controller;
    TitleBar *m_titleBar;
    QPushButton *m_add;
    QStackedWidget *m_pages;
    EmptyState *m_empty;
    QListView *m_list;
    ProductListModel *m_model;
};
