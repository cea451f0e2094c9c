/*
 * Shows an invoice as pages through an InvoiceViewController that the screen creates from the
 * moved-in data. The constructor builds three parts: a title bar with count badges, a stacked body
 * (a loading page at index 0, a scroll area of pages at index 1) and a stacked bottom bar (the PDF
 * button at index 0, the progress at index 1). The controller's changed signal drives refresh,
 * which picks both stacked pages and, the first time the controller is ready, builds the page
 * widgets once and requests the company pictures. fitPages scales every page to the viewport
 * width, after the build and on each resize.
 */
#include "invoice/ui/invoice_view_screen.h"

#include "core/remote_image_loader.h"
#include "invoice/invoice_view_controller.h"
#include "invoice/ui/invoice_page_widget.h"
#include "widgets/book_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/style_look.h"
#include "widgets/title_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

InvoiceViewScreen::InvoiceViewScreen(InvoiceViewData data, QWidget *parent)
    : QWidget(parent), m_controller(new InvoiceViewController(std::move(data), this))
{
    setObjectName(QStringLiteral("InvoiceViewScreen"));
    setAutoFillBackground(true);
    // The body alone gets stretch 1, so the title and bottom bars keep their size hints while the
    // pages take all the extra height.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildTitleBar());
    outer->addWidget(buildBody(), 1);
    outer->addWidget(buildBottomBar());

    // Connected only after every builder has run, because refresh reaches into the title, body and
    // bottom widgets.
    connect(m_controller, &InvoiceViewController::changed, this, &InvoiceViewScreen::refresh);
    connect(m_controller, &InvoiceViewController::progressChanged, this, &InvoiceViewScreen::refreshProgress);
    // This must come after buildBottomBar, which is what creates m_pdfButton.
    StyleLook::set(m_pdfButton, "look", QStringLiteral("filledButton"));
    StyleLook::set(m_pdfButton, "tone", QStringLiteral("brand"));
    m_pdfButton->setIcon(BookTheme::icon(BookTheme::Icon::Pdf, Qt::white, 22));
    // One direct call sets the initial state, since no signal has fired yet.
    refresh();
    // The settings are read once the screen is up, so that the loading text shows first.
    QTimer::singleShot(0, m_controller, [controller = m_controller] { controller->loadInvoiceSettings(); });
}

// The title with the badge of the product and page counts.
TitleBar *InvoiceViewScreen::buildTitleBar()
{
    m_titleBar = new TitleBar(QStringLiteral("Invoice View"));
    m_badge = new QFrame;
    m_badge->setObjectName(QStringLiteral("invoiceBadge"));
    StyleLook::set(m_badge, "look", QStringLiteral("countBadge"));
    auto *badgeRow = new QHBoxLayout(m_badge);
    badgeRow->setContentsMargins(12, 4, 12, 4);
    badgeRow->setSpacing(8);
    m_productsBadge = new QLabel;
    m_pagesBadge = new QLabel;
    // Plain text keeps the counts from ever being read as rich text.
    m_productsBadge->setTextFormat(Qt::PlainText);
    m_pagesBadge->setTextFormat(Qt::PlainText);
    badgeRow->addWidget(m_productsBadge);
    badgeRow->addWidget(m_pagesBadge);
    m_titleBar->addAction(m_badge);
    return m_titleBar;
}

// The loading page, then the column of pages.
QWidget *InvoiceViewScreen::buildBody()
{
    // The order of the two pages matters: refresh switches with ready ? 1 : 0, and statusText
    // tests for index 0.
    m_body = new QStackedWidget;
    auto *loading = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loading);
    // The stretches above and below centre the spinner and its text vertically.
    loadingColumn->addStretch(1);
    m_spinner = new BusySpinner(loading, 36, BookTheme::brand());
    loadingColumn->addWidget(m_spinner, 0, Qt::AlignHCenter);
    loadingColumn->addSpacing(16);
    m_loadingText = new QLabel(QStringLiteral("Loading invoice settings..."));
    m_loadingText->setObjectName(QStringLiteral("loadingText"));
    StyleLook::set(m_loadingText, "look", QStringLiteral("loadingText"));
    loadingColumn->addWidget(m_loadingText, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_body->addWidget(loading);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_pagesColumn = new QWidget;
    m_pagesColumn->setObjectName(QStringLiteral("pagesColumn"));
    m_pagesLayout = new QVBoxLayout(m_pagesColumn);
    m_pagesLayout->setContentsMargins(10, 10, 10, 10);
    // Spacing is zero because buildPages adds its own gaps between the labels and the pages.
    m_pagesLayout->setSpacing(0);
    m_scroll->setWidget(m_pagesColumn);
    m_body->addWidget(m_scroll);
    return m_body;
}

// The PDF button, and in its place the progress while a PDF is written.
QWidget *InvoiceViewScreen::buildBottomBar()
{
    m_bottomBar = new QFrame;
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    StyleLook::set(m_bottomBar, "look", QStringLiteral("bottomBar"));
    auto *bottomLayout = new QVBoxLayout(m_bottomBar);
    bottomLayout->setContentsMargins(16, 16, 16, 16);
    // Index 0 holds the button and index 1 the progress; refresh shows index 1 while a PDF is
    // being generated.
    m_bottom = new QStackedWidget;
    m_pdfButton = new QPushButton;
    m_pdfButton->setObjectName(QStringLiteral("pdfButton"));
    m_pdfButton->setCursor(Qt::PointingHandCursor);
    m_pdfButton->setMinimumHeight(48);
    m_pdfButton->setIconSize(QSize(22, 22));
    // The click goes straight to the controller; the screen hears how it is going only through
    // changed and progressChanged.
    connect(m_pdfButton, &QPushButton::clicked, m_controller, &InvoiceViewController::generateMultiPagePdf);
    m_bottom->addWidget(m_pdfButton);
    auto *progress = new QWidget;
    auto *progressColumn = new QVBoxLayout(progress);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(6);
    auto *progressRow = new QHBoxLayout;
    m_progressTitle = new QLabel(QStringLiteral("PDF Preparing..."));
    m_progressTitle->setObjectName(QStringLiteral("progressTitle"));
    StyleLook::set(m_progressTitle, "look", QStringLiteral("progressTitle"));
    m_progressPercent = new QLabel(QStringLiteral("0%"));
    m_progressPercent->setObjectName(QStringLiteral("progressPercent"));
    StyleLook::set(m_progressPercent, "look", QStringLiteral("progressPercent"));
    progressRow->addWidget(m_progressTitle, 1);
    progressRow->addWidget(m_progressPercent);
    progressColumn->addLayout(progressRow);
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("pdfProgress"));
    StyleLook::set(m_progressBar, "look", QStringLiteral("thickProgress"));
    // With a range of 0..1000, refreshProgress sets progress * 1000, giving finer steps than the
    // percent label. For example, 0.4567 sets the bar to 456 and the label to 45%.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(8);
    progressColumn->addWidget(m_progressBar);
    m_progressStatus = new QLabel;
    m_progressStatus->setObjectName(QStringLiteral("progressStatus"));
    StyleLook::set(m_progressStatus, "look", QStringLiteral("progressStatus"));
    progressColumn->addWidget(m_progressStatus);
    m_bottom->addWidget(progress);
    bottomLayout->addWidget(m_bottom);
    return m_bottomBar;
}

QString InvoiceViewScreen::badgeText() const
{
    // For example, "Products: 3 Pages: 2".
    return m_productsBadge->text() + QLatin1Char(' ') + m_pagesBadge->text();
}

QString InvoiceViewScreen::statusText() const
{
    // Reports the loading text only while the loading page is shown, and is empty once the pages
    // are shown.
    if (m_body->currentIndex() == 0)
        return m_loadingText->text();
    return {};
}

void InvoiceViewScreen::refresh()
{
    // The pages show only when they are calculated and the settings are no longer loading. While
    // either wait remains, the loading text names the settings first, and "Calculating pages..."
    // once the settings are in.
    const bool ready = m_controller->pagesCalculated() && !m_controller->isLoadingSettings();
    m_loadingText->setText(m_controller->isLoadingSettings() ? QStringLiteral("Loading invoice settings...")
                                                             : QStringLiteral("Calculating pages..."));
    m_body->setCurrentIndex(ready ? 1 : 0);
    // The counts below are updated on every refresh, but the badge is visible only when ready.
    m_badge->setVisible(ready);
    m_productsBadge->setText(QStringLiteral("Products: %1").arg(m_controller->data().products.size()));
    m_pagesBadge->setText(QStringLiteral("Pages: %1").arg(m_controller->pages().size()));
    m_pdfButton->setText(m_controller->pdfButtonText());
    // An invoice without lines has nothing to export.
    m_pdfButton->setEnabled(m_controller->canExport());
    m_bottom->setCurrentIndex(m_controller->isGeneratingPdf() ? 1 : 0);
    // Pages are built only the first time the screen is ready. Later refreshes leave the existing
    // page widgets as they are.
    if (ready && !m_pagesBuilt) {
        buildPages();
        // Pictures of the company start loading now; each arrival redraws the pages.
        const auto &company = m_controller->layout()->company();
        // Both addresses are checked, and blank or whitespace-only ones are skipped.
        for (const QString &address : {company.companyLogoUrl, company.signatureUrl})
            if (!address.trimmed().isEmpty())
                RemoteImageLoader::instance().request(address);
    }
    // Called at the end, so the percent and status match the state just shown.
    refreshProgress();
}

void InvoiceViewScreen::refreshProgress()
{
    const double progress = m_controller->progress();
    // The int cast truncates, so 0.999 shows as 99%.
    m_progressPercent->setText(QStringLiteral("%1%").arg(int(progress * 100)));
    m_progressBar->setValue(int(progress * 1000));
    m_progressStatus->setText(m_controller->progressText());
}

void InvoiceViewScreen::buildPages()
{
    // Set first, so any refresh that reaches this point again sees the pages as built.
    m_pagesBuilt = true;
    const auto pages = m_controller->pages();
    for (const InvoicePage &page : pages) {
        // Gaps go only between pages, never above the first one.
        if (page.number > 1)
            m_pagesLayout->addSpacing(24);
        auto *label = new QLabel(QStringLiteral("Page %1 / %2").arg(page.number).arg(page.total));
        label->setObjectName(QStringLiteral("pageLabel"));
        StyleLook::set(label, "look", QStringLiteral("pageLabel"));
        m_pagesLayout->addWidget(label, 0, Qt::AlignHCenter);
        m_pagesLayout->addSpacing(8);
        auto *widget = new InvoicePageWidget(m_controller->layout(), page);
        m_pageWidgets.append(widget);
        m_pagesLayout->addWidget(widget, 0, Qt::AlignHCenter);
    }
    // The final stretch keeps the pages packed at the top when they are shorter than the viewport.
    m_pagesLayout->addStretch(1);
    // Fitted at once, because a resize may already have happened while there were no page widgets
    // to scale.
    fitPages();
}

void InvoiceViewScreen::fitPages()
{
    // The page as wide as the window allows, between its own size and twice that.
    const int available = m_scroll->viewport()->width() - 26;
    // Since std::clamp takes one type for all three arguments, the division is in doubles. For
    // example, 900 available over a width of 600 gives a scale of 1.5, and a viewport narrower
    // than one page still gives 1.0.
    const double scale = std::clamp(available / InvoicePageLayout::pageWidth, 1.0, 2.0);
    for (InvoicePageWidget *widget : std::as_const(m_pageWidgets))
        widget->setScale(scale);
}

void InvoiceViewScreen::resizeEvent(QResizeEvent *event)
{
    // Before the pages are built, m_pageWidgets is empty and fitPages does nothing.
    QWidget::resizeEvent(event);
    fitPages();
}

void NavigatorInvoiceOpener::open(const InvoiceViewData &invoice)
{
    // The lambda holds its own copy of invoice, since the reference passed to open may not outlive
    // the factory.
    Ports::navigator().push(pageName, [invoice]() -> QObject * { return new InvoiceViewScreen(invoice); });
}
