/*
 * Builds the home page: an app bar with the backup indicator and four actions, a row of tab
 * buttons with a sliding underline, the book-file notice, and a stack of tab pages that follows
 * HomeController's current index. Clicks, shortcuts and horizontal wheel swipes all call
 * setCurrentIndex, and the controller's currentIndexChanged signal runs showTab, which builds,
 * shows and restyles the tab. Only the first tab is built at once; the others start as
 * placeholders, replaced one per event-loop turn after the first paint, or at once when shown
 * earlier.
 */
#include "shell/ui/home_screen.h"

#include "account/auth_controller.h"
#include "backup/online_backup_service.h"
#include "backup/ui/unified_trash_screen.h"
#include "backup/unified_import_export_controller.h"
#include "book/transaction_controller.h"
#include "book/ui/drevi_screen.h"
#include "book/wallet_controller.h"
#include "core/app_colors.h"
#include "core/first_frame_loads.h"
#include "core/next_turn.h"
#include "ledger/ui/zedodi_home_screen.h"
#include "shell/app_lifecycle_observer.h"
#include "shell/home_controller.h"
#include "shell/ui/backup_status_indicator.h"
#include "shell/ui/book_file_notice.h"
#include "shell/ui/exit_dialog.h"
#include "trade/ui/purchase_sales_dashboard.h"
#include "widgets/app_theme.h"
#include "widgets/book_theme.h"
#include "widgets/logo.h"
#include "widgets/style_look.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

HomeScreen::HomeScreen(const HomeParts &parts, QWidget *parent)
    : QWidget(parent), m_controller(&parts.home), m_importExport(&parts.importExport),
      m_backupService(&parts.backup), m_auth(parts.auth), m_wallets(&parts.wallets),
      m_transactions(&parts.transactions), m_ledger(parts.ledger), m_personDetail(parts.personDetail),
      m_trash(parts.trash)
{
    setObjectName(QStringLiteral("HomeScreen"));
    ExitDialog::registerKind();
    CommunityDialog::registerKind();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar());
    layout->addWidget(buildTabBar());
    // Above every tab: a book that could not be read must not pass for an empty one. Made inside the
    // page: the notice shows itself as it is made, and without a parent it would be a window.
    auto *fileNotice = new BookFileNotice(this);
    // The notice rereads the book's state on each tab change through the connection below.
    layout->addWidget(fileNotice);

    // The stack goes into its place before the tabs go into it: every move of a built tab into
    // another parent restyles the whole tab again.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("HomePages"));
    layout->addWidget(m_pages, 1);
    m_pages->addWidget(new PurchaseSalesDashboard(parts.shop, m_pages));
    // Bit i marks that page i holds its real tab; tab 0 is built here, and the rest start as empty
    // QWidget placeholders.
    m_built.setBit(0);
    // The ledger and the book are built once the first page is on screen, each on a turn of its
    // own, or at once when shown before that: building all three kept the window waiting.
    for (int tab = 1; tab < tabCount; ++tab)
        m_pages->addWidget(new QWidget);
    // After the first paint it waits one more turn; buildNextHiddenTab then builds one
    // placeholder's tab and schedules itself again until every tab is built.
    FirstFrameLoads::runAfterPaint(this, [this] { onNextTurn(this, [this] { buildNextHiddenTab(); }); });

    connect(m_controller, &HomeController::currentIndexChanged, this, &HomeScreen::showTab);
    connect(m_controller, &HomeController::currentIndexChanged, fileNotice, &BookFileNotice::refresh);
    connect(m_controller, &HomeController::exitRequested, this, [] { QCoreApplication::quit(); });

    // Desktop back requests besides the window's own (Alt+Left, the back key).
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape goes through requestBack, and so through the navigator, like every other back
    // request.
    connect(escape, &QShortcut::activated, this, &HomeScreen::requestBack);
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}) {
        auto *next = new QShortcut(keys, this);
        // These fire only while focus is in the home screen or one of its children.
        next->setContext(Qt::WidgetWithChildrenShortcut);
        connect(next, &QShortcut::activated, this,
                [this] { m_controller->setCurrentIndex((m_controller->currentIndex() + 1) % tabCount); });
    }
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)}) {
        auto *previous = new QShortcut(keys, this);
        previous->setContext(Qt::WidgetWithChildrenShortcut);
        connect(previous, &QShortcut::activated, this, [this] {
            // tabCount is added before the modulo because % keeps the sign of a negative left
            // side: with three tabs, index 0 gives (0 + 3 - 1) % 3 = 2.
            m_controller->setCurrentIndex((m_controller->currentIndex() + tabCount - 1) % tabCount);
        });
    }
    // Filtering the events of every object in the application catches a back-button press anywhere
    // inside the page; the destructor removes the filter.
    qApp->installEventFilter(this);

    m_lifecycleObserver = new AppLifecycleObserver(m_backupService, m_importExport, this);
    // install() runs here, while firstFrameCheck is left to showEvent, after the first paint.
    m_lifecycleObserver->install();
    // Shows the controller's starting tab, building it first when it is not tab 0.
    showTab(m_controller->currentIndex());
}

HomeScreen::~HomeScreen()
{
    qApp->removeEventFilter(this);
}

QWidget *HomeScreen::buildAppBar()
{
    auto *bar = new QFrame;
    bar->setProperty("role", QStringLiteral("appBar"));
    bar->setFixedHeight(60);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 0, 8, 0);
    barLayout->setSpacing(2);
    barLayout->addWidget(new Logo(QStringLiteral(":/logo/fulllogoe.svg"), 34));
    barLayout->addStretch();

    // The indicator is given m_auth for its sign-in dialog and goes into the bar before the action
    // buttons, so it sits left of them.
    m_indicator = new BackupStatusIndicator(m_backupService, m_importExport, m_auth);
    barLayout->addWidget(m_indicator);

    const struct
    {
        const char *name;
        BookTheme::Icon icon;
        const char *tip;
    } actions[] = {
        {"TrashButton", BookTheme::Icon::Delete, "Trash"},
        {"ImportButton", BookTheme::Icon::Import, "Import"},
        {"ExportButton", BookTheme::Icon::Export, "Export"},
        {"SettingsButton", BookTheme::Icon::Settings, "Settings"},
    };
    for (const auto &action : actions) {
        auto *button = new QToolButton;
        button->setObjectName(QString::fromLatin1(action.name));
        // The icon is kept as an int property so that restyleTabs can paint it again in the
        // theme's colour.
        button->setProperty("bookIcon", int(action.icon));
        button->setToolTip(QString::fromLatin1(action.tip));
        button->setAccessibleName(button->toolTip());
        button->setAutoRaise(true);
        button->setIconSize(QSize(24, 24));
        button->setCursor(Qt::PointingHandCursor);
        barLayout->addWidget(button);
        m_actions << button;
    }
    // The connections below pick buttons by position in m_actions, so they depend on the order of
    // the actions array: reordering it changes what each button does.
    connect(m_actions[0], &QToolButton::clicked, this, [this] {
        // The lambda keeps its own copy of m_trash and calls trash() only when the navigator
        // builds the screen.
        Ports::navigator().push(QStringLiteral("UnifiedTrashScreen"),
                                [trash = m_trash] { return new UnifiedTrashScreen(*trash()); });
    });
    connect(m_actions[1], &QToolButton::clicked, this, [this] {
        if (m_importExport)
            m_importExport->importCompleteDatabase();
    });
    connect(m_actions[2], &QToolButton::clicked, this, [this] {
        if (m_importExport)
            m_importExport->exportCompleteDatabase();
    });
    connect(m_actions[3], &QToolButton::clicked, this, [] {
        // Navigates only when /settings is not already the current route, so repeated clicks do
        // not navigate to it again.
        if (Ports::navigator().currentRoute() != QStringLiteral("/settings"))
            Ports::navigator().toNamed(QStringLiteral("/settings"));
    });
    return bar;
}

QWidget *HomeScreen::buildTabBar()
{
    m_tabBar = new QFrame;
    m_tabBar->setObjectName(QStringLiteral("HomeTabBar"));
    StyleLook::set(m_tabBar, "look", QStringLiteral("tabStrip"));
    m_tabBar->setProperty("role", QStringLiteral("appBar"));
    m_tabBar->setFixedHeight(48);
    auto *layout = new QHBoxLayout(m_tabBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto &tabs = m_controller->tabs();
    for (int i = 0; i < tabs.size(); ++i) {
        auto *button = new QPushButton(tabs[i].label);
        button->setObjectName(QStringLiteral("HomeTab%1").arg(i));
        button->setFlat(true);
        button->setIconSize(QSize(20, 20));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::clicked, this, [this, i] { m_controller->setCurrentIndex(i); });
        layout->addWidget(button);
        m_tabButtons << button;
    }
    // The underline is a child of the tab bar but stays out of its layout; placeIndicator
    // positions it by hand.
    m_tabLine = new QFrame(m_tabBar);
    m_tabLine->setObjectName(QStringLiteral("HomeTabIndicator"));
    StyleLook::set(m_tabLine, "look", QStringLiteral("tabLine"));
    return m_tabBar;
}

QToolButton *HomeScreen::actionButton(const QString &name) const
{
    // A linear search by object name; an unknown name gives nullptr.
    for (QToolButton *button : m_actions)
        if (button->objectName() == name)
            return button;
    return nullptr;
}

void HomeScreen::buildTab(int index)
{
    // Calling it again for a built tab does nothing, so showTab and the background build can both
    // call it.
    if (m_built.testBit(index))
        return;
    m_built.setBit(index);
    QWidget *tab = nullptr;
    // Index 1 gets ZedodiHomeScreen and any other unbuilt index DreviScreen; index 0 never gets
    // this far, since its bit is set in the constructor.
    if (index == 1)
        tab = new ZedodiHomeScreen(m_wallets, m_ledger, m_personDetail, m_pages);
    else
        tab = new DreviScreen(*m_wallets, *m_transactions, m_pages);
    QWidget *placeholder = m_pages->widget(index);
    // Inserting at index pushes the placeholder to index + 1, so the new tab takes its slot before
    // the placeholder is removed and deleted, and no other page changes index.
    m_pages->insertWidget(index, tab);
    m_pages->removeWidget(placeholder);
    delete placeholder;
}

void HomeScreen::buildNextHiddenTab()
{
    // Starts at 1 because the first tab is built in the constructor; once every bit is set it
    // returns without scheduling, which ends the chain.
    for (int index = 1; index < tabCount; ++index) {
        if (!m_built.testBit(index)) {
            buildTab(index);
            onNextTurn(this, [this] { buildNextHiddenTab(); });
            return;
        }
    }
}

void HomeScreen::showTab(int index)
{
    buildTab(index);
    // The tab is built before it is made current, so the stack does not show the placeholder here.
    m_pages->setCurrentIndex(index);
    restyleTabs();
    // The underline slides only while the screen is visible; a hidden screen moves it straight to
    // its target.
    placeIndicator(isVisible());
}

void HomeScreen::restyleTabs()
{
    // Icons are baked into pixmaps in one colour, so they are drawn again on every theme or
    // selection change; the settings action alone stays in the brand colour.
    const bool dark = ThemeShades::current().dark;
    const QColor iconColor = ThemeShades::of(dark).text;
    for (QToolButton *button : std::as_const(m_actions))
        button->setIcon(BookTheme::icon(
            BookTheme::Icon(button->property("bookIcon").toInt()),
            button->objectName() == QLatin1String("SettingsButton") ? AppColors::appBrandColor : iconColor,
            24));
    const auto &tabs = m_controller->tabs();
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        const bool selected = m_controller->currentIndex() == i;
        QFont font = AppTheme::font(TextStyle::BodyLarge);
        font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        m_tabButtons[i]->setFont(font);
        // Unselected tabs take quietGrey and the inactive icon; the tone property is set from the
        // tab's own colour either way.
        const QColor color = selected ? tabs[i].color : AppColors::quietGrey;
        m_tabButtons[i]->setIcon(
            BookTheme::icon(selected ? tabs[i].activeIcon : tabs[i].inactiveIcon, color, 20));
        StyleLook::set(m_tabButtons[i], "tone", StyleLook::toneOf(tabs[i].color));
        StyleLook::set(m_tabButtons[i], "selected", selected);
    }
}

void HomeScreen::placeIndicator(bool animate)
{
    QPushButton *selected = m_tabButtons.value(m_controller->currentIndex());
    if (!selected || !m_tabLine)
        return;
    // The line is 3 px high along the bottom of the tab bar, under the selected button: a button
    // at x 120 and 100 wide in the 48 px bar gives (120, 45, 100, 3).
    const QRect target(selected->x(), m_tabBar->height() - 3, selected->width(), 3);
    // A width of 0 means the line has not been placed yet, so it jumps to its place instead of
    // growing out of an empty rectangle.
    if (!animate || m_tabLine->geometry().width() == 0) {
        m_tabLine->setGeometry(target);
    } else {
        // The animation is a child of the line and deletes itself when it stops.
        auto *animation = new QPropertyAnimation(m_tabLine, "geometry", m_tabLine);
        animation->setDuration(200);
        animation->setEndValue(target);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Raised so that the line stays above the tab buttons it overlaps.
    m_tabLine->raise();
}

void HomeScreen::requestBack()
{
    // Through the navigator, so that an open dialog closes first.
    Ports::navigator().requestBack();
}

bool HomeScreen::handleBackRequest()
{
    if (m_controller)
        m_controller->handleBackPress();
    // Always reports the request as handled, even when m_controller is null.
    return true;
}

void HomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restyleTabs();
    // Deferred to the next turn so the buttons already have their laid-out geometry when the
    // underline is measured.
    QTimer::singleShot(0, this, [this] { placeIndicator(false); });
    // The window filter is installed once per top-level window, when the screen is first shown in
    // it, so that minimising can be heard.
    if (QWidget *top = window(); top && top != m_watchedWindow) {
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    if (!m_firstFrameDone) {
        m_firstFrameDone = true;
        // The observer's first-frame check runs only once, after the paint that follows the first
        // show.
        FirstFrameLoads::runAfterPaint(this, [this] { m_lifecycleObserver->firstFrameCheck(); });
    }
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QTimer::singleShot(0, this, [this] { placeIndicator(false); });
}

void HomeScreen::wheelEvent(QWheelEvent *event)
{
    // A horizontal swipe on a touchpad turns the pages; one page per gesture-sized step.
    const int dx = event->angleDelta().x();
    // Movement with no sideways part, or more vertical than sideways, goes to the normal wheel
    // handling.
    if (dx == 0 || qAbs(dx) < qAbs(event->angleDelta().y())) {
        QWidget::wheelEvent(event);
        return;
    }
    m_wheelX += dx;
    // Deltas add up until they reach 240 units, two standard 120-unit wheel notches: three steps
    // of -80 reach -240 and move to the next tab. Opposite deltas cancel each other in the sum.
    if (qAbs(m_wheelX) >= 240) {
        const int step = m_wheelX < 0 ? 1 : -1;
        m_wheelX = 0;
        // Clamped, not wrapped: swiping past the first or the last tab stays there, unlike the
        // keyboard shortcuts.
        const int index = qBound(0, m_controller->currentIndex() + step, tabCount - 1);
        m_controller->setCurrentIndex(index);
    }
    event->accept();
}

bool HomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::BackButton) {
        auto *target = qobject_cast<QWidget *>(watched);
        // Only presses on this screen or its descendants, and only while it is visible, become
        // back requests; they are then swallowed.
        if (target && isVisible() && (target == this || isAncestorOf(target))) {
            requestBack();
            return true;
        }
    }
    // Minimising is reported as the application hidden state; restoring the window is not reported
    // here.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange &&
        m_watchedWindow->isMinimized())
        m_lifecycleObserver->applicationStateChanged(Qt::ApplicationHidden);
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Theme switches arrive as palette or style changes, and the icons are drawn again in the new
    // colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyleTabs();
}
