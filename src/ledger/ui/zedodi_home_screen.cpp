/*
 * Builds the ledger home tab and wires it to a LedgerController made lazily through m_makeLedger
 * on first show. The body stack switches between a spinner page and the content page by the
 * controller's loading flag, and inside the content the list gives way to an empty state when
 * there are no persons. Each of the controller's four change signals drives one show* method, and
 * all four also run once as the controller arrives. Taps on the list are read from the viewport: a
 * press starts a 500 ms timer, a release opens the person or the card's menu, and a long press or
 * context request opens the menu. Buttons, search and menu items call into the controller and do
 * nothing while it is absent.
 */
#include "ledger/ui/zedodi_home_screen.h"

#include "core/format.h"
#include "core/ports.h"
#include "ledger/ledger_controller.h"
#include "ledger/ui/add_person_screen.h"
#include "ledger/ui/person_detail_screen.h"
#include "ledger/ui/person_list_model.h"
#include "widgets/book_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/card_menu.h"
#include "widgets/empty_state.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_keys.h"
#include "widgets/page_lifetime.h"
#include "widgets/roomy_list_view.h"
#include "widgets/style_look.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <utility>

namespace {

// Parallel lists: index i gives a filter's controller value and its caption, and m_filterButtons
// is built in the same order, which filterButton and showFilter rely on.
const QStringList filterValues{QStringLiteral("all"), QStringLiteral("due"), QStringLiteral("loan")};
const QStringList filterLabels{QStringLiteral("All"), QStringLiteral("Due"), QStringLiteral("Loan")};

} // namespace

ZedodiHomeScreen::ZedodiHomeScreen(WalletController *wallets, MadeFor<LedgerController> ledger,
                                   PersonDetailFor personDetail, QWidget *parent)
    : QWidget(parent), m_wallets(wallets), m_makeLedger(std::move(ledger)),
      m_personDetail(std::move(personDetail)), m_model(new PersonListModel(this)),
      m_delegate(new PersonCardDelegate(this)), m_longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("ZedodiHomeScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(this);
    outer->addWidget(m_body);

    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    m_spinner = new BusySpinner(spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    // Page 0 of m_body is the spinner, page 1 the content; showLoading and the focus check in
    // eventFilter rely on these indices.
    m_body->addWidget(spinnerPage);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(10);
    m_summaryCard = buildSummaryCard();
    column->addWidget(m_summaryCard);
    column->addWidget(buildSearchBar());

    m_listArea = new QStackedWidget;
    m_list = new RoomyListView;
    m_list->setObjectName(QStringLiteral("personList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->viewport()->installEventFilter(this);
    m_list->viewport()->setAutoFillBackground(false);
    StyleLook::set(m_list, "look", QStringLiteral("clear"));
    m_listArea->addWidget(m_list);
    // Page 0 of m_listArea is the list and page 1 the empty state, as showPersons and
    // showsEmptyState assume.
    m_listArea->addWidget(buildEmptyState());
    column->addWidget(m_listArea, 1);
    m_body->addWidget(content);
    // No controller exists yet, which showLoading also treats as not loading.
    m_body->setCurrentIndex(1);

    // Parented to the screen rather than to a layout; showLoading raises it after each page
    // switch.
    m_addButton = new FloatingActionButton(QStringLiteral("Add"), BookTheme::Icon::Add, this);
    m_addButton->setObjectName(QStringLiteral("addPersonButton"));
    // Its focus changes feed m_focusAwaitsList in eventFilter.
    m_addButton->installEventFilter(this);
    connect(m_addButton, &QPushButton::clicked, this, [] {
        // A blank person form: the screen gets std::nullopt, unlike editPerson.
        Ports::navigator().push(QStringLiteral("/add-person"),
                                [] { return new AddPersonScreen(std::nullopt); });
    });

    m_longPress->setSingleShot(true);
    m_longPress->setInterval(500);
    // Fires only if the press is still on a row; setting m_longPressFired makes the coming release
    // do nothing, so the menu is not followed by opening the person.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        const QModelIndex index = m_list->indexAt(m_pressPos);
        if (!index.isValid())
            return;
        m_longPressFired = true;
        showPopupMenuAtPosition(m_list->viewport()->mapToGlobal(m_pressPos), m_model->personAt(index.row()));
    });
    // The menu callback returns the CardMenu without showing it, unlike showPopupMenuAtPosition,
    // which pops it at a point.
    new ListKeys(
        m_list,
        {.open = [this](const QModelIndex &index) { openPerson(m_model->personAt(index.row())); },
         .menu = [this](const QModelIndex &index) { return personMenu(m_model->personAt(index.row())); }});
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Requests over empty space between or below rows are ignored.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_list->indexAt(pos);
        if (index.isValid())
            showPopupMenuAtPosition(m_list->viewport()->mapToGlobal(pos), m_model->personAt(index.row()));
    });

    // Without a controller this marks "All" as chosen.
    showFilter();
}

void ZedodiHomeScreen::showEvent(QShowEvent *event)
{
    // Runs on every show; after the first, ensureController returns at once.
    ensureController();
    QWidget::showEvent(event);
}

void ZedodiHomeScreen::ensureController()
{
    if (m_controller)
        return;
    // m_controller is a QPointer, so if the controller is destroyed the next show makes a new one.
    m_controller = m_makeLedger(this);
    // A fresh tab starts with an empty search field; an instance kept from an earlier tab may still
    // hold a search result, so the list starts from every person too.
    if (!m_controller->searchQuery().isEmpty())
        m_controller->clearSearch();
    connect(m_controller, &LedgerController::personsChanged, this, &ZedodiHomeScreen::showPersons);
    connect(m_controller, &LedgerController::summaryChanged, this, &ZedodiHomeScreen::showSummary);
    connect(m_controller, &LedgerController::selectedFilterChanged, this, &ZedodiHomeScreen::showFilter);
    connect(m_controller, &LedgerController::isLoadingChanged, this, &ZedodiHomeScreen::showLoading);
    // The signals report only changes, so the current persons, totals, filter and loading state
    // are pulled once here.
    showPersons();
    showSummary();
    showFilter();
    showLoading();
}

QPushButton *ZedodiHomeScreen::filterButton(const QString &filter) const
{
    // An unknown filter gives null instead of calling at(-1).
    const int index = int(filterValues.indexOf(filter));
    return index < 0 ? nullptr : m_filterButtons.at(index);
}

QStringList ZedodiHomeScreen::summaryTexts() const
{
    return {m_dueLabel->text(), m_loanLabel->text(), m_peopleLabel->text()};
}

bool ZedodiHomeScreen::showsEmptyState() const
{
    return m_listArea->currentIndex() == 1;
}

QWidget *ZedodiHomeScreen::buildSummaryCard()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("summaryCard"));
    StyleLook::set(card, "look", QStringLiteral("outlinedSummary"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(14);

    auto *selector = new QHBoxLayout;
    selector->setSpacing(0);
    // Only the first and last buttons get an "end" property; the middle one has none.
    for (int i = 0; i < filterValues.size(); ++i) {
        auto *button = new QPushButton(filterLabels.at(i));
        button->setObjectName(QStringLiteral("filter_") + filterValues.at(i));
        button->setFixedHeight(36);
        button->setCursor(Qt::PointingHandCursor);
        StyleLook::set(button, "look", QStringLiteral("ledgerFilter"));
        if (i == 0)
            StyleLook::set(button, "end", QStringLiteral("first"));
        else if (i == filterValues.size() - 1)
            StyleLook::set(button, "end", QStringLiteral("last"));
        const QString value = filterValues.at(i);
        // Each button captures its own value; the controller decides what toggling it means.
        connect(button, &QPushButton::clicked, this, [this, value] {
            if (m_controller)
                m_controller->toggleFilter(value);
        });
        selector->addWidget(button, 1);
        m_filterButtons.append(button);
    }
    layout->addLayout(selector);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(8);
    // Writes the new label into the referenced member, so m_dueLabel, m_loanLabel and
    // m_peopleLabel exist once the three calls below return.
    auto figure = [&](BookTheme::Icon glyph, const QString &caption, const QColor &color, QLabel *&value) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        auto *captionRow = new QHBoxLayout;
        captionRow->setSpacing(4);
        captionRow->addStretch();
        captionRow->addWidget(BookTheme::glyphLabel(glyph, color, 16));
        auto *captionLabel = new QLabel(caption);
        captionLabel->setTextFormat(Qt::PlainText);
        StyleLook::set(captionLabel, "look", QStringLiteral("caption"));
        StyleLook::set(captionLabel, "ink", StyleLook::toneOf(color));
        captionRow->addWidget(captionLabel);
        captionRow->addStretch();
        box->addLayout(captionRow);
        // Shows "0" until showSummary runs with a controller.
        value = new QLabel(QStringLiteral("0"));
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignCenter);
        StyleLook::set(value, "ink", StyleLook::toneOf(color));
        box->addWidget(value);
        figures->addLayout(box, 1);
    };
    figure(BookTheme::Icon::ArrowDown, QStringLiteral("Due"), BookTheme::red(), m_dueLabel);
    figure(BookTheme::Icon::ArrowUp, QStringLiteral("Loan"), BookTheme::brand(), m_loanLabel);
    figure(BookTheme::Icon::People, QStringLiteral("People"), BookTheme::blue(), m_peopleLabel);
    m_dueLabel->setObjectName(QStringLiteral("dueFigure"));
    StyleLook::set(m_dueLabel, "look", QStringLiteral("bigFigure"));
    m_loanLabel->setObjectName(QStringLiteral("loanFigure"));
    StyleLook::set(m_loanLabel, "look", QStringLiteral("bigFigure"));
    m_peopleLabel->setObjectName(QStringLiteral("peopleFigure"));
    StyleLook::set(m_peopleLabel, "look", QStringLiteral("bigFigure"));
    layout->addLayout(figures);

    return BookTheme::inset(card);
}

QWidget *ZedodiHomeScreen::buildSearchBar()
{
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("personSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search by name or phone"));
    m_search->setFixedHeight(38);
    StyleLook::set(m_search, "look", QStringLiteral("bookField"));
    StyleLook::set(m_search, "shape", QStringLiteral("search"));
    // A screen reader names the icons' buttons by their actions' texts.
    m_search
        ->addAction(BookTheme::icon(BookTheme::Icon::Search, BookTheme::grey(), 18),
                    QLineEdit::LeadingPosition)
        ->setText(QStringLiteral("Search"));
    auto *clear = m_search->addAction(BookTheme::icon(BookTheme::Icon::Clear, BookTheme::grey(), 18),
                                      QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setText(QStringLiteral("Clear search"));
    clear->setVisible(false);
    // Every keystroke sends the whole text to searchPersons; the clear icon shows only while the
    // field is non-empty.
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString &text) {
        clear->setVisible(!text.isEmpty());
        if (m_controller)
            m_controller->searchPersons(text);
    });
    connect(clear, &QAction::triggered, this, [this, clear] {
        // The blocker keeps textChanged from also sending an empty search, so clearing reaches the
        // controller once, through clearSearch.
        const QSignalBlocker block(m_search);
        m_search->clear();
        clear->setVisible(false);
        if (m_controller)
            m_controller->clearSearch();
    });
    return BookTheme::inset(m_search);
}

QWidget *ZedodiHomeScreen::buildEmptyState()
{
    return new EmptyState(BookTheme::Icon::People, QStringLiteral("কোন ব্যাক্তি নেই"));
}

void ZedodiHomeScreen::showFilter()
{
    // Falls back to "all", the same choice the constructor shows.
    const QString chosen = m_controller ? m_controller->selectedFilter() : QStringLiteral("all");
    for (int i = 0; i < m_filterButtons.size(); ++i)
        StyleLook::set(m_filterButtons.at(i), "chosen", filterValues.at(i) == chosen);
}

void ZedodiHomeScreen::showSummary()
{
    if (!m_controller)
        return;
    const LedgerSummary &summary = m_controller->summary();
    // The "Due" figure shows totalToReceive and the "Loan" figure shows totalToGive.
    m_dueLabel->setText(toFormattedString(summary.totalToReceive));
    m_loanLabel->setText(toFormattedString(summary.totalToGive));
    m_peopleLabel->setText(QString::number(summary.totalPersons));
}

void ZedodiHomeScreen::showPersons()
{
    if (!m_controller)
        return;
    m_model->setPersons(m_controller->persons());
    // An empty person list switches to the empty state.
    m_listArea->setCurrentIndex(m_controller->persons().isEmpty() ? 1 : 0);
}

void ZedodiHomeScreen::showLoading()
{
    // No controller counts as not loading.
    const bool loading = m_controller && m_controller->isLoading();
    m_body->setCurrentIndex(loading ? 0 : 1);
    // Keeps the floating button above the page just switched to. The check below clears
    // m_focusAwaitsList through std::exchange whenever loading ends, so each focus placement is
    // handed to the list at most once.
    m_addButton->raise();
    // The focus given to the tab while it was loading went to "Add", the one control it showed; once
    // the list is there it goes where it goes on a tab that shows at once, unless the user moved it.
    if (!loading && std::exchange(m_focusAwaitsList, false) && m_addButton->hasFocus())
        m_filterButtons.first()->setFocus(Qt::OtherFocusReason);
}

ZedodiHomeScreen::~ZedodiHomeScreen()
{
    PageLifetime::disconnectFrom(this, {m_controller.data()});
}

void ZedodiHomeScreen::openPerson(const PersonWithBalance &person)
{
    // Captures copies of the person and the factory and the raw wallets pointer, not this, so the
    // navigator can build the page without the home screen.
    Ports::navigator().push(QStringLiteral("/person-detail"),
                            [person, wallets = m_wallets.data(), make = m_personDetail] {
                                return new PersonDetailScreen(person, wallets, make);
                            });
}

void ZedodiHomeScreen::editPerson(const PersonWithBalance &person)
{
    // Same route as the "Add" button, but the form gets this person instead of std::nullopt.
    Ports::navigator().push(QStringLiteral("/add-person"), [person] { return new AddPersonScreen(person); });
}

void ZedodiHomeScreen::showPopupMenuAtPosition(const QPoint &globalPos, const PersonWithBalance &person)
{
    personMenu(person)->popupAt(globalPos);
}

CardMenu *ZedodiHomeScreen::personMenu(const PersonWithBalance &person)
{
    // A fresh menu is parented to the screen on every call; its first item opens the person's
    // form.
    auto *menu = new CardMenu(this);
    menu->addItem(
        QStringLiteral("এডিট"), [](const QColor &c) { return BookTheme::icon(BookTheme::Icon::Edit, c, 18); },
        [this, person] { editPerson(person); });
    // Captures only the id, and checks m_controller when chosen, in case the controller is gone by
    // then.
    menu->addItem(
        QStringLiteral("ডিলিট"),
        [](const QColor &c) { return BookTheme::icon(BookTheme::Icon::Delete, c, 18); },
        [this, id = person.person.id] {
            if (m_controller)
                m_controller->deletePerson(id);
        },
        true);
    return menu;
}

void ZedodiHomeScreen::listPressed(const QPoint &viewportPos)
{
    // Each left press records where it landed, clears the earlier long-press result and restarts
    // the timer.
    m_pressPos = viewportPos;
    m_longPressFired = false;
    m_longPress->start();
}

void ZedodiHomeScreen::listReleased(const QPoint &viewportPos)
{
    m_longPress->stop();
    // The long press already opened the menu, so this release is swallowed.
    if (m_longPressFired)
        return;
    const QModelIndex index = m_list->indexAt(viewportPos);
    // Press and release must land on the same row; a drag from one card to another opens nothing.
    if (!index.isValid() || index != m_list->indexAt(m_pressPos))
        return;
    const PersonWithBalance person = m_model->personAt(index.row());
    // Uses the painted button's rectangle: for a row at (0, 152, 400, 76) it is (351, 172, 32,
    // 36), so a release at (360, 180) opens the menu at its bottom-left, (351, 207).
    if (PersonCardDelegate::moreButtonRect(m_list->visualRect(index)).contains(viewportPos)) {
        const QRect more = PersonCardDelegate::moreButtonRect(m_list->visualRect(index));
        showPopupMenuAtPosition(m_list->viewport()->mapToGlobal(more.bottomLeft()), person);
        return;
    }
    openPerson(person);
}

bool ZedodiHomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Counts only focus that reaches "Add" while the spinner page shows, with reason
    // OtherFocusReason; any focus loss clears the flag.
    if (watched == m_addButton) {
        // Placed by the window (the tab shown, the page back on top), not by the user's key or click.
        if (event->type() == QEvent::FocusIn)
            m_focusAwaitsList = m_body->currentIndex() == 0 &&
                                static_cast<QFocusEvent *>(event)->reason() == Qt::OtherFocusReason;
        else if (event->type() == QEvent::FocusOut)
            m_focusAwaitsList = false;
    }
    // Mouse events of a list view arrive at its viewport, not at the view itself.
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                listPressed(mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                listReleased(mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseMove && m_longPress->isActive()) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Movement past 12 px (Manhattan) cancels the long press, e.g. a drift of (8, 5) = 13
            // stops it while (6, 5) = 11 does not. The release can still open the person if it
            // stays on the same row.
            if ((mouse->position().toPoint() - m_pressPos).manhattanLength() > 12)
                m_longPress->stop();
        }
    }
    // Nothing is consumed here, so the view still gets every press, move and release.
    return QWidget::eventFilter(watched, event);
}
