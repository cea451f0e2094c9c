/*
 * Shows the parties in tabs, one per PartiesListController tab, each with its own PartyListModel,
 * card list and empty state stacked in a page. The tab bar drives both the page stack and the
 * controller's remembered tab, and restyleTabs recolours the tab icons and text after each switch.
 * A row's menu offers Edit, which navigates to the add-party form with the party's id, and Delete,
 * which asks for confirmation and then calls deleteParty on the shop controller. The four per-tab
 * lists grow together, so one index picks a tab's model, list, empty page and stack.
 */
#include "trade/ui/parties_list_screen.h"

#include "core/dialog_helper.h"
#include "core/ports.h"
#include "core/remote_image_loader.h"
#include "trade/parties_list_controller.h"
#include "trade/purchase_sales_controller.h"
#include "trade/ui/party_list_model.h"
#include "trade/ui/trade_widgets.h"
#include "widgets/book_theme.h"
#include "widgets/card_menu.h"
#include "widgets/empty_state.h"
#include "widgets/focus_ring.h"
#include "widgets/list_keys.h"
#include "widgets/page_lifetime.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

PartiesListScreen::PartiesListScreen(PurchaseSalesController &shop, PartiesListController &tabs,
                                     QWidget *parent)
    : QWidget(parent), m_controller(&shop), m_tabsController(&tabs)
{
    setObjectName(QStringLiteral("PartiesListScreen"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildTitleBar(outer);

    m_tabBar = new QTabBar;
    m_tabBar->setObjectName(QStringLiteral("partyTabs"));
    m_tabBar->setExpanding(true);
    m_tabBar->setDrawBase(false);
    m_tabBar->setIconSize(QSize(20, 20));
    outer->addWidget(m_tabBar);

    m_pages = new QStackedWidget;
    // The controller's tab order fixes the indices that every per-tab list and restyleTabs rely
    // on.
    for (const PartyTabItem &tab : m_tabsController->tabs())
        addTabPage(tab);
    outer->addWidget(m_pages, 1);

    connectTabs();
    // Runs after connectTabs has restored the current index, so the remembered tab is the one
    // coloured.
    restyleTabs();
}

void PartiesListScreen::buildTitleBar(QVBoxLayout *outer)
{
    auto *titleBar = new TitleBar(QStringLiteral("Parties"));
    m_add = titleBarAddButton();
    // Opens the form for whichever tab is chosen when the button is clicked.
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(m_tabsController->selectedTab().type); });
    titleBar->addAction(m_add);
    outer->addWidget(titleBar);
}

// One tab with its page: the empty state and the list of that type, with its row menu.
void PartiesListScreen::addTabPage(const PartyTabItem &tab)
{
    m_tabBar->addTab(tab.label);
    auto *tabPage = new QStackedWidget;
    // Any type other than "customer" gets the supplier icon and texts.
    const bool customers = tab.type == QLatin1String("customer");
    auto *empty = tradeEmptyState(
        customers ? BookTheme::Icon::Person : BookTheme::Icon::Supplier,
        QStringLiteral("No ") + (customers ? QStringLiteral("customers") : QStringLiteral("suppliers")) +
            QStringLiteral(" yet"));
    // The type is copied into the lambda because the tab reference does not outlive this call;
    // openForm needs no this.
    const QString type = tab.type;
    connect(addEmptyStateButton(empty,
                                customers ? QStringLiteral("Add Customer") : QStringLiteral("Add Supplier"),
                                tab.color),
            &QPushButton::clicked, this, [type] { openForm(type); });
    // Page 0 is the empty state and page 1 the list, the indices refresh relies on.
    tabPage->addWidget(empty);
    auto *list = new QListView;
    list->setObjectName(tab.type + QStringLiteral("List"));
    list->setFrameShape(QFrame::NoFrame);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setProperty("look", QStringLiteral("cards"));
    auto *model = new PartyListModel(m_controller, tab.type, this);
    list->setModel(model);
    list->setItemDelegate(new PartyRowDelegate(tab.color, list));
    auto *gestures = new RowGestures(list);
    const auto openMenu = [this, list, model](const QModelIndex &index, const QPoint &globalPos) {
        // A fresh menu, parented to the screen, is built for each opening from the party in that
        // row.
        static_cast<CardMenu *>(partyMenu(model->partyAt(index.row())))->popupAt(globalPos);
        Q_UNUSED(list);
    };
    connect(gestures, &RowGestures::menuRequested, this, openMenu);
    // A tap on the row does nothing; a tap on its menu button opens the menu.
    connect(gestures, &RowGestures::tapped, this, [list, openMenu](const QModelIndex &index) {
        // tapped carries only the index, so the pointer is read from the cursor and mapped into
        // the viewport to test it against the row's menu button.
        const QPoint pointer = list->viewport()->mapFromGlobal(QCursor::pos());
        const QRect button = PartyRowDelegate::menuButtonRect(list->visualRect(index));
        if (button.contains(pointer))
            openMenu(index, list->viewport()->mapToGlobal(button.bottomLeft()));
    });
    // Keys get no open action, and the menu key opens the same row menu.
    new ListKeys(list, {.open = {}, .menu = [this, model](const QModelIndex &index) {
                            return static_cast<CardMenu *>(partyMenu(model->partyAt(index.row())));
                        }});
    tabPage->addWidget(list);
    // The keyboard's ring on the page is in the tab's tone: blue customers, orange suppliers.
    FocusRing::setPageTone(tabPage, tab.color);
    m_pages->addWidget(tabPage);
    m_models.append(model);
    m_lists.append(list);
    m_empties.append(empty);
    m_tabPages.append(tabPage);
    // This tab's position in the four parallel lists, captured by the refresh connections below.
    const int index = int(m_models.size()) - 1;
    // The list changes row by row; the empty page follows its count.
    connect(model, &QAbstractItemModel::modelReset, this, [this, index] { refresh(index); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this, index] { refresh(index); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this, index] { refresh(index); });
    refresh(index);
}

// Opens the tab the controller remembers and follows the choice from then on.
void PartiesListScreen::connectTabs()
{
    // Bar and stack both start on the controller's tab; this happens before the connection below,
    // so restoring the tab is not written back to the controller.
    m_tabBar->setCurrentIndex(m_tabsController->selectedTabIndex());
    m_pages->setCurrentIndex(m_tabsController->selectedTabIndex());
    // The lists change only by choosing a tab; the controller learns the tab once the change is done.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        m_tabsController->setSelectedTabIndex(index);
        restyleTabs();
    });
    // Every list repaints when a remote image finishes loading, so loaded images appear without
    // any change to the models.
    connect(&RemoteImageLoader::instance(), &RemoteImageLoader::finished, this, [this] {
        for (QListView *list : m_lists)
            list->viewport()->update();
    });
}

PartiesListScreen::~PartiesListScreen()
{
    PageLifetime::disconnectFrom(this, {&RemoteImageLoader::instance()});
    // Each model is passed with the controller it listens to; data() is null if the controller is
    // already gone.
    for (PartyListModel *model : m_models)
        PageLifetime::disconnectFrom(model, {m_controller.data()});
}

void PartiesListScreen::refresh(int tab)
{
    // A model with no rows shows page 0, the empty state; otherwise page 1, the list.
    m_tabPages.at(tab)->setCurrentIndex(m_models.at(tab)->rowCount() == 0 ? 0 : 1);
}

void PartiesListScreen::restyleTabs()
{
    const int current = m_tabBar->currentIndex();
    const auto &tabs = m_tabsController->tabs();
    // Only the current tab takes its colour and active icon; the others are grey with the inactive
    // icon.
    for (int i = 0; i < tabs.size(); ++i) {
        const bool chosen = i == current;
        const BookTheme::Icon shape = chosen ? tabs[i].activeIcon : tabs[i].inactiveIcon;
        m_tabBar->setTabIcon(i, BookTheme::icon(shape, chosen ? tabs[i].color : BookTheme::grey(), 20));
        m_tabBar->setTabTextColor(i, chosen ? tabs[i].color : BookTheme::grey());
    }
    StyleLook::set(m_tabBar, "look", QStringLiteral("partyTabs"));
    // Needs a current tab, since currentIndex is -1 on an empty bar.
    StyleLook::set(m_tabBar, "tone", StyleLook::toneOf(tabs.at(current).color));
}

void PartiesListScreen::openForm(const QString &type, const std::optional<Party> &party)
{
    QVariantMap arguments{{QStringLiteral("type"), type}};
    // The route gets a party id only for an edit; without one, it gets just the type.
    if (party)
        arguments.insert(QStringLiteral("partyId"), party->id);
    Ports::navigator().toNamed(QStringLiteral("/add-party"), arguments);
}

QMenu *PartiesListScreen::partyMenu(const Party &party)
{
    auto *menu = new CardMenu(this);
    // The colour is taken from tab 0 for "customer" and from tab 1 for any other type, so it
    // follows the controller's tab order.
    const QColor tabColour =
        m_tabsController->tabs().at(party.type == QLatin1String("customer") ? 0 : 1).color;
    menu->addItem(
        QStringLiteral("Edit"),
        [tabColour](const QColor &) { return BookTheme::icon(BookTheme::Icon::Edit, tabColour, 18); },
        [party] { openForm(party.type, party); });
    menu->addItem(
        QStringLiteral("Delete"),
        [](const QColor &colour) { return BookTheme::icon(BookTheme::Icon::Delete, colour, 18); },
        [this, party] { confirmDelete(party); }, true);
    return menu;
}

void PartiesListScreen::confirmDelete(const Party &party)
{
    // Id and type are copied because the confirm callback runs later, when the party reference may
    // no longer be valid.
    const qint64 id = party.id;
    const QString type = party.type;
    DialogHelper::showConfirmDialog(
        this, QStringLiteral("Delete Party"),
        QStringLiteral("Are you sure you want to delete ") + party.name + QLatin1Char('?'),
        QStringLiteral("Delete"), QStringLiteral("Cancel"), BookTheme::red(), QStringLiteral("delete"),
        BookTheme::red(), [this, id, type] { m_controller->deleteParty(id, type); });
}
