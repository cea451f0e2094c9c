#pragma once

#include "db/records.h"
#include "trade/all_returns_controller.h"
#include "trade/purchase_sales_controller.h"

#include <QPointer>
#include <QWidget>

class CardMenu;
class EmptyState;
class InvoiceSearchBar;
class QLabel;
class QPushButton;
class QStackedWidget;
class ReturnListModel;
class TradeListView;

// Every active sale return and purchase return in two tabs with a search by return number. A tap
// opens the return's details sheet; a right click or long press opens a menu to view the details or
// delete the return. Registers its AllReturnsController, which goes with the page.
class AllReturnsScreen : public QWidget
{
    Q_OBJECT

public:
    AllReturnsScreen(PurchaseSalesController &shop, AllReturnsController &tabs, QWidget *parent = nullptr);
    ~AllReturnsScreen() override;

    AllReturnsController *controller() const { return m_tabsState; }
    QPushButton *tabButton(int index) const { return m_tabButtons.value(index); }
    InvoiceSearchBar *searchBar(int index) const { return m_pages.value(index).search; }
    TradeListView *list(int index) const { return m_pages.value(index).list; }
    ReturnListModel *model(int index) const { return m_pages.value(index).model; }
    // "empty", "list" or "noMatch" for tab `index`, and the texts of those states.
    QString shownState(int index) const;
    QString emptyText(int index) const;
    QString noMatchText(int index) const;

    void showReturnDetails(const ProductReturn &row);
    void showDeleteConfirmation(const ProductReturn &row);
    CardMenu *contextMenu(const ProductReturn &row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct TabPage
    {
        QStackedWidget *body = nullptr;
        InvoiceSearchBar *search = nullptr;
        QStackedWidget *results = nullptr;
        TradeListView *list = nullptr;
        ReturnListModel *model = nullptr;
        EmptyState *empty = nullptr;
        EmptyState *noMatch = nullptr;
    };

    QWidget *buildTabBar();
    QWidget *buildTabPage(int index);
    void showTab(int index);
    void showPage(int index);
    void placeIndicator();
    void restyleTabs();

    QPointer<PurchaseSalesController> m_shop;
    QPointer<AllReturnsController> m_tabsState;
    QWidget *m_tabBar = nullptr;
    QWidget *m_indicator = nullptr;
    QList<QPushButton *> m_tabButtons;
    QStackedWidget *m_tabPages = nullptr;
    QList<TabPage> m_pages;
};
