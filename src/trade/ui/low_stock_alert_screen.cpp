/*
 * Shows the products at or below their minimum stock as a read-only list of cards, and switches to
 * a green empty state when the list has no rows. ProductListModel, built with its second argument
 * set to true, supplies the rows, and ProductRowDelegate paints them. refresh picks the page from
 * the model's row count after every reset, insertion or removal.
 */
#include "trade/ui/low_stock_alert_screen.h"

#include "trade/purchase_sales_controller.h"
#include "trade/ui/product_list_model.h"
#include "trade/ui/trade_widgets.h"
#include "widgets/book_theme.h"
#include "widgets/empty_state.h"
#include "widgets/page_lifetime.h"
#include "widgets/title_bar.h"

#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

LowStockAlertScreen::LowStockAlertScreen(PurchaseSalesController &shop, QWidget *parent)
    : QWidget(parent), m_controller(&shop)
{
    setObjectName(QStringLiteral("LowStockAlertScreen"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new TitleBar(QStringLiteral("Low Stock Alert")));
    m_pages = new QStackedWidget;
    m_empty = tradeEmptyState(BookTheme::Icon::Check, QStringLiteral("All products are in stock!"),
                              QStringLiteral("No low stock alerts"), BookTheme::green());
    m_pages->addWidget(m_empty);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("lowStockList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // Uniform sizes let the view measure a single row and use that size for all of them.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setProperty("look", QStringLiteral("cards"));
    // The model is parented to the screen, not to the list.
    m_model = new ProductListModel(m_controller, true, this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ProductRowDelegate(true, m_list));
    m_pages->addWidget(m_list);
    outer->addWidget(m_pages, 1);
    // The list changes row by row; the empty page follows its count.
    connect(m_model, &QAbstractItemModel::modelReset, this, &LowStockAlertScreen::refresh);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &LowStockAlertScreen::refresh);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &LowStockAlertScreen::refresh);
    // Picks the right page before any model signal arrives.
    refresh();
}

LowStockAlertScreen::~LowStockAlertScreen()
{
    // The controller pointer reads null here if the controller was closed first.
    PageLifetime::disconnectFrom(m_model, {m_controller.data()});
}

void LowStockAlertScreen::refresh()
{
    // The cast gives both arms of the conditional one type, since EmptyState and QListView share
    // only QWidget.
    m_pages->setCurrentWidget(m_model->rowCount() == 0 ? static_cast<QWidget *>(m_empty) : m_list);
}
