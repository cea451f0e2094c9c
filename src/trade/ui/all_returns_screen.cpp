/*
 * Lists sale returns on tab 0 and purchase returns on tab 1 from PurchaseSalesController, filtered
 * and tab-switched through AllReturnsController, which holds the chosen tab and the shared search
 * query. The constructor builds the tab bar and one page per tab, then re-renders pages whenever
 * either controller signals a change. Each page stacks an empty state over a search bar and a
 * results stack, which holds the list and a "no match" state, and showPage picks between them. A
 * tap or the Enter key opens a modal ReturnDetailsSheet built from freshly fetched details. The
 * context menu also offers a delete confirmation that calls the controller.
 */
#include "trade/ui/all_returns_screen.h"

#include "core/app_colors.h"
#include "core/dialog_helper.h"
#include "trade/all_returns_controller.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_display.h"
#include "trade/ui/invoice_search_bar.h"
#include "trade/ui/return_list_model.h"
#include "trade/ui/trade_widgets.h"
#include "trade/ui/transaction_list_model.h"
#include "widgets/book_theme.h"
#include "widgets/card_menu.h"
#include "widgets/empty_state.h"
#include "widgets/focus_ring.h"
#include "widgets/list_keys.h"
#include "widgets/overlay_dialog.h"
#include "widgets/page_lifetime.h"
#include "widgets/style_look.h"
#include "widgets/theme_palette.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The returnType value that marks a sale return; every other value is treated as a purchase return
// here, in colours, labels and delete notes.
const QString kSaleReturn = QStringLiteral("sale_return");

// Fixed-point text with two decimals, e.g. 12.5 gives "12.50" and 3 gives "3.00".
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// The details of one return, sliding up from the bottom of the page area.
class ReturnDetailsSheet : public OverlayDialog
{
public:
    // A sale return is drawn in blue and anything else in orange. The party row appears only when
    // the details carry a party. Head, items and figures are stacked in that order inside a scroll
    // area.
    ReturnDetailsSheet(const ProductReturn &row, const ProductReturnWithDetails &details, QWidget *parent)
        : OverlayDialog(parent)
    {
        setObjectName(QStringLiteral("returnDetailsSheet"));
        const bool sale = row.returnType == kSaleReturn;
        const QColor color = sale ? AppColors::blue : AppColors::orange;
        setCardWidth(420);

        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("sheetContent"));
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(10);

        buildHead(column, row, color);
        if (details.party)
            buildPartyRow(column, *details.party, sale);
        buildItems(column, details, color);
        buildFigures(column, row, sale, color);
        column->addStretch(1);
        scroll->setWidget(content);
        // A scroll area fills what it holds with the window's colour: the sheet's card shows.
        content->setAutoFillBackground(false);
        // The scroll area asks for the content's height plus 8, capped at 520: a 300 px sheet asks
        // for 308, while a 700 px one stops at 520 and scrolls the rest.
        scroll->setMinimumHeight(std::min(520, content->sizeHint().height() + 8));
        contentLayout()->addWidget(scroll);
    }

private:
    // The return's icon, number and date, and the close button.
    void buildHead(QVBoxLayout *column, const ProductReturn &row, const QColor &color)
    {
        auto *head = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(BookTheme::pixmap(BookTheme::Icon::ReturnBold, color, 26));
        icon->setFixedSize(44, 44);
        icon->setAlignment(Qt::AlignCenter);
        icon->setProperty("look", QStringLiteral("iconTile"));
        icon->setProperty("tone", StyleLook::toneOf(color));
        head->addWidget(icon);
        auto *titles = new QVBoxLayout;
        auto *number = plainLabel(row.returnNumber);
        number->setObjectName(QStringLiteral("sheetNumber"));
        setTextFont(number, 16, QFont::Bold);
        titles->addWidget(number);
        auto *date = plainLabel(TradeDisplay::returnDate(row.returnDate.toDateTime()));
        date->setProperty("ink", QStringLiteral("grey"));
        titles->addWidget(date);
        head->addLayout(titles, 1);
        auto *close = new QToolButton;
        close->setObjectName(QStringLiteral("closeSheet"));
        close->setToolTip(QStringLiteral("Close"));
        close->setAccessibleName(QStringLiteral("Close"));
        close->setIcon(BookTheme::icon(BookTheme::Icon::Close, ThemePalette::grey(), 20));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        connect(close, &QToolButton::clicked, this, &QDialog::accept);
        head->addWidget(close, 0, Qt::AlignTop);
        column->addLayout(head);
        column->addWidget(divider());
    }

    // A sale names its "Customer" with a person icon; a purchase return names its "Supplier" with
    // a store icon.
    void buildPartyRow(QVBoxLayout *column, const Party &partyRecord, bool sale)
    {
        auto *partyRow = new QHBoxLayout;
        auto *partyIcon = new QLabel;
        partyIcon->setPixmap(BookTheme::pixmap(sale ? BookTheme::Icon::PersonOutline : BookTheme::Icon::Store,
                                               ThemePalette::grey(), 18));
        partyRow->addWidget(partyIcon);
        auto *party = plainLabel((sale ? QStringLiteral("Customer: ") : QStringLiteral("Supplier: ")) +
                                 partyRecord.name);
        party->setObjectName(QStringLiteral("sheetParty"));
        partyRow->addWidget(party, 1);
        column->addLayout(partyRow);
    }

    // One grey box per returned line. A line without a product shows "Unknown Product" with unit
    // "pcs". The quantity is rounded to the nearest whole number and a non-finite one shows as 0,
    // e.g. 2.6 kg at 10 gives "3 kg × ৳10.00".
    void buildItems(QVBoxLayout *column, const ProductReturnWithDetails &details, const QColor &color)
    {
        auto *itemsHeading = plainLabel(QStringLiteral("Returned Items"));
        setTextFont(itemsHeading, 0, QFont::Bold);
        column->addWidget(itemsHeading);
        for (const ProductReturnItemWithProduct &line : details.items) {
            auto *box = new QFrame;
            box->setObjectName(QStringLiteral("returnedItem"));
            box->setProperty("look", QStringLiteral("softBox"));
            box->setProperty("tone", QStringLiteral("grey"));
            auto *itemRow = new QHBoxLayout(box);
            itemRow->setContentsMargins(10, 8, 10, 8);
            auto *texts = new QVBoxLayout;
            texts->addWidget(
                plainLabel(line.product ? line.product->name : QStringLiteral("Unknown Product")));
            auto *quantity =
                plainLabel(QStringLiteral("%1 %2 × ৳%3")
                               .arg(std::llround(std::isfinite(line.item.quantity) ? line.item.quantity : 0))
                               .arg(line.product ? line.product->unit : QStringLiteral("pcs"),
                                    twoDecimals(line.item.unitPrice)));
            quantity->setProperty("ink", QStringLiteral("grey"));
            texts->addWidget(quantity);
            itemRow->addLayout(texts, 1);
            auto *total = plainLabel(QStringLiteral("৳") + twoDecimals(line.item.totalPrice));
            total->setProperty("ink", StyleLook::toneOf(color));
            setTextFont(total, 0, QFont::DemiBold);
            itemRow->addWidget(total);
            column->addWidget(box);
        }
    }

    // The total and the refund, then the reason and the notes when given.
    void buildFigures(QVBoxLayout *column, const ProductReturn &row, bool sale, const QColor &color)
    {
        column->addWidget(divider());
        // An invalid QColor leaves the total in the default ink; only the refund takes the
        // return's colour.
        column->addLayout(figure(QStringLiteral("Total Amount"), row.totalAmount, QColor()));
        column->addLayout(figure(sale ? QStringLiteral("Refund Given") : QStringLiteral("Refund Received"),
                                 row.refundAmount, color));
        // An absent or empty reason skips the whole section, and notes likewise; notes follow the
        // reason without a divider of their own.
        const QString reason = row.reason.value_or(QString());
        if (!reason.isEmpty()) {
            column->addWidget(divider());
            column->addWidget(heading(QStringLiteral("Reason")));
            auto *text = plainLabel(reason);
            text->setWordWrap(true);
            column->addWidget(text);
        }
        const QString notes = row.notes.value_or(QString());
        if (!notes.isEmpty()) {
            column->addWidget(heading(QStringLiteral("Notes")));
            auto *text = plainLabel(notes);
            text->setWordWrap(true);
            column->addWidget(text);
        }
    }

    static QFrame *divider()
    {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setProperty("look", QStringLiteral("divider"));
        return line;
    }
    static QLabel *heading(const QString &text)
    {
        auto *label = plainLabel(text);
        setTextFont(label, 0, QFont::Bold);
        return label;
    }
    // The label stretches and the amount sits at the right. The "ink" property is set only for a
    // valid colour.
    static QHBoxLayout *figure(const QString &label, double value, const QColor &color)
    {
        auto *row = new QHBoxLayout;
        row->addWidget(plainLabel(label), 1);
        auto *amount = plainLabel(QStringLiteral("৳") + twoDecimals(value));
        amount->setObjectName(QStringLiteral("sheetFigure"));
        if (color.isValid())
            amount->setProperty("ink", StyleLook::toneOf(color));
        setTextFont(amount, 0, QFont::Bold);
        row->addWidget(amount);
        return row;
    }
};

} // namespace

// The two pages are added in tab order, and buildTabPage appends to m_pages in the same order, so
// a tab index selects the stacked page and its TabPage alike.
AllReturnsScreen::AllReturnsScreen(PurchaseSalesController &shop, AllReturnsController &tabs, QWidget *parent)
    : QWidget(parent), m_shop(&shop), m_tabsState(&tabs)
{
    setObjectName(QStringLiteral("AllReturnsScreen"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TitleBar(QStringLiteral("All Returns"), this));
    layout->addWidget(buildTabBar());
    m_tabPages = new QStackedWidget;
    m_tabPages->addWidget(buildTabPage(0));
    m_tabPages->addWidget(buildTabPage(1));
    layout->addWidget(m_tabPages, 1);

    connect(m_tabsState, &AllReturnsController::selectedTabIndexChanged, this, &AllReturnsScreen::showTab);
    // The query is shared by both tabs, so a change re-renders both pages.
    connect(m_tabsState, &AllReturnsController::searchQueryChanged, this, [this] {
        showPage(0);
        showPage(1);
    });
    // Clearing empties both search fields, not just the visible one.
    connect(m_tabsState, &AllReturnsController::searchCleared, this, [this] {
        for (const TabPage &page : m_pages)
            page.search->setText(QString());
    });
    connect(m_tabsState, &AllReturnsController::originalInvoicesChanged, this, [this] {
        for (const TabPage &page : m_pages)
            page.model->refreshOriginals();
    });
    // A change to sale returns refreshes only tab 0, and a change to purchase returns only tab 1.
    connect(m_shop, &PurchaseSalesController::saleReturnsChanged, this, [this] { showPage(0); });
    connect(m_shop, &PurchaseSalesController::purchaseReturnsChanged, this, [this] { showPage(1); });
    // Both pages are filled before the chosen tab is shown. showTab needs the buttons and
    // indicator that buildTabBar made above.
    showPage(0);
    showPage(1);
    showTab(m_tabsState->selectedTabIndex());
}

AllReturnsScreen::~AllReturnsScreen()
{
    // The QPointers may already be null here if a controller went first.
    PageLifetime::disconnectFrom(this, {m_shop.data(), m_tabsState.data()});
}

// Each controller tab gets one equally stretched flat button. A click only asks the controller to
// select the tab; the page switches when selectedTabIndexChanged reaches showTab. The indicator is
// a child of the bar outside the layout, so its geometry is set by hand.
QWidget *AllReturnsScreen::buildTabBar()
{
    m_tabBar = new QFrame;
    m_tabBar->setObjectName(QStringLiteral("returnsTabBar"));
    m_tabBar->setFixedHeight(48);
    auto *row = new QHBoxLayout(m_tabBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < m_tabsState->tabs().size(); ++i) {
        auto *button = new QPushButton(m_tabsState->tabs().at(i).label);
        button->setObjectName(QStringLiteral("returnsTab%1").arg(i));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(46);
        connect(button, &QPushButton::clicked, this, [this, i] {
            // The controller is held through a QPointer and may be gone by the time of the click.
            if (m_tabsState)
                m_tabsState->selectTab(i);
        });
        row->addWidget(button, 1);
        m_tabButtons.append(button);
    }
    m_indicator = new QFrame(m_tabBar);
    m_indicator->setObjectName(QStringLiteral("returnsTabIndicator"));
    return m_tabBar;
}

// Stack indices are fixed: in body, 0 is the empty state and 1 is the content; in results, 0 is
// the list and 1 is the no-match state. showPage and shownState rely on these numbers. The TabPage
// is appended to m_pages, so calls must run in tab order.
QWidget *AllReturnsScreen::buildTabPage(int index)
{
    const ReturnTabItem &tab = m_tabsState->tabs().at(index);
    TabPage page;
    page.body = new QStackedWidget;
    const BookTheme::Icon icon = tab.activeIcon;
    page.empty = new EmptyState(
        [icon](const QColor &color, int size) { return BookTheme::pixmap(icon, color, size); },
        index == 0 ? QStringLiteral("No sale returns yet") : QStringLiteral("No purchase returns yet"));
    page.body->addWidget(page.empty);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    page.search = new InvoiceSearchBar(QStringLiteral("Search by return number..."));
    // Its frame shows the keyboard in the tab's tone.
    StyleLook::set(page.search->field(), "tone", StyleLook::toneOf(tab.color));
    column->addWidget(page.search);
    page.results = new QStackedWidget;
    page.model = new ReturnListModel(this);
    // The lookup holds a QPointer to the controller and yields "N/A" once that controller is gone.
    page.model->setOriginalInvoice([state = m_tabsState](const ProductReturn &row) {
        return state ? state->originalInvoice(row) : QStringLiteral("N/A");
    });
    page.list = new TradeListView;
    page.list->setObjectName(QStringLiteral("returnList%1").arg(index));
    page.list->setUniformItemSizes(false);
    page.list->setModel(page.model);
    page.list->setItemDelegate(new ReturnCardDelegate(tab.color, tab.activeIcon, page.list));
    page.results->addWidget(page.list);
    page.noMatch = new EmptyState(BookTheme::Icon::Search, QString());
    page.results->addWidget(page.noMatch);
    column->addWidget(page.results, 1);
    page.body->addWidget(content);

    connect(page.search, &InvoiceSearchBar::textEdited, this, [this](const QString &text) {
        if (m_tabsState)
            m_tabsState->updateSearch(text);
    });
    connect(page.search, &InvoiceSearchBar::cleared, this, [this] {
        if (m_tabsState)
            m_tabsState->clearSearch();
    });
    // The model pointer is captured because the TabPage value is copied into m_pages only at the
    // end.
    ReturnListModel *model = page.model;
    connect(page.list, &TradeListView::tapped, this,
            [this, model](int row) { showReturnDetails(model->returnAt(row)); });
    connect(page.list, &TradeListView::menuRequested, this,
            [this, model](int row, const QPoint &at) { contextMenu(model->returnAt(row))->popupAt(at); });
    // Keyboard open and menu actions reach the same details sheet and context menu as a tap and a
    // long press, given the card margins of the delegate.
    new ListKeys(
        page.list,
        {.open = [this, model](const QModelIndex &index) { showReturnDetails(model->returnAt(index.row())); },
         .menu = [this,
                  model](const QModelIndex &index) { return contextMenu(model->returnAt(index.row())); }},
        ReturnCardDelegate::kCardMargins);
    // The keyboard's ring on the page is in the tab's tone.
    FocusRing::setPageTone(page.body, tab.color);
    m_pages.append(page);
    return page.body;
}

// This does nothing when a controller is gone or the page is not built yet. The empty state
// depends on the unfiltered list and the no-match state on the filtered one. Example: 3 sale
// returns and the query "x" matching none gives body 1, results 1 and the title "No returns found
// for "x"". With zero returns, body stays 0 whatever the query.
void AllReturnsScreen::showPage(int index)
{
    if (!m_shop || !m_tabsState || index >= m_pages.size())
        return;
    const TabPage &page = m_pages.at(index);
    const QList<ProductReturn> &all = index == 0 ? m_shop->saleReturns() : m_shop->purchaseReturns();
    const QList<ProductReturn> shown = m_tabsState->shownReturns(index);
    page.model->setReturns(shown);
    page.body->setCurrentIndex(all.isEmpty() ? 0 : 1);
    // The query is written back into this tab's field, so both tabs' fields keep showing the same
    // query.
    page.search->setText(m_tabsState->searchQuery());
    page.noMatch->setTitle(
        QStringLiteral("No returns found for \"%1\"").arg(m_tabsState->searchQuery().toLower()));
    page.results->setCurrentIndex(shown.isEmpty() ? 1 : 0);
}

void AllReturnsScreen::showTab(int index)
{
    m_tabPages->setCurrentIndex(index);
    restyleTabs();
    placeIndicator();
}

// The target is a 3 px bar along the bottom of the tab bar, inset 16 px on each side of the chosen
// button. A button at x 200 with width 180 in a 48 px bar gives (216, 45, 148, 3). The first
// placement, while the indicator is still zero wide or the page is hidden, jumps there; later ones
// slide over 200 ms.
void AllReturnsScreen::placeIndicator()
{
    if (!m_tabsState)
        return;
    QPushButton *button = m_tabButtons.value(m_tabsState->selectedTabIndex());
    if (!button)
        return;
    const QRect target(button->x() + 16, m_tabBar->height() - 3, button->width() - 32, 3);
    if (m_indicator->width() == 0 || !isVisible()) {
        m_indicator->setGeometry(target);
    } else {
        auto *slide = new QVariantAnimation(m_indicator);
        slide->setDuration(200);
        slide->setStartValue(m_indicator->geometry());
        slide->setEndValue(target);
        connect(slide, &QVariantAnimation::valueChanged, m_indicator,
                [this](const QVariant &value) { m_indicator->setGeometry(value.toRect()); });
        // The animation is a child of the indicator and deletes itself when it stops.
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Raised so it stays drawn above the buttons.
    m_indicator->raise();
}

// The indicator takes the chosen tab's tone. Each button keeps its own tab's tone, and the
// "chosen" flag separates on from off. The chosen tab's icon is its active icon in the tab colour;
// the others show their inactive icon in grey.
void AllReturnsScreen::restyleTabs()
{
    if (!m_tabsState)
        return;
    const int selected = m_tabsState->selectedTabIndex();
    const ReturnTabItem &chosen = m_tabsState->tabs().at(selected);
    StyleLook::set(m_indicator, "look", QStringLiteral("tabIndicator"));
    StyleLook::set(m_indicator, "tone", StyleLook::toneOf(chosen.color));
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        const ReturnTabItem &tab = m_tabsState->tabs().at(i);
        const bool on = i == selected;
        const QColor color = on ? tab.color : ThemePalette::grey();
        m_tabButtons[i]->setIcon(BookTheme::icon(on ? tab.activeIcon : tab.inactiveIcon, color, 20));
        StyleLook::set(m_tabButtons[i], "look", QStringLiteral("returnTab"));
        StyleLook::set(m_tabButtons[i], "tone", StyleLook::toneOf(tab.color));
        StyleLook::set(m_tabButtons[i], "chosen", on);
    }
}

void AllReturnsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_tabsState && m_tabButtons.value(m_tabsState->selectedTabIndex())) {
        QPushButton *button = m_tabButtons.value(m_tabsState->selectedTabIndex());
        // The move is deferred to the next event-loop turn, after the layout has given the buttons
        // their new geometry. It jumps without animation.
        QTimer::singleShot(0, this, [this, button] {
            m_indicator->setGeometry(button->x() + 16, m_tabBar->height() - 3, button->width() - 32, 3);
        });
    }
}

void AllReturnsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Icons are painted in fixed colours when set, so a palette change re-runs restyleTabs. The
    // check skips a change that arrives before the indicator exists.
    if (event->type() == QEvent::PaletteChange && m_indicator)
        restyleTabs();
}

// This reads the stack indices left by the last showPage.
QString AllReturnsScreen::shownState(int index) const
{
    const TabPage &page = m_pages.at(index);
    if (page.body->currentIndex() == 0)
        return QStringLiteral("empty");
    return page.results->currentIndex() == 0 ? QStringLiteral("list") : QStringLiteral("noMatch");
}

QString AllReturnsScreen::emptyText(int index) const
{
    return m_pages.at(index).empty->titleLabel()->text();
}

QString AllReturnsScreen::noMatchText(int index) const
{
    return m_pages.at(index).noMatch->titleLabel()->text();
}

void AllReturnsScreen::showReturnDetails(const ProductReturn &row)
{
    if (!m_shop)
        return;
    // Details are fetched by id each time; if they are missing, nothing opens. The sheet runs
    // modally on the stack.
    const auto details = m_shop->getReturnDetails(row.id);
    if (!details)
        return;
    ReturnDetailsSheet sheet(row, *details, this);
    sheet.exec();
}

void AllReturnsScreen::showDeleteConfirmation(const ProductReturn &row)
{
    const bool sale = row.returnType == kSaleReturn;
    const QString note = sale ? QStringLiteral("Stock will be reduced and refund will be reversed.")
                              : QStringLiteral("Stock will be increased and refund will be reversed.");
    // Only the id is captured, and the deletion runs only if the controller still exists when the
    // dialog confirms.
    const qint64 id = row.id;
    // A deleted return does not go to the trash.
    DialogHelper::showConfirmDialog(
        this,
        {QStringLiteral("Delete %1 Return").arg(sale ? QStringLiteral("Sale") : QStringLiteral("Purchase")),
         QStringLiteral("Are you sure you want to delete this return?\n\n") + note, QStringLiteral("Delete"),
         QStringLiteral("Cancel"), AppColors::appRed, QStringLiteral("delete"), AppColors::orange, true},
        [this, id] {
            if (m_shop)
                m_shop->deleteReturn(id);
        });
}

CardMenu *AllReturnsScreen::contextMenu(const ProductReturn &row)
{
    // A new menu, parented to the screen, is built on each call. The row is copied into the
    // actions, so they act on the return as it was when the menu opened.
    auto *menu = new CardMenu(this);
    menu->setObjectName(QStringLiteral("returnMenu"));
    menu->addItem(
        QStringLiteral("View Details"),
        [](const QColor &color) { return BookTheme::icon(BookTheme::Icon::Info, color, 18); },
        [this, row] { showReturnDetails(row); });
    menu->addItem(
        QStringLiteral("Delete"),
        [](const QColor &color) { return BookTheme::icon(BookTheme::Icon::Delete, color, 18); },
        [this, row] { showDeleteConfirmation(row); }, true);
    return menu;
}
