/*
 * Builds the sales or purchases list screen: a title bar over a stack whose page 0 is the empty
 * state and page 1 a column with the search bar above a second stack of the tile list (page 0) and
 * the no-match state (page 1). A patch's steps are handed to the model row by row and set
 * m_followedSteps, so the changed signal after them only reapplies the query, while a change
 * without steps reloads the whole document list. showQuery picks both stacks' pages from the
 * model's counts. Taps, right clicks, long presses and keys turn a row into its document id and
 * open the invoice or the document menu.
 */
#include "trade/ui/transaction_list_screen.h"

#include "core/app_colors.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_display.h"
#include "trade/ui/document_menu.h"
#include "trade/ui/invoice_search_bar.h"
#include "trade/ui/transaction_list_model.h"
#include "widgets/book_theme.h"
#include "widgets/card_menu.h"
#include "widgets/empty_state.h"
#include "widgets/focus_ring.h"
#include "widgets/list_keys.h"
#include "widgets/page_lifetime.h"
#include "widgets/style_look.h"
#include "widgets/theme_palette.h"
#include "widgets/title_bar.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

} // namespace

TransactionListScreen::TransactionListScreen(DocumentKind kind, PurchaseSalesController &shop,
                                             QWidget *parent)
    : QWidget(parent), m_kind(kind), m_shop(&shop), m_actions(m_shop)
{
    const bool sale = kind == DocumentKind::Sale;
    setObjectName(sale ? QStringLiteral("AllSalesScreen") : QStringLiteral("AllPurchasesScreen"));
    const QColor color = sale ? AppColors::appBrandColor : AppColors::orange;
    const BookTheme::Icon icon = sale ? BookTheme::Icon::Sale : BookTheme::Icon::Purchase;
    FocusRing::setPageTone(this, color);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        new TitleBar(sale ? QStringLiteral("All Sales") : QStringLiteral("All Purchases"), this));

    // Page order matters: showQuery and shownState read index 0 as the empty state and 1 as the
    // content.
    m_body = new QStackedWidget;
    m_empty =
        new EmptyState([icon](const QColor &color, int size) { return BookTheme::pixmap(icon, color, size); },
                       sale ? QStringLiteral("No sales yet") : QStringLiteral("No purchases yet"));
    m_body->addWidget(m_empty);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_search = new InvoiceSearchBar(QStringLiteral("Search by invoice number..."));
    // Its frame shows the keyboard in the list's tone.
    StyleLook::set(m_search->field(), "tone", StyleLook::toneOf(color));
    column->addWidget(m_search);
    // Index 0 is the list, index 1 the no-match state, in the order added below.
    m_results = new QStackedWidget;
    m_model = new TransactionListModel(this);
    m_list = new TradeListView;
    m_list->setObjectName(QStringLiteral("transactionList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TransactionTileDelegate(color, icon, m_list));
    m_results->addWidget(m_list);
    m_noMatch = new EmptyState(BookTheme::Icon::Search, QString());
    m_results->addWidget(m_noMatch);
    column->addWidget(m_results, 1);
    m_body->addWidget(content);
    layout->addWidget(m_body, 1);

    connect(m_search, &InvoiceSearchBar::textEdited, this, &TransactionListScreen::showQuery);
    // Clearing sends an empty query, so the whole list shows again.
    connect(m_search, &InvoiceSearchBar::cleared, this, [this] { showQuery(QString()); });
    // The row is a row of what the model shows, so tileAt supplies the id even while a query
    // narrows the list.
    connect(m_list, &TradeListView::tapped, this,
            [this](int row) { m_actions.openInvoice(m_kind, m_model->tileAt(row).id); });
    connect(m_list, &TradeListView::menuRequested, this, &TransactionListScreen::openMenu);
    // Gives keyboard handling the same open and menu actions as the pointer, with the same card
    // margins.
    new ListKeys(m_list,
                 {.open =
                      [this](const QModelIndex &index) {
                          m_actions.openInvoice(m_kind, m_model->tileAt(index.row()).id);
                      },
                  .menu = [this](const QModelIndex &index) { return rowMenu(index.row()); }},
                 TradeListView::kCardMargins);
    // The ternary picks one of two signals of the same type, so a single connect serves both
    // kinds.
    connect(m_shop,
            sale ? &PurchaseSalesController::salesPatched : &PurchaseSalesController::purchasesPatched, this,
            &TransactionListScreen::followSteps);
    connect(m_shop,
            sale ? &PurchaseSalesController::salesChanged : &PurchaseSalesController::purchasesChanged, this,
            &TransactionListScreen::showDocuments);
    // Fills the list once at construction; later fills come from the controller's signals.
    showDocuments();
}

TransactionListScreen::~TransactionListScreen()
{
    // m_shop is a QPointer, so data() is null once the controller is gone.
    PageLifetime::disconnectFrom(this, {m_shop.data()});
}

void TransactionListScreen::followSteps(const QList<RowStep> &steps)
{
    // Null once the controller is destroyed; there is nothing left to read.
    if (!m_shop)
        return;
    m_followedSteps = true;
    if (m_kind == DocumentKind::Sale)
        m_model->followSteps(steps, m_shop->sales());
    else
        m_model->followSteps(steps, m_shop->purchases());
}

void TransactionListScreen::showDocuments()
{
    if (!m_shop)
        return;
    // The change the steps made is followed already.
    if (std::exchange(m_followedSteps, false)) {
        // The rows are current, but the pages must still be picked for the new counts.
        showQuery(m_model->query());
        return;
    }
    if (m_kind == DocumentKind::Sale)
        m_model->setDocuments(m_shop->sales());
    else
        m_model->setDocuments(m_shop->purchases());
    // The query typed so far is kept across a reload.
    showQuery(m_model->query());
}

void TransactionListScreen::showQuery(const QString &query)
{
    m_model->setQuery(query);
    // totalCount includes rows the first fill has not made yet, so a long list still filling is
    // not shown as empty.
    m_body->setCurrentIndex(m_model->totalCount() == 0 ? 0 : 1);
    const QString noun = m_kind == DocumentKind::Sale ? QStringLiteral("sales") : QStringLiteral("purchases");
    m_noMatch->setTitle(QStringLiteral("No %1 found for \"%2\"").arg(noun, query));
    // With documents but no matches, e.g. three sales and the query "zz", the body shows page 1
    // and the results page 1, which shownState reports as "noMatch".
    m_results->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
}

QString TransactionListScreen::shownState() const
{
    if (m_body->currentIndex() == 0)
        return QStringLiteral("empty");
    return m_results->currentIndex() == 0 ? QStringLiteral("list") : QStringLiteral("noMatch");
}

QString TransactionListScreen::emptyText() const
{
    return m_empty->titleLabel()->text();
}

QString TransactionListScreen::noMatchText() const
{
    return m_noMatch->titleLabel()->text();
}

void TransactionListScreen::openMenu(int row, const QPoint &globalPos)
{
    rowMenu(row)->popupAt(globalPos);
}

CardMenu *TransactionListScreen::rowMenu(int row)
{
    // The return entry's label depends on the kind.
    return documentMenu(this, m_actions, m_kind, m_model->tileAt(row).id,
                        m_kind == DocumentKind::Sale ? QStringLiteral("Return")
                                                     : QStringLiteral("Return to Supplier"));
}

AllSalesScreen::AllSalesScreen(PurchaseSalesController &shop, QWidget *parent)
    : TransactionListScreen(DocumentKind::Sale, shop, parent)
{
}

AllPurchasesScreen::AllPurchasesScreen(PurchaseSalesController &shop, QWidget *parent)
    : TransactionListScreen(DocumentKind::Purchase, shop, parent)
{
}
