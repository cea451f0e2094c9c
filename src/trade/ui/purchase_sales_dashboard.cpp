/*
 * Builds the home tab: a stacked widget switches between a busy spinner and a scrolling page that
 * holds the shortcut buttons, the low-stock rows, the summary panel with a PeriodSwitch over a
 * grid of StatCards, and the recent purchase and sale tiles. Controller signals fall into two
 * groups, page and summary. Each signal sets that group's dirty flag and queues a single
 * zero-delay flush, which redraws only the dirty parts. Each redraw compares its new data with
 * what it last drew and keeps the existing widgets when nothing changed. A click on the switch
 * only asks the controller for a new period, and the controller's selectedPeriodChanged signal
 * then redraws the summary and moves the highlight.
 */
#include "trade/ui/purchase_sales_dashboard.h"

#include "core/app_colors.h"
#include "core/ports.h"
#include "trade/purchase_sales_controller.h"
#include "trade/trade_display.h"
#include "trade/ui/document_menu.h"
#include "trade/ui/stat_card.h"
#include "trade/ui/trade_widgets.h"
#include "trade/ui/transaction_list_tile.h"
#include "widgets/book_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/page_lifetime.h"
#include "widgets/style_look.h"

#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// The order is shared: segment i emits kPeriods.at(i), and setPeriod maps back with the same order
// (0 today, 1 month, anything else 2).
const QStringList kPeriods{QStringLiteral("today"), QStringLiteral("month"), QStringLiteral("total")};

// Empties a layout from its front. Widgets are only scheduled with deleteLater, so they linger
// until the event loop runs. Items without a widget, such as spacers or nested layouts, are
// destroyed right away with the item.
void clearLayout(QLayout *layout)
{
    // takeAt(0) returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

// ---- PeriodSwitch ----------------------------------------------------------------------------------

PeriodSwitch::PeriodSwitch(QWidget *parent) : QFrame(parent), m_highlight(new QFrame(this))
{
    setObjectName(QStringLiteral("PeriodSwitch"));
    setProperty("look", QStringLiteral("periodSwitch"));
    setFixedHeight(40);
    m_highlight->setObjectName(QStringLiteral("periodHighlight"));
    // Clicks pass through the highlight to the segment buttons.
    m_highlight->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_highlight->setProperty("look", QStringLiteral("switchHighlight"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The middle label stays empty here; showMonth writes the month's name right after the loop.
    const QStringList labels{QStringLiteral("Today"), QString(), QStringLiteral("Total")};
    for (int i = 0; i < 3; ++i) {
        auto *segment = new QPushButton(labels.at(i), this);
        segment->setObjectName(QStringLiteral("period_") + kPeriods.at(i));
        segment->setCursor(Qt::PointingHandCursor);
        segment->setFlat(true);
        segment->setFixedHeight(40);
        segment->setProperty("look", QStringLiteral("segment"));
        // i is captured by value, so each button emits its own period key.
        connect(segment, &QPushButton::clicked, this, [this, i] { emit chosen(kPeriods.at(i)); });
        layout->addWidget(segment, 1);
        m_segments.append(segment);
    }
    // Putting the highlight at the bottom of the stacking order lets the segment texts paint over
    // it.
    m_highlight->lower();
    showMonth();
    restyle();
}

// Writes the month name through the C locale, so the name is English whatever the system locale
// is. It then re-arms itself for the next check.
void PeriodSwitch::showMonth()
{
    const QDateTime now = Ports::clock().now();
    m_segments.at(1)->setText(QLocale::c().toString(now.date(), QStringLiteral("MMMM")));
    // Looked at again when the next month begins; a timer of at most a day, since a month does not
    // fit a timer's milliseconds, and a clock that was put forward is noticed by the next look.
    const QDateTime nextMonth(QDate(now.date().year(), now.date().month(), 1).addMonths(1), QTime(0, 0));
    // Example: at 31 Jan 23:00 the next month starts in 3,600,000 ms, so the timer fires at
    // midnight. On 5 Jan the gap is about 26 days, so it is clamped to 86,400,000 and the next
    // day's check simply rewrites the same name. The lower bound keeps the delay positive.
    const qint64 untilThen = std::clamp<qint64>(now.msecsTo(nextMonth), 1, 24LL * 60 * 60 * 1000);
    Ports::clock().singleShot(int(untilThen), this, [this] { showMonth(); });
}

void PeriodSwitch::setPeriod(const QString &period, bool animate)
{
    // Unknown text falls to index 2, so it shows as "Total".
    const int index = period == QStringLiteral("today") ? 0 : period == QStringLiteral("month") ? 1 : 2;
    // Returns early only if the highlight has already been placed. A zero width means it was never
    // sized, so a call repeating the current period still places it.
    if (index == m_index && m_highlight->width() > 0)
        return;
    m_index = index;
    placeHighlight(animate);
    restyle();
}

void PeriodSwitch::placeHighlight(bool animate)
{
    // Example: with a width of 301, third is 100 and the segments start at 0, 100 and 200. The
    // last one gets 301 - 200 = 101, taking the leftover pixel.
    const int third = width() / 3;
    const QRect target(third * m_index, 0, m_index == 2 ? width() - 2 * third : third, height());
    // A hidden switch is not animated; the highlight jumps straight to the target.
    if (!animate || !isVisible()) {
        m_highlight->setGeometry(target);
        return;
    }
    // The animation is parented to the highlight and deletes itself when it stops.
    auto *slide = new QPropertyAnimation(m_highlight, "geometry", m_highlight);
    slide->setDuration(250);
    slide->setEasingCurve(QEasingCurve::InOutCubic);
    slide->setEndValue(target);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void PeriodSwitch::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Resizing recomputes the target from the new width without animating, so the highlight keeps
    // up with the window.
    placeHighlight(false);
}

void PeriodSwitch::restyle()
{
    // Only the segment at m_index gets "chosen" = true.
    for (int i = 0; i < m_segments.size(); ++i)
        StyleLook::set(m_segments.at(i), "chosen", i == m_index);
}

// ---- PurchaseSalesDashboard ------------------------------------------------------------------------

PurchaseSalesDashboard::PurchaseSalesDashboard(PurchaseSalesController &shop, QWidget *parent)
    : QWidget(parent), m_shop(&shop), m_actions(m_shop)
{
    setObjectName(QStringLiteral("PurchaseSalesDashboard"));
    // The stack's page 0 is the spinner and page 1 is the scroll area. showsSpinner and redrawPage
    // depend on these indexes.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(this);
    outer->addWidget(m_body);

    auto *spinnerPage = new QWidget(m_body);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    m_spinner = new BusySpinner(spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_body->addWidget(spinnerPage);

    // Each widget is made in its final parent, and the page goes into the scroll area while it is
    // still empty: the scroll area measures the page it is given, which styles all of it, and every
    // later move of a styled widget into another parent styles it all over again.
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->addWidget(scroll);
    // The page has no parent yet; setWidget reparents it into the scroll area.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("dashboardPage"));
    // On a wide window the cards would stretch until a card's icon and its value stood far apart;
    // the page keeps to a readable width in the middle.
    page->setMaximumWidth(maxContentWidth);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    scroll->setWidget(page);
    column->addWidget(buildQuickActions());

    // The whole low-stock block, header included, is hidden while the controller lists no
    // low-stock products.
    m_lowStock = new QWidget;
    auto *lowStockColumn = new QVBoxLayout(m_lowStock);
    lowStockColumn->setContentsMargins(0, 0, 0, 0);
    lowStockColumn->setSpacing(6);
    lowStockColumn->addWidget(
        buildSectionHeader(QStringLiteral("Low Stock Alert"), QStringLiteral("/low-stock")));
    // This sub-layout holds only the row frames, so clearLayout can empty it without touching the
    // section header.
    m_lowStockRows = new QVBoxLayout;
    m_lowStockRows->setSpacing(6);
    lowStockColumn->addLayout(m_lowStockRows);
    column->addWidget(m_lowStock);

    column->addWidget(buildSummarySection());

    column->addWidget(
        buildSectionHeader(QStringLiteral("Recent Purchases"), QStringLiteral("/all-purchases")));
    // The recent layouts hold either up to three tiles or the single empty-state label.
    m_recentPurchases = new QVBoxLayout;
    m_recentPurchases->setSpacing(0);
    column->addLayout(m_recentPurchases);
    column->addWidget(buildSectionHeader(QStringLiteral("Recent Sales"), QStringLiteral("/all-sales")));
    m_recentSales = new QVBoxLayout;
    m_recentSales->setSpacing(0);
    column->addLayout(m_recentSales);
    column->addStretch(1);
    // With auto-fill off, the viewport and the page show the background behind them.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);

    // These signals affect the spinner, the low-stock rows and the recent lists, so they mark the
    // page part dirty.
    for (auto signal :
         {&PurchaseSalesController::isLoadingChanged, &PurchaseSalesController::lowStockProductsChanged,
          &PurchaseSalesController::purchasesChanged, &PurchaseSalesController::salesChanged})
        connect(m_shop, signal, this, [this] { scheduleRedraw(true); });
    // These signals change only the period and the figures, so they mark the summary part dirty.
    for (auto signal :
         {&PurchaseSalesController::selectedPeriodChanged, &PurchaseSalesController::todayStatisticsChanged,
          &PurchaseSalesController::monthStatisticsChanged, &PurchaseSalesController::stockSummaryChanged,
          &PurchaseSalesController::purchaseSalesSummaryChanged, &PurchaseSalesController::totalProfitChanged,
          &PurchaseSalesController::totalLossChanged})
        connect(m_shop, signal, this, [this] { scheduleRedraw(false); });
    // m_switch already exists because buildSummarySection ran above. m_shop is a QPointer, and the
    // check skips the call once the controller is gone.
    connect(m_switch, &PeriodSwitch::chosen, this, [this](const QString &period) {
        if (m_shop)
            m_shop->setSelectedPeriod(period);
    });

    // The first drawing runs synchronously for both parts. m_shownPeriod is still empty, so the
    // summary does not animate.
    m_pageDirty = m_summaryDirty = true;
    flush();
}

PurchaseSalesDashboard::~PurchaseSalesDashboard()
{
    PageLifetime::disconnectFrom(this, {m_shop.data()});
}

QWidget *PurchaseSalesDashboard::buildQuickActions()
{
    // Two rows: two trading shortcuts on top, then three list shortcuts.
    auto *box = new QWidget;
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(buildActionButton(QStringLiteral("New Purchase"), BookTheme::Icon::Purchase,
                                       AppColors::orange, QStringLiteral("/add-purchase")));
    first->addWidget(buildActionButton(QStringLiteral("New Sale"), BookTheme::Icon::Sale, AppColors::blue,
                                       QStringLiteral("/add-sale")));
    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    second->addWidget(buildActionButton(QStringLiteral("Products"), BookTheme::Icon::Product,
                                        AppColors::appRed, QStringLiteral("/products")));
    second->addWidget(buildActionButton(QStringLiteral("Parties"), BookTheme::Icon::PeopleOutline,
                                        AppColors::appBrandColor, QStringLiteral("/parties")));
    second->addWidget(buildActionButton(QStringLiteral("Returns"), BookTheme::Icon::Return, AppColors::purple,
                                        QStringLiteral("/all-returns")));
    rows->addLayout(first);
    rows->addLayout(second);
    return box;
}

QWidget *PurchaseSalesDashboard::buildActionButton(const QString &label, BookTheme::Icon icon,
                                                   const QColor &color, const QString &route)
{
    // The button gets its parent from the layout it is added to. It is listed in m_quickActions so
    // that quickAction can find it by its text.
    auto *button = new QPushButton(label);
    button->setObjectName(QStringLiteral("quickAction"));
    button->setProperty("actionColor", color);
    button->setProperty("look", QStringLiteral("quickAction"));
    // The tone property is derived from the colour by StyleLook::toneOf; the raw colour is also
    // kept in actionColor.
    button->setProperty("tone", StyleLook::toneOf(color));
    button->setIcon(BookTheme::icon(icon, color, 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedHeight(46);
    button->setCursor(Qt::PointingHandCursor);
    // The route is copied into the lambda, so the handler does not depend on the argument's
    // lifetime.
    connect(button, &QPushButton::clicked, this, [route] { Ports::navigator().toNamed(route); });
    m_quickActions.append(button);
    return button;
}

QWidget *PurchaseSalesDashboard::buildSectionHeader(const QString &title, const QString &route)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(2, 6, 0, 0);
    auto *label = plainLabel(title);
    // The title is bold and scaled 1.12 times from the label's font.
    QFont bold = BookTheme::scaledFont(label->font(), 1.12);
    bold.setBold(true);
    label->setFont(bold);
    row->addWidget(label, 1);
    auto *viewAll = new QPushButton(QStringLiteral("View All"));
    viewAll->setObjectName(QStringLiteral("viewAll"));
    // The section property holds the title, which viewAllButton matches against.
    viewAll->setProperty("section", title);
    viewAll->setFlat(true);
    viewAll->setCursor(Qt::PointingHandCursor);
    viewAll->setProperty("look", QStringLiteral("viewAll"));
    connect(viewAll, &QPushButton::clicked, this, [route] { Ports::navigator().toNamed(route); });
    row->addWidget(viewAll);
    m_viewAll.append(viewAll);
    return header;
}

QWidget *PurchaseSalesDashboard::buildSummarySection()
{
    m_summary = new QFrame;
    m_summary->setObjectName(QStringLiteral("summaryPanel"));
    m_summary->setProperty("look", QStringLiteral("summaryPanel"));
    auto *column = new QVBoxLayout(m_summary);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    // The switch is created here with no parent, and the panel's layout adopts it. The constructor
    // connects to m_switch after this returns.
    m_switch = new PeriodSwitch;
    column->addWidget(m_switch);
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("statGrid"));
    // redrawSummary and statCards static_cast m_grid's layout to QGridLayout, so it must stay a
    // grid layout.
    auto *grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    column->addWidget(m_grid);
    return m_summary;
}

void PurchaseSalesDashboard::scheduleRedraw(bool page)
{
    (page ? m_pageDirty : m_summaryDirty) = true;
    // Only the first call of a burst arms the timer. For example, isLoadingChanged, salesChanged
    // and totalProfitChanged in a row set both flags but queue one flush, which draws both parts
    // once.
    if (m_scheduled)
        return;
    m_scheduled = true;
    // A reload emits a burst of signals; the tab is drawn once after it.
    QTimer::singleShot(0, this, [this] { flush(); });
}

void PurchaseSalesDashboard::flush()
{
    // m_scheduled is cleared before redrawing, so a signal emitted during a redraw queues a fresh
    // flush instead of being lost. When flush is called directly while a timer is pending, the
    // timer's later flush finds both flags false and does nothing.
    m_scheduled = false;
    if (m_pageDirty) {
        m_pageDirty = false;
        redrawPage();
    }
    if (m_summaryDirty) {
        m_summaryDirty = false;
        redrawSummary(true);
    }
}

bool PurchaseSalesDashboard::showsSpinner() const
{
    // Index 0 is the spinner page.
    return m_body->currentIndex() == 0;
}

void PurchaseSalesDashboard::redrawPage()
{
    if (!m_shop)
        return;
    // While the controller is loading, the spinner shows, but the rows below are still redrawn
    // from the current data.
    m_body->setCurrentIndex(m_shop->isLoading() ? 0 : 1);
    redrawLowStock();
    redrawRecent(m_recentPurchases, DocumentKind::Purchase);
    redrawRecent(m_recentSales, DocumentKind::Sale);
}

void PurchaseSalesDashboard::redrawLowStock()
{
    // mid(0, 3) keeps at most the first three products and returns the whole list when it is
    // shorter.
    const QList<Product> products = m_shop->lowStockProducts().mid(0, 3);
    // Visibility is set before the comparison, so it stays correct even when the rows are kept.
    m_lowStock->setVisible(!products.isEmpty());
    // The optional is empty before the first drawing, so the first call always builds rows, even
    // for an empty list.
    if (m_shownLowStock == products)
        return;
    m_shownLowStock = products;
    clearLayout(m_lowStockRows);
    const QColor red = AppColors::appRed;
    for (const Product &product : products) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("lowStockRow"));
        row->setProperty("productName", product.name);
        row->setProperty("look", QStringLiteral("lowStockRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 8, 10, 8);
        layout->setSpacing(10);
        auto *icon = new QLabel;
        icon->setPixmap(BookTheme::pixmap(BookTheme::Icon::Warning, red, 22));
        layout->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = plainLabel(product.name);
        name->setWordWrap(true);
        // The name wraps but is capped at two lines plus 2 px.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        texts->addWidget(name);
        auto *stock =
            plainLabel(QStringLiteral("Stock: %1 %2")
                           .arg(std::isfinite(product.currentStock) ? std::llround(product.currentStock) : 0)
                           .arg(product.unit));
        stock->setProperty("ink", QStringLiteral("red"));
        texts->addWidget(stock);
        layout->addLayout(texts, 1);
        auto *badge = plainLabel(QStringLiteral("Low Stock"));
        badge->setProperty("look", QStringLiteral("lowStockTag"));
        setTextFont(badge, 11);
        layout->addWidget(badge, 0, Qt::AlignVCenter);
        m_lowStockRows->addWidget(row);
    }
}

void PurchaseSalesDashboard::redrawRecent(QVBoxLayout *area, DocumentKind kind)
{
    const bool sale = kind == DocumentKind::Sale;
    QList<TransactionTileData> rows;
    if (sale) {
        // Only the first three entries of each list become tiles.
        for (const Sale &row : m_shop->sales().mid(0, 3))
            rows.append({row.id, row.invoiceNumber, row.saleDate.toDateTime(), row.totalAmount,
                         row.paidAmount, row.dueAmount});
    } else {
        for (const Purchase &row : m_shop->purchases().mid(0, 3))
            rows.append({row.id, row.invoiceNumber, row.purchaseDate.toDateTime(), row.totalAmount,
                         row.paidAmount, row.dueAmount});
    }
    // Slot 0 remembers the purchases, slot 1 the sales.
    std::optional<QList<TransactionTileData>> &shown = m_shownRecent[sale ? 1 : 0];
    if (shown == rows)
        return;
    shown = rows;
    clearLayout(area);
    // An empty list draws one label in place of tiles. tileNumbers skips it because it is not a
    // TransactionListTile.
    if (rows.isEmpty()) {
        auto *box = plainLabel(sale ? QStringLiteral("No sales yet") : QStringLiteral("No purchases yet"));
        box->setObjectName(QStringLiteral("recentEmpty"));
        box->setAlignment(Qt::AlignCenter);
        box->setFixedHeight(56);
        box->setProperty("look", QStringLiteral("recentEmpty"));
        area->addWidget(box);
        return;
    }
    const QColor color = sale ? AppColors::appBrandColor : AppColors::orange;
    for (const TransactionTileData &row : rows) {
        auto *tile =
            new TransactionListTile(row, color, sale ? BookTheme::Icon::Sale : BookTheme::Icon::Purchase);
        tile->setProperty("documentKind", sale ? QStringLiteral("sale") : QStringLiteral("purchase"));
        // The id is copied out so the lambdas do not refer to the loop's row.
        const qint64 id = row.id;
        connect(tile, &TransactionListTile::tapped, this,
                [this, kind, id] { m_actions.openInvoice(kind, id); });
        // A long press opens the document menu at the reported point for this kind and id.
        connect(tile, &TransactionListTile::longPressed, this,
                [this, kind, id](const QPoint &at) { showDocumentMenu(this, m_actions, kind, id, at); });
        area->addWidget(tile);
    }
}

void PurchaseSalesDashboard::redrawSummary(bool animate)
{
    if (!m_shop)
        return;
    const QString period = m_shop->selectedPeriod();
    const bool periodChanged = period != m_shownPeriod;
    // The highlight slides only if the caller asks for animation, the period really changed, and
    // this is not the first drawing (m_shownPeriod is empty before it).
    m_switch->setPeriod(period, animate && periodChanged && !m_shownPeriod.isEmpty());

    auto *grid = static_cast<QGridLayout *>(m_grid->layout());
    const QList<TradeDisplay::StatCardData> cards = TradeDisplay::statCards(*m_shop, period);
    // A change of the figures alone (a posting) writes them into the cards on the grid: made again,
    // each card painted its picture and took the style sheet afresh.
    const auto sameLook = [](const TradeDisplay::StatCardData &a, const TradeDisplay::StatCardData &b) {
        return a.title == b.title && a.icon == b.icon && a.color == b.color && a.tap == b.tap &&
               a.fullWidth == b.fullWidth;
    };
    const QList<StatCard *> shown = statCards();
    // Fast path: same period, the same number of cards, and each card the same in all but its
    // value. Only the values are then written. The four-iterator std::equal also fails when
    // m_shownCards has a different length.
    if (!periodChanged && shown.size() == cards.size() &&
        std::equal(cards.cbegin(), cards.cend(), m_shownCards.cbegin(), m_shownCards.cend(), sameLook)) {
        for (qsizetype i = 0; i < cards.size(); ++i)
            shown.at(i)->setValue(cards.at(i).value);
        m_shownCards = cards;
        return;
    }
    // Otherwise every card is rebuilt, because the card set itself changed.
    clearLayout(grid);
    m_shownCards = cards;
    // Card i goes to row i / 2 and column i % 2. A full-width card spans both columns of row i /
    // 2; for example, i = 4 fills row 2.
    for (int i = 0; i < cards.size(); ++i) {
        const auto &data = cards.at(i);
        auto *card = new StatCard(data.title, data.value, data.icon, data.color);
        // Only tappable cards get the pointer cursor, the event filter and a tapRoute, which
        // eventFilter reads.
        if (data.tap != TradeDisplay::StatCardData::Tap::None) {
            card->setCursor(Qt::PointingHandCursor);
            card->installEventFilter(this);
            card->setProperty("tapRoute", data.tap == TradeDisplay::StatCardData::Tap::Sales
                                              ? QStringLiteral("/all-sales")
                                              : QStringLiteral("/all-purchases"));
        }
        if (data.fullWidth)
            grid->addWidget(card, i / 2, 0, 1, 2);
        else
            grid->addWidget(card, i / 2, i % 2);
    }

    // The fade and slide are also skipped while the dashboard is hidden.
    if (animate && periodChanged && !m_shownPeriod.isEmpty() && isVisible()) {
        auto *fade = new QGraphicsOpacityEffect(m_grid);
        m_grid->setGraphicsEffect(fade);
        auto *group = new QParallelAnimationGroup(m_grid);
        auto *opacity = new QPropertyAnimation(fade, "opacity", group);
        opacity->setDuration(300);
        opacity->setStartValue(0.0);
        opacity->setEndValue(1.0);
        auto *slide = new QVariantAnimation(group);
        slide->setDuration(300);
        // The grid slides in from the left by a tenth of its width; at 600 px it starts with a 60
        // px left margin and eases to 0.
        slide->setStartValue(m_grid->width() / 10);
        slide->setEndValue(0);
        connect(slide, &QVariantAnimation::valueChanged, m_grid, [this](const QVariant &value) {
            m_grid->layout()->setContentsMargins(value.toInt(), 0, 0, 0);
        });
        group->addAnimation(opacity);
        group->addAnimation(slide);
        // The opacity effect is removed once both animations finish; the margin is back at 0 by
        // then.
        connect(group, &QAbstractAnimation::finished, m_grid, [this] { m_grid->setGraphicsEffect(nullptr); });
        group->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Updated last, so every check above compares against the period drawn before.
    m_shownPeriod = period;
}

bool PurchaseSalesDashboard::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse release on a watched object that has a tapRoute opens that route and consumes the
    // event. Anything else goes on to the base handling.
    if (event->type() == QEvent::MouseButtonRelease) {
        const QString route = watched->property("tapRoute").toString();
        if (!route.isEmpty()) {
            Ports::navigator().toNamed(route);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QList<StatCard *> PurchaseSalesDashboard::statCards() const
{
    QList<StatCard *> cards;
    auto *grid = static_cast<QGridLayout *>(m_grid->layout());
    // Cards come back in layout order, which is the order they were added. The fast path in
    // redrawSummary relies on this index for index.
    for (int i = 0; i < grid->count(); ++i)
        if (auto *card = qobject_cast<StatCard *>(grid->itemAt(i)->widget()))
            cards.append(card);
    return cards;
}

QStringList PurchaseSalesDashboard::lowStockNames() const
{
    QStringList names;
    // A hidden block reports no names, even if stale rows are still in the layout.
    if (m_lowStock->isHidden())
        return names;
    for (int i = 0; i < m_lowStockRows->count(); ++i)
        if (QWidget *row = m_lowStockRows->itemAt(i)->widget())
            names << row->property("productName").toString();
    return names;
}

namespace {

QStringList tileNumbers(QVBoxLayout *area)
{
    QStringList numbers;
    for (int i = 0; i < area->count(); ++i)
        if (auto *tile = qobject_cast<TransactionListTile *>(area->itemAt(i)->widget()))
            numbers << tile->data().title;
    return numbers;
}

} // namespace

QStringList PurchaseSalesDashboard::recentPurchaseNumbers() const
{
    return tileNumbers(m_recentPurchases);
}

QStringList PurchaseSalesDashboard::recentSaleNumbers() const
{
    return tileNumbers(m_recentSales);
}

QPushButton *PurchaseSalesDashboard::quickAction(const QString &label) const
{
    // Returns the first button whose text equals label, or null if there is none.
    for (QPushButton *button : m_quickActions)
        if (button->text() == label)
            return button;
    return nullptr;
}

QPushButton *PurchaseSalesDashboard::viewAllButton(const QString &section) const
{
    // Matches the section property set from the header's title.
    for (QPushButton *button : m_viewAll)
        if (button->property("section").toString() == section)
            return button;
    return nullptr;
}
