#pragma once

#include "trade/purchase_sales_controller.h"
#include "trade/trade_document_actions.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class CardMenu;
class EmptyState;
class InvoiceSearchBar;
class QLabel;
class QStackedWidget;
class TradeListView;
class TransactionListModel;

// Every active sale or purchase, newest first, as tiles under the invoice number search. A tap
// opens the invoice; a right click or long press opens the document menu. The search text belongs
// to the screen: empty at each opening, kept while the controller's list reloads.
class TransactionListScreen : public QWidget
{
    Q_OBJECT

public:
    ~TransactionListScreen() override;

    DocumentKind kind() const { return m_kind; }
    InvoiceSearchBar *searchBar() const { return m_search; }
    TradeListView *list() const { return m_list; }
    TransactionListModel *model() const { return m_model; }
    TradeDocumentActions &actions() { return m_actions; }
    // Which page the body shows: "empty" (no documents), "list" or "noMatch".
    QString shownState() const;
    QString emptyText() const;
    QString noMatchText() const;

    void openMenu(int row, const QPoint &globalPos);
    // The row's menu, not shown yet.
    CardMenu *rowMenu(int row);

protected:
    TransactionListScreen(DocumentKind kind, PurchaseSalesController &shop, QWidget *parent);

private:
    void followSteps(const QList<RowStep> &steps);
    void showDocuments();
    void showQuery(const QString &query);

    DocumentKind m_kind;
    QPointer<PurchaseSalesController> m_shop;
    TradeDocumentActions m_actions;
    QStackedWidget *m_body;
    InvoiceSearchBar *m_search;
    QStackedWidget *m_results;
    TradeListView *m_list;
    TransactionListModel *m_model;
    EmptyState *m_empty;
    EmptyState *m_noMatch;
    // Set by a patch's steps, which the change that follows them needs not compare again.
    bool m_followedSteps = false;
};

// "All Sales".
class AllSalesScreen : public TransactionListScreen
{
    Q_OBJECT

public:
    explicit AllSalesScreen(PurchaseSalesController &shop, QWidget *parent = nullptr);
};

// "All Purchases"; its menu's first entry reads "Return to Supplier".
class AllPurchasesScreen : public TransactionListScreen
{
    Q_OBJECT

public:
    explicit AllPurchasesScreen(PurchaseSalesController &shop, QWidget *parent = nullptr);
};
