#include "book/ui/drevi_screen.h"

#include "book/book_listing.h"
#include "book/transaction_controller.h"
#include "book/ui/add_transaction_screen.h"
#include "book/ui/book_list_model.h"
#include "book/ui/category_screen.h"
#include "book/ui/date_time_pickers.h"
#include "book/ui/month_picker_dialog.h"
#include "book/ui/transaction_card_delegate.h"
#include "book/ui/wallet_screen.h"
#include "book/wallet_controller.h"
#include "core/dialog_helper.h"
#include "core/format.h"
#include "core/ports.h"
#include "core/worker_thread.h"
#include "widgets/book_theme.h"
#include "widgets/card_menu.h"
#include "widgets/elided_label.h"
#include "widgets/empty_state.h"
#include "widgets/floating_action_button.h"
#include "widgets/focus_ring.h"
#include "widgets/list_keys.h"
#include "widgets/page_lifetime.h"
#include "widgets/plain_button_text.h"
#include "widgets/stacked_list_view.h"
#include "widgets/style_look.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <utility>

namespace {

const QString kToday = QStringLiteral("today");
const QString kMonth = QStringLiteral("month");
const QString kTotal = QStringLiteral("total");

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The filter chips show their state by their fill; the style's focus frame drawn around the first
// chip, where the focus lands when the page comes back, only looked like a stray selection.
// A row of chips that scrolls sideways, by wheel, touch or a mouse drag.
QScrollArea *chipScroller(QWidget *content, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setWidget(content);
    // A scroll area fills what it holds with the window's colour: the chips show the panel under it.
    content->setAutoFillBackground(false);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFixedHeight(34);
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    return area;
}

} // namespace

void SegmentButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is not a click of its own: the view switches once, by
    // the first click, and the picker decides the rest.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        m_swallowRelease = true;
        emit doubleClicked();
        return;
    }
    QPushButton::mouseDoubleClickEvent(event);
}

void SegmentButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_swallowRelease && event->button() == Qt::LeftButton) {
        m_swallowRelease = false;
        setDown(false);
        event->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

DreviScreen::DreviScreen(WalletController &wallets, TransactionController &book, QWidget *parent)
    : QWidget(parent), m_controller(&book), m_wallets(&wallets)
{
    setObjectName(QStringLiteral("dreviScreen"));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(this);
    root->addWidget(m_body);
    m_body->addWidget(buildLoadingPage());
    m_body->addWidget(buildContent());

    m_addButton = new FloatingActionButton(QStringLiteral("Add"), BookTheme::Icon::Add, this);
    m_addButton->setObjectName(QStringLiteral("addEntryButton"));
    connect(m_addButton, &QPushButton::clicked, this, &DreviScreen::openAddScreen);
    connectLongPress();
    connectControllers();

    StyleLook::set(m_search, "look", QStringLiteral("searchField"));
    for (QPushButton *button : {m_categoryButton, m_walletButton})
        StyleLook::set(button, "look", QStringLiteral("squareButton"));
    m_categoryButton->setIcon(BookTheme::icon(BookTheme::Icon::Category, BookTheme::brand()));
    m_walletButton->setIcon(BookTheme::icon(BookTheme::Icon::Wallet, BookTheme::brand()));
    StyleLook::set(m_list, "look", QStringLiteral("clear"));
    refreshBody();
    refreshWalletTiles();
    refreshFilterPanel();
    refreshList();
}

DreviScreen::~DreviScreen()
{
    PageLifetime::disconnectFrom(this, {m_controller.data(), m_wallets.data()});
}

QWidget *DreviScreen::buildLoadingPage()
{
    auto *page = new QWidget(m_body);
    auto *layout = new QVBoxLayout(page);
    auto *spinner = new QProgressBar(page);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    layout->addStretch();
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addStretch();
    return page;
}

QWidget *DreviScreen::buildContent()
{
    auto *content = new QWidget(m_body);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(8);
    column->addWidget(buildSummaryCard());
    column->addWidget(buildWalletTiles(content));
    column->addWidget(buildSearchRow());
    column->addWidget(buildFilterPanel(content));
    column->addWidget(buildList(content), 1);
    return content;
}

QWidget *DreviScreen::buildWalletTiles(QWidget *content)
{
    m_tilesArea = new QWidget(content);
    m_tilesLayout = new QHBoxLayout(m_tilesArea);
    m_tilesLayout->setContentsMargins(0, 0, 0, 0);
    m_tilesLayout->setSpacing(8);
    auto *tilesScroller = chipScroller(m_tilesArea, content);
    tilesScroller->setFixedHeight(62);
    m_tilesWrap = new QWidget(content);
    auto *tilesWrapLayout = new QHBoxLayout(m_tilesWrap);
    tilesWrapLayout->setContentsMargins(12, 0, 12, 0);
    tilesWrapLayout->addWidget(tilesScroller);
    m_tilesWrap->setObjectName(QStringLiteral("walletTiles"));
    return m_tilesWrap;
}

QWidget *DreviScreen::buildFilterPanel(QWidget *content)
{
    m_filterPanel = new QFrame(content);
    m_filterPanel->setObjectName(QStringLiteral("filterPanel"));
    StyleLook::set(m_filterPanel, "look", QStringLiteral("filterPanel"));
    auto *panelLayout = new QVBoxLayout(m_filterPanel);
    panelLayout->setContentsMargins(8, 6, 8, 6);
    panelLayout->setSpacing(4);
    for (auto [row, chips] :
         {std::pair{&m_categoryRow, &m_categoryChips}, std::pair{&m_walletRow, &m_walletChips}}) {
        auto *chipContent = new QWidget;
        *chips = new QHBoxLayout(chipContent);
        (*chips)->setContentsMargins(0, 0, 0, 0);
        (*chips)->setSpacing(6);
        *row = chipScroller(chipContent, m_filterPanel);
        panelLayout->addWidget(*row);
    }
    auto *panelWrap = new QWidget(content);
    auto *panelWrapLayout = new QHBoxLayout(panelWrap);
    panelWrapLayout->setContentsMargins(12, 0, 12, 0);
    panelWrapLayout->addWidget(m_filterPanel);
    return panelWrap;
}

QWidget *DreviScreen::buildList(QWidget *content)
{
    m_listStack = new QStackedWidget(content);
    // A long book's rows are placed by the list itself, so that an entry put in or taken out costs
    // the rows it changes, not a new layout of the whole book.
    auto *list = new StackedListView(m_listStack);
    // A row's height is that of what it is: a header, a gap or a card.
    list->setSizeRoles({BookListModel::KindRole});
    m_list = list;
    m_list->setObjectName(QStringLiteral("bookList"));
    m_model = new BookListModel(m_controller, this);
    m_delegate = new TransactionCardDelegate(m_controller, this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->viewport()->installEventFilter(this);
    // The ring round the current card takes the card's tone, green for income and red for expense;
    // set before the keys move the ring there, and again when the current card's entry changes
    // where it stands.
    const auto toneOf = [this](const QModelIndex &current) {
        if (current.isValid() && m_model->kindAt(current.row()) == BookListModel::RowKind::Card)
            FocusRing::setPageTone(m_list, m_model->entryAt(current.row()).isIncome ? BookTheme::brand()
                                                                                    : BookTheme::red());
    };
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, toneOf);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this, toneOf](const QModelIndex &from, const QModelIndex &to) {
                const QModelIndex current = m_list->currentIndex();
                if (current.isValid() && current.row() >= from.row() && current.row() <= to.row())
                    toneOf(current);
            });
    // A click on a card does nothing but its menu's; Enter edits it.
    new ListKeys(m_list,
                 {.open = [this](const QModelIndex &index) { editEntry(index.row()); },
                  .menu = [this](const QModelIndex &index) { return cardMenu(index.row()); }},
                 TransactionCardDelegate::kCardMargins);
    m_listStack->addWidget(m_list);
    m_empty = new EmptyState(BookTheme::Icon::Receipt, QString(), QString(), m_listStack);
    m_listStack->addWidget(m_empty);
    return m_listStack;
}

void DreviScreen::connectLongPress()
{
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(550);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        const QModelIndex index = m_list->indexAt(m_pressPos);
        if (index.isValid() && m_model->kindAt(index.row()) == BookListModel::RowKind::Card)
            showCardMenu(index.row(), m_list->viewport()->mapToGlobal(m_pressPos));
    });
    connect(m_delegate, &TransactionCardDelegate::menuRequested, this, &DreviScreen::showCardMenu);
}

void DreviScreen::connectControllers()
{
    connect(m_controller, &TransactionController::transactionsPatched, this, &DreviScreen::followPatch);
    connect(m_controller, &TransactionController::transactionsAboutToBeReplaced, this, [this] {
        // The listing of every entry that comes with the new list takes the place of the one shown
        // before anything draws, so that one need not keep the old list (which a list patched in
        // place would then copy whole); any other is listed again apart while it shows.
        if (m_searchQuery.isEmpty() && m_controller->hasListingOfEveryEntry())
            m_model->setListing({});
        else
            m_model->keepEntries();
    });
    connect(m_controller, &TransactionController::transactionsChanged, this, &DreviScreen::refreshList);
    connect(m_controller, &TransactionController::filtersChanged, this, [this] {
        refreshFilterPanel();
        refreshList();
    });
    connect(m_controller, &TransactionController::summaryViewChanged, this, &DreviScreen::refreshList);
    connect(m_controller, &TransactionController::selectedDateChanged, this, &DreviScreen::refreshList);
    connect(m_controller, &TransactionController::figuresChanged, this, &DreviScreen::refreshSummary);
    connect(m_controller, &TransactionController::categoriesChanged, this, [this] {
        refreshFilterPanel();
        m_list->viewport()->update();
    });
    connect(m_controller, &TransactionController::isLoadingChanged, this, [this] {
        refreshBody();
        refreshFilterPanel();
    });
    connect(m_wallets, &WalletController::walletsChanged, this, [this] {
        refreshWalletTiles();
        refreshFilterPanel();
        refreshSummary();
        m_list->viewport()->update();
    });
}

QWidget *DreviScreen::buildSummaryCard()
{
    auto *wrap = new QWidget(this);
    auto *wrapLayout = new QHBoxLayout(wrap);
    wrapLayout->setContentsMargins(12, 0, 12, 0);
    m_summaryCard = new QFrame(wrap);
    m_summaryCard->setObjectName(QStringLiteral("summaryCard"));
    StyleLook::set(m_summaryCard, "look", QStringLiteral("plainSummary"));
    wrapLayout->addWidget(m_summaryCard);

    auto *layout = new QVBoxLayout(m_summaryCard);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto *segments = new QHBoxLayout;
    segments->setSpacing(6);
    const QString views[3] = {kToday, kMonth, kTotal};
    for (int i = 0; i < 3; ++i) {
        m_segments[i] = new SegmentButton(m_summaryCard);
        m_segments[i]->setCursor(Qt::PointingHandCursor);
        m_segments[i]->setMinimumHeight(34);
        StyleLook::set(m_segments[i], "look", QStringLiteral("bookSegment"));
        const QString view = views[i];
        connect(m_segments[i], &QPushButton::clicked, this, [this, view] {
            m_viewBeforeClick = m_controller->summaryView();
            m_controller->toggleSummaryView(view);
        });
        segments->addWidget(m_segments[i], 1);
    }
    // The first click of a double click switched the view; it goes back to what it was, and only
    // a day or month chosen in the picker switches it. The picker opens once the click is over.
    connect(m_segments[0], &SegmentButton::doubleClicked, this, [this] {
        restoreViewBeforeClick();
        QTimer::singleShot(0, this, &DreviScreen::pickDay);
    });
    connect(m_segments[1], &SegmentButton::doubleClicked, this, [this] {
        restoreViewBeforeClick();
        QTimer::singleShot(0, this, &DreviScreen::pickMonth);
    });
    layout->addLayout(segments);

    auto *figures = new QHBoxLayout;
    auto addFigure = [&](const QString &text, QLabel *&label, QLabel *&value) {
        auto *box = new QWidget(m_summaryCard);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(2);
        label = plainLabel(text, box);
        value = plainLabel(QString(), box);
        label->setAlignment(Qt::AlignCenter);
        value->setAlignment(Qt::AlignCenter);
        StyleLook::set(label, "look", QStringLiteral("caption"));
        boxLayout->addWidget(label);
        boxLayout->addWidget(value);
        figures->addWidget(box, 1);
        return box;
    };
    addFigure(QStringLiteral("Income"), m_incomeLabel, m_incomeValue);
    addFigure(QStringLiteral("Expense"), m_expenseLabel, m_expenseValue);
    m_balanceBox = addFigure(QStringLiteral("Balance"), m_balanceLabel, m_balanceValue);
    m_balanceBox->setCursor(Qt::PointingHandCursor);
    m_balanceBox->installEventFilter(this);
    layout->addLayout(figures);
    return wrap;
}

QWidget *DreviScreen::buildSearchRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(8);
    m_search = new QLineEdit(row);
    m_search->setObjectName(QStringLiteral("bookSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setMinimumHeight(38);
    // A screen reader names the icons' buttons by their actions' texts.
    m_search
        ->addAction(BookTheme::icon(BookTheme::Icon::Search, BookTheme::grey()), QLineEdit::LeadingPosition)
        ->setText(QStringLiteral("Search"));
    m_clearAction = m_search->addAction(BookTheme::icon(BookTheme::Icon::Clear, BookTheme::grey()),
                                        QLineEdit::TrailingPosition);
    m_clearAction->setText(QStringLiteral("Clear search"));
    m_clearAction->setVisible(false);
    connect(m_clearAction, &QAction::triggered, m_search, &QLineEdit::clear);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_searchQuery = text.toLower();
        m_clearAction->setVisible(!m_searchQuery.isEmpty());
        refreshList();
    });
    layout->addWidget(m_search, 1);

    m_categoryButton = new QPushButton(row);
    m_categoryButton->setObjectName(QStringLiteral("categoryScreenButton"));
    m_categoryButton->setToolTip(QStringLiteral("Categories"));
    m_walletButton = new QPushButton(row);
    m_walletButton->setObjectName(QStringLiteral("walletScreenButton"));
    m_walletButton->setToolTip(QStringLiteral("Wallets"));
    for (QPushButton *b : {m_categoryButton, m_walletButton}) {
        b->setFixedSize(38, 38);
        b->setCursor(Qt::PointingHandCursor);
        b->setIconSize(QSize(20, 20));
        layout->addWidget(b);
    }
    connect(m_categoryButton, &QPushButton::clicked, this, &DreviScreen::openCategoryScreen);
    connect(m_walletButton, &QPushButton::clicked, this, &DreviScreen::openWalletScreen);
    return row;
}

int DreviScreen::figureFontSize(const QStringList &texts)
{
    qsizetype longest = 0;
    for (const QString &t : texts)
        longest = std::max(longest, t.size());
    if (longest <= 6)
        return 14;
    if (longest <= 8)
        return 13;
    if (longest <= 10)
        return 12;
    return 11;
}

void DreviScreen::refreshBody()
{
    m_body->setCurrentIndex(m_controller->isLoading() ? 0 : 1);
}

void DreviScreen::followPatch(const QList<EntryStep> &steps)
{
    m_followedPatch = true;
    // A listing being worked out read the list before the patch, and the one shown may read an
    // earlier list: the list is made here, at once, from the list as it now is.
    if (std::exchange(m_listingApart, false)) {
        ++m_listings;
        m_model->setListing(BookListing::build(*m_controller, m_searchQuery));
        return;
    }
    // A patch comes only while every entry is held, as the listing was built from.
    m_model->follow(steps);
}

void DreviScreen::refreshList()
{
    if (std::exchange(m_followedPatch, false)) {
        showListOrEmpty();
        return;
    }
    // The first screen of a long book is the newest entries only: a search or a filter reads the rest
    // first, so that nothing older is missing from what it finds (the reload lists again; a read
    // that failed leaves what there is).
    if (!m_controller->hasAllEntries() &&
        (!m_searchQuery.isEmpty() || m_controller->selectedCategoryId() || m_controller->selectedWalletId() ||
         m_controller->summaryView() != kTotal)) {
        m_controller->loadRemainingEntries();
        if (m_controller->hasAllEntries())
            return;
    }
    const quint64 listing = ++m_listings;
    m_listingApart = false;
    // A reload that read every entry on a worker listed them there too.
    if (const auto listed = m_searchQuery.isEmpty() ? m_controller->takeListingOfEveryEntry() : nullptr) {
        m_model->setListing(std::move(*listed));
        showListOrEmpty();
        return;
    }
    BookListing::Request request = BookListing::requestOf(*m_controller, m_searchQuery);
    if (request.entries.size() >= BookListing::buildApartFrom) {
        QCoro::Task<> working = listApart(listing, std::move(request));
        return;
    }
    m_model->setListing(BookListing::build(*m_controller, m_searchQuery));
    showListOrEmpty();
}

QCoro::Task<> DreviScreen::listApart(quint64 listing, BookListing::Request request)
{
    // A long book's listing takes the GUI thread tens of milliseconds, more with every entry: it is
    // worked out on a worker while the list shows what it showed (the listing shown keeps the list
    // it reads when the controller replaces it).
    m_listingApart = true;
    QPointer<DreviScreen> self(this);
    auto held = std::make_shared<BookListing::Request>(std::move(request));
    auto built = std::make_shared<std::optional<BookListing>>();
    ++m_listingsOut;
    try {
        QCoro::Task<> building = runOnWorkerThread([held, built] {
            built->emplace(BookListing::compute(*held));
            // After a reload this may be the last copy of the list replaced: it is let go here.
            *held = {};
        });
        co_await building;
    } catch (const std::exception &) {
        built->reset();
    }
    if (!self)
        co_return;
    --m_listingsOut;
    if (listing != m_listings || !m_controller)
        co_return;
    m_listingApart = false;
    if (*built) {
        (*built)->bindTo(*m_controller);
        m_model->setListing(std::move(**built));
    } else {
        m_model->setListing(BookListing::build(*m_controller, m_searchQuery));
    }
    showListOrEmpty();
}

void DreviScreen::showListOrEmpty()
{
    if (m_model->rowCount() == 0) {
        QString text = QStringLiteral("No transactions");
        if (!m_searchQuery.isEmpty())
            text = QStringLiteral("No results found");
        else if (m_controller->selectedCategoryId())
            text = QStringLiteral("No transactions in this category");
        m_empty->setTitle(text);
        m_listStack->setCurrentIndex(1);
    } else {
        m_listStack->setCurrentIndex(0);
    }
    refreshSummary();
}

void DreviScreen::refreshSummary()
{
    const QString &view = m_controller->summaryView();
    const QDateTime selected = m_controller->selectedDate();
    const QDate today = Ports::clock().now().date();
    const bool otherDay = view == kToday && selected.date() != today;
    m_segments[0]->setText(otherDay ? displayLocale().toString(selected.date(), QStringLiteral("d MMM"))
                                    : QStringLiteral("Today"));
    m_segments[1]->setText(displayLocale().toString(selected.date(), QStringLiteral("MMMM")));
    m_segments[2]->setText(QStringLiteral("Total"));

    const QString views[3] = {kToday, kMonth, kTotal};
    for (int i = 0; i < 3; ++i)
        StyleLook::set(m_segments[i], "chosen", views[i] == view);

    double income = 0;
    double expense = 0;
    if (view == kMonth) {
        income = m_controller->monthIncome();
        expense = m_controller->monthExpense();
    } else if (view == kToday) {
        income = m_controller->todayIncome();
        expense = m_controller->todayExpense();
    } else {
        income = m_model->listing().income();
        expense = m_model->listing().expense();
    }
    // Until the rest of a long book is read, the listed entries' sums are not the book's: they show
    // as loading, never as figures.
    const bool figuresKnown = m_controller->hasAllEntries();
    const QString loading = QStringLiteral("…");
    const QStringList texts{figuresKnown ? toFormattedString(income) : loading,
                            figuresKnown ? toFormattedString(expense) : loading,
                            toFormattedString(m_controller->totalWalletBalance())};
    const int size = figureFontSize(texts);
    const QColor colors[3] = {BookTheme::blue(), BookTheme::red(), BookTheme::brand()};
    QLabel *labels[3] = {m_incomeLabel, m_expenseLabel, m_balanceLabel};
    QLabel *values[3] = {m_incomeValue, m_expenseValue, m_balanceValue};
    for (int i = 0; i < 3; ++i) {
        values[i]->setText(texts.at(i));
        const QString tone = StyleLook::toneOf(colors[i]);
        StyleLook::set(values[i], "ink", tone);
        StyleLook::set(values[i], "figureSize", size);
        StyleLook::set(labels[i], "ink", tone);
    }
}

void DreviScreen::refreshWalletTiles()
{
    const auto &wallets = m_wallets->wallets();
    // Every entry with a wallet moves a balance: the same wallets only get their balances again.
    QString madeFrom;
    for (const Wallet &w : wallets)
        madeFrom += QString::number(w.id) + u':' + w.name + u'\n';
    if (madeFrom == m_tilesMadeFrom && m_tilesLayout->count() == wallets.size() + 1) {
        for (qsizetype i = 0; i < wallets.size(); ++i)
            if (auto *balance = m_tilesLayout->itemAt(int(i))->widget()->findChild<ElidedLabel *>(
                    QStringLiteral("walletTileBalance")))
                showTileBalance(balance, wallets.at(i).balance);
        return;
    }
    m_tilesMadeFrom = madeFrom;
    clearLayout(m_tilesLayout);
    m_tilesWrap->setVisible(!wallets.isEmpty());
    for (const Wallet &w : wallets) {
        auto *tile = new QFrame(m_tilesArea);
        tile->setObjectName(QStringLiteral("walletTile"));
        StyleLook::set(tile, "look", QStringLiteral("walletTile"));
        tile->setFixedSize(140, 56);
        auto *layout = new QVBoxLayout(tile);
        layout->setContentsMargins(10, 6, 8, 6);
        layout->setSpacing(2);
        auto *top = new QHBoxLayout;
        top->setSpacing(6);
        auto *icon = new QLabel(tile);
        icon->setPixmap(BookTheme::pixmap(BookTheme::Icon::Wallet, BookTheme::brand(), 16));
        auto *name = new ElidedLabel(w.name, tile);
        name->setObjectName(QStringLiteral("walletTileName"));
        StyleLook::set(name, "look", QStringLiteral("walletTileName"));
        top->addWidget(icon);
        top->addWidget(name, 1);
        layout->addLayout(top);
        // A large balance is cut with an ellipsis at the tile's edge; the tooltip has it whole.
        auto *balance = new ElidedLabel(QString(), tile);
        balance->setObjectName(QStringLiteral("walletTileBalance"));
        StyleLook::set(balance, "look", QStringLiteral("walletTileBalance"));
        showTileBalance(balance, w.balance);
        layout->addWidget(balance);
        m_tilesLayout->addWidget(tile);
    }
    m_tilesLayout->addStretch();
}

void DreviScreen::showTileBalance(ElidedLabel *label, double balance)
{
    label->setFullText(QString::number(balance, 'f', 2) + QStringLiteral("/-"));
    StyleLook::set(label, "ink", balance >= 0 ? QStringLiteral("brand") : QStringLiteral("red"));
}

void DreviScreen::refreshFilterPanel()
{
    // A load of the categories or the wallets raises its flag and lowers it again before the event
    // loop turns, so nothing is drawn in between: the chips are made once for the list it ends with
    // (when the list changed at all), not hidden and made again for every reload of a bulk rewrite.
    if (m_controller->isLoadingCategories() || m_controller->isLoadingWallets())
        return;
    const bool showCategories = !m_controller->isLoadingCategories() && !m_controller->categories().isEmpty();
    const bool showWallets = !m_controller->isLoadingWallets() && !m_wallets->wallets().isEmpty();
    // The chips are made again only when what they show changed (a balance is not on them).
    QString madeFrom = QStringLiteral("%1 %2 %3 %4\n")
                           .arg(showCategories)
                           .arg(showWallets)
                           .arg(m_controller->selectedCategoryId().value_or(-1))
                           .arg(m_controller->selectedWalletId().value_or(-1));
    if (showCategories)
        for (const Category &c : m_controller->categories())
            madeFrom += QString::number(c.id) + u':' + c.name + u'\n';
    madeFrom += u'\n';
    if (showWallets)
        for (const Wallet &w : m_wallets->wallets())
            madeFrom += QString::number(w.id) + u':' + w.name + u'\n';
    if (madeFrom == m_chipsMadeFrom)
        return;
    m_chipsMadeFrom = madeFrom;
    clearLayout(m_categoryChips);
    clearLayout(m_walletChips);
    m_categoryRow->setVisible(showCategories);
    m_walletRow->setVisible(showWallets);
    m_filterPanel->parentWidget()->setVisible(showCategories || showWallets);

    auto clearButton = [this](QHBoxLayout *layout, std::function<void()> onClear) {
        auto *clear = new QPushButton(QStringLiteral("×"));
        clear->setFixedSize(22, 22);
        clear->setCursor(Qt::PointingHandCursor);
        clear->setToolTip(QStringLiteral("Clear"));
        StyleLook::set(clear, "look", QStringLiteral("clearChips"));
        connect(clear, &QPushButton::clicked, this, std::move(onClear));
        layout->addWidget(clear);
    };

    if (showCategories) {
        const auto selected = m_controller->selectedCategoryId();
        for (const Category &c : m_controller->categories()) {
            auto *chip = new QPushButton(plainButtonText(c.name));
            const bool chosen = selected == c.id;
            StyleLook::setChip(chip, chosen, QStringLiteral("brand"));
            StyleLook::set(chip, "frame", QStringLiteral("none"));
            chip->setCursor(Qt::PointingHandCursor);
            const qint64 id = c.id;
            connect(chip, &QPushButton::clicked, this, [this, id, chosen] {
                m_controller->setSelectedCategoryId(chosen ? std::nullopt : std::optional<qint64>(id));
            });
            m_categoryChips->addWidget(chip);
        }
        if (selected)
            clearButton(m_categoryChips, [this] { m_controller->setSelectedCategoryId(std::nullopt); });
        m_categoryChips->addStretch();
    }
    if (showWallets) {
        const auto selected = m_controller->selectedWalletId();
        for (const Wallet &w : m_wallets->wallets()) {
            auto *chip = new QPushButton(plainButtonText(w.name));
            const bool chosen = selected == w.id;
            StyleLook::setChip(chip, chosen, QStringLiteral("brand"), true);
            StyleLook::set(chip, "frame", QStringLiteral("none"));
            chip->setCursor(Qt::PointingHandCursor);
            const qint64 id = w.id;
            connect(chip, &QPushButton::clicked, this, [this, id, chosen] {
                m_controller->setSelectedWalletId(chosen ? std::nullopt : std::optional<qint64>(id));
            });
            m_walletChips->addWidget(chip);
        }
        if (selected)
            clearButton(m_walletChips, [this] { m_controller->setSelectedWalletId(std::nullopt); });
        m_walletChips->addStretch();
    }
}

bool DreviScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_balanceBox && event->type() == QEvent::MouseButtonRelease) {
        // From the balance the wallet screen opens without a reload when it closes.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            openWalletScreen();
        return false;
    }
    if (m_list && watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_pressPos = mouse->position().toPoint();
                m_longPress->start();
            }
            break;
        }
        case QEvent::MouseMove:
            if ((static_cast<QMouseEvent *>(event)->position().toPoint() - m_pressPos).manhattanLength() > 8)
                m_longPress->stop();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::Leave:
            m_longPress->stop();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DreviScreen::showCardMenu(int row, const QPoint &globalPos)
{
    if (CardMenu *menu = cardMenu(row))
        menu->popupAt(globalPos);
}

CardMenu *DreviScreen::cardMenu(int row)
{
    if (!isCardRow(row))
        return nullptr;
    const Transaction entry = m_model->entryAt(row);
    auto *menu = new CardMenu(this);
    menu->addItem(
        QStringLiteral("Edit"), [](const QColor &c) { return BookTheme::icon(BookTheme::Icon::Edit, c); },
        [this, entry] { editTransaction(entry); });
    menu->addItem(
        QStringLiteral("Delete"), [](const QColor &c) { return BookTheme::icon(BookTheme::Icon::Delete, c); },
        [this, id = entry.id] { deleteWithConfirmation(id); }, true);
    return menu;
}

bool DreviScreen::isCardRow(int row) const
{
    return row >= 0 && row < m_model->rowCount() && m_model->kindAt(row) == BookListModel::RowKind::Card;
}

void DreviScreen::editEntry(int row)
{
    if (isCardRow(row))
        editTransaction(m_model->entryAt(row));
}

void DreviScreen::confirmDeleteEntry(int row)
{
    if (isCardRow(row))
        deleteWithConfirmation(m_model->entryAt(row).id);
}

void DreviScreen::editTransaction(const Transaction &entry)
{
    pushPage(QStringLiteral("/add-transaction"),
             [book = m_controller.data(), wallets = m_wallets.data(), entry] {
                 return new AddTransactionScreen(*book, *wallets, entry);
             });
}

void DreviScreen::deleteWithConfirmation(qint64 id)
{
    const auto answer = DialogHelper::showConfirmDialog(
        this, QStringLiteral("Delete Transaction"), QStringLiteral("Do you want to delete this transaction?"),
        QStringLiteral("Yes"), QStringLiteral("No"), BookTheme::red(), QStringLiteral("delete"),
        BookTheme::red());
    if (answer == true)
        m_controller->deleteTransaction(id);
}

void DreviScreen::openAddScreen()
{
    pushPage(QStringLiteral("/add-transaction"), [book = m_controller.data(), wallets = m_wallets.data()] {
        return new AddTransactionScreen(*book, *wallets, std::nullopt);
    });
}

void DreviScreen::openCategoryScreen()
{
    // The lists follow the category and wallet screens' writes through the change hub.
    pushPage(QStringLiteral("/categories"),
             [book = m_controller.data()] { return new CategoryScreen(*book); });
}

void DreviScreen::openWalletScreen()
{
    pushPage(QStringLiteral("/wallets"), [wallets = m_wallets.data()] { return new WalletScreen(*wallets); });
}

void DreviScreen::pushPage(const QString &name, std::function<QWidget *()> build)
{
    Ports::navigator().push(name, [build = std::move(build)]() -> QObject * { return build(); });
}

void DreviScreen::restoreViewBeforeClick()
{
    if (!m_viewBeforeClick.isEmpty() && m_controller->summaryView() != m_viewBeforeClick)
        m_controller->toggleSummaryView(m_viewBeforeClick);
    m_viewBeforeClick.clear();
}

void DreviScreen::pickDay()
{
    const QDate today = Ports::clock().now().date();
    const auto day =
        pickDate(this, m_controller->selectedDate().date(), QDate(2020, 1, 1), today, BookTheme::brand());
    if (!day)
        return;
    if (m_controller->summaryView() != kToday)
        m_controller->toggleSummaryView(kToday);
    m_controller->changeSelectedDay(QDateTime(*day, QTime(0, 0)));
}

void DreviScreen::pickMonth()
{
    const auto month = MonthPickerDialog::pick(m_controller->selectedDate(), this);
    if (!month)
        return;
    if (m_controller->summaryView() != kMonth)
        m_controller->toggleSummaryView(kMonth);
    m_controller->changeSelectedMonth(*month);
}
