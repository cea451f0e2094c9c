#pragma once

#include "core/book_icons.h"
#include "core/controller.h"
#include "trade/purchase_sales_controller.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

struct ProductReturn;

// One tab of the returns list.
struct ReturnTabItem
{
    QString label;
    BookIcon activeIcon;
    BookIcon inactiveIcon;
    QColor color;
};

// The returns list's own state: the chosen tab and the one search text both tabs share, and the
// invoice number of the document each return was made against. Registered by the returns screen
// and removed with it, so every opening starts on the first tab with an empty search.
class AllReturnsController : public Controller
{
    Q_OBJECT

public:
    // Lists the returns `shop` holds, with the invoice numbers of its documents.
    explicit AllReturnsController(PurchaseSalesController &shop, QObject *parent = nullptr);

    void onInit() override;

    const QList<ReturnTabItem> &tabs() const { return m_tabs; }
    int selectedTabIndex() const { return m_selectedTabIndex; }
    // A settled change of tab; it empties the search.
    void selectTab(int index);
    const QString &searchQuery() const { return m_searchQuery; }
    QString updateSearch(const QString &text);
    void clearSearch();

    // The returns of tab `index` that the search keeps, in list order: every one while the search
    // is empty, else those whose number contains it, ignoring case.
    QList<ProductReturn> shownReturns(int index) const;
    // The invoice number of the sale or purchase the return was made against, of any status, or
    // "N/A" when no such document exists; empty while the table is first read. Read from one table
    // built on each load of the lists, on a worker.
    QString originalInvoice(const ProductReturn &row) const;
    // Whether the table of invoice numbers is being read.
    bool isLoading() const { return m_reading; }

signals:
    void selectedTabIndexChanged(int index);
    void searchQueryChanged(const QString &query);
    // Emitted together with searchQueryChanged when the search is cleared, so the field follows.
    void searchCleared();
    void originalInvoicesChanged();

private:
    void rebuildOriginalInvoices();

    QPointer<PurchaseSalesController> m_shop;
    QList<ReturnTabItem> m_tabs;
    int m_selectedTabIndex = 0;
    QString m_searchQuery;
    // Invoice numbers by document id, for the sale returns and the purchase returns.
    QHash<qint64, QString> m_saleNumbers;
    QHash<qint64, QString> m_purchaseNumbers;
    // Reads of the table asked for, and whether the latest is still out.
    quint64 m_requests = 0;
    bool m_reading = false;
};
