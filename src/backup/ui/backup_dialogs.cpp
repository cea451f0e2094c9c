/*
 * Builds the backup and import dialogs from the counts and statistics maps the import/export
 * controller hands over, and registers each dialog under its kind. BackupPageDialog is the shared
 * full-window page: an app bar with a close cross, a scrolling body that subclasses fill with
 * header bands, count cards and note cards, and a bottom main button that accepts. The progress
 * dialogs wrap an ImportProgressView. That view caches its static drawing in an image and repaints
 * only the shimmering step text on each animation tick. registerKinds ties each kind to a lambda
 * that builds the dialog on the stack, runs it modally and returns a QVariant.
 */
#include "backup/ui/backup_dialogs.h"

#include "backup/backup_dialog_model.h"
#include "backup/unified_import_export_controller.h"
#include "core/app_colors.h"
#include "widgets/app_theme.h"
#include "widgets/book_theme.h"
#include "widgets/dialog_kinds.h"
#include "widgets/style_look.h"
#include "widgets/theme_palette.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <utility>

using namespace BackupDialogModel;

namespace {

// Gives each section's card its icon colour, title ink and count-pill tone. The return after the
// switch is reached only by a value outside the cases listed.
QColor sectionColor(Section section)
{
    switch (section) {
    case Section::IncomeExpense:
        return AppColors::blue;
    case Section::Ledger:
        return AppColors::orange;
    case Section::Stock:
        return AppColors::appBrandColor;
    case Section::InvoiceSettings:
        return AppColors::purple;
    }
    return AppColors::appBrandColor;
}

// The icon drawn beside each section card's title, picked the same way sectionColor picks the
// colour.
BookTheme::Icon sectionIcon(Section section)
{
    switch (section) {
    case Section::IncomeExpense:
        return BookTheme::Icon::Book;
    case Section::Ledger:
        return BookTheme::Icon::PeopleOutline;
    case Section::Stock:
        return BookTheme::Icon::Store;
    case Section::InvoiceSettings:
        return BookTheme::Icon::File;
    }
    return BookTheme::Icon::File;
}

// Plain-text format makes data such as file names or paths that contain < or & show exactly as
// typed, instead of being read as rich text.
QLabel *plainLabel(const QString &text, TextStyle style, bool bold = false)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QFont font = AppTheme::font(style);
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
    return label;
}

// Fixed to the pixmap's own square, so layouts neither stretch nor squeeze the icon.
QLabel *iconLabel(BookTheme::Icon name, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(BookTheme::pixmap(name, color, size));
    label->setFixedSize(size, size);
    return label;
}

// A rounded pill with text in it, in the colour of `tone` (white on a header band without one).
QLabel *pill(const QString &text, const QString &tone = {})
{
    QLabel *label = plainLabel(text, TextStyle::BodyMedium, true);
    StyleLook::set(label, "look", QStringLiteral("pill"));
    StyleLook::set(label, "tone", tone);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The role and look properties are what the style sheet keys on to draw the frame as a card. The
// frame comes back without a layout, and each caller sets its own.
QFrame *card()
{
    auto *frame = new QFrame;
    frame->setProperty("role", QStringLiteral("card"));
    StyleLook::set(frame, "look", QStringLiteral("backupCard"));
    return frame;
}

// Chooses the dialog's parent. This is a child named OverlayHost inside the window when one
// exists, otherwise the window itself. With no parent given, the active window is used. When there
// is none, it returns null, and the dialog then becomes a top-level window.
QWidget *hostOf(QWidget *parent)
{
    QWidget *window = parent ? parent->window() : QApplication::activeWindow();
    if (!window)
        return nullptr;
    if (auto *host = window->findChild<QWidget *>(QStringLiteral("OverlayHost")))
        return host;
    return window;
}

} // namespace

// ---- full-window dialogs -----------------------------------------------------------------------

BackupPageDialog::BackupPageDialog(const QString &title, const QString &buttonText, QWidget *parent)
    : QDialog(hostOf(parent)), m_title(new QLabel(title)), m_close(new QToolButton),
      m_main(new QPushButton(buttonText)), m_body(nullptr)
{
    // With a host, the dialog becomes a plain child widget laid over it and watches the host for
    // resizes. Without one, it is an ordinary 480 by 760 dialog window.
    if (parentWidget()) {
        setWindowFlags(Qt::Widget);
        parentWidget()->installEventFilter(this);
    } else {
        setWindowFlags(Qt::Dialog);
        resize(480, 760);
    }
    setModal(true);
    setAutoFillBackground(true);
    // The window background follows the theme's dark flag as read at construction.
    const bool dark = ThemeShades::current().dark;
    const QColor background = dark ? AppColors::bBackground : AppColors::wBackground;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QFrame;
    bar->setProperty("role", QStringLiteral("appBar"));
    bar->setFixedHeight(56);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 16, 0);
    // The same bar as every pushed page: the title in the pages' title style, the close cross drawn
    // in the colour of their back arrow.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setProperty("role", QStringLiteral("title"));
    m_close->setObjectName(QStringLiteral("DialogCloseButton"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setAutoRaise(true);
    m_close->setFixedSize(40, 40);
    m_close->setIconSize(QSize(22, 22));
    m_close->setIcon(BookTheme::icon(BookTheme::Icon::Close,
                                     dark ? ThemeShades::of(true).text : AppColors::appBrandColor, 22));
    m_close->setCursor(Qt::PointingHandCursor);
    barLayout->addWidget(m_close);
    barLayout->addWidget(m_title, 1);
    layout->addWidget(bar);

    // Only the body scrolls. The app bar above and the button bar below stay fixed, and m_body is
    // the layout that subclasses append to through body().
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QFrame;
    content->setObjectName(QStringLiteral("DialogBody"));
    StyleLook::set(content, "look", QStringLiteral("dialogBody"));
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(16, 16, 16, 16);
    m_body->setSpacing(12);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto *bottom = new QFrame;
    bottom->setProperty("role", QStringLiteral("appBar"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(16, 10, 16, 12);
    m_main->setObjectName(QStringLiteral("DialogMainButton"));
    m_main->setMinimumHeight(48);
    m_main->setCursor(Qt::PointingHandCursor);
    m_main->setFont(AppTheme::font(TextStyle::TitleMedium));
    bottomLayout->addWidget(m_main);
    layout->addWidget(bottom);

    // Close rejects and the main button accepts, so exec() returns Rejected or Accepted.
    // ImportConfirmDialog replaces the close connection with its own.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_main, &QPushButton::clicked, this, &QDialog::accept);
}

int BackupPageDialog::exec()
{
    // As a child widget, the dialog would otherwise keep its default geometry and could sit under
    // its siblings. So it is sized to the host and raised before the modal loop starts.
    coverHost();
    raise();
    return QDialog::exec();
}

void BackupPageDialog::coverHost()
{
    if (QWidget *host = parentWidget())
        setGeometry(host->rect());
}

bool BackupPageDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the page covering the host after every host resize. All events still go on to the base
    // filter unchanged.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        coverHost();
    return QDialog::eventFilter(watched, event);
}

// Collects the non-empty text of every label under the dialog except the bar title, in
// findChildren order. Header, card and pill texts are included. Icon-only labels drop out because
// their text is empty.
QStringList BackupPageDialog::bodyTexts() const
{
    QStringList texts;
    const auto labels = findChildren<QLabel *>();
    for (const QLabel *label : labels)
        if (!label->text().isEmpty() && label != m_title)
            texts << label->text();
    return texts;
}

// Builds the coloured top band of a page: the icon in white inside a 64 circle, the bold heading,
// then a pill holding the total. The tone property passes the band colour to the style, and the
// pill has no tone, so it stays white on the band.
QWidget *BackupPageDialog::headerBand(const QColor &color, BookIcon icon, const QString &heading,
                                      const QString &pillText)
{
    auto *band = new QFrame;
    band->setObjectName(QStringLiteral("HeaderBand"));
    StyleLook::set(band, "look", QStringLiteral("headerBand"));
    StyleLook::set(band, "tone", StyleLook::toneOf(color));
    auto *layout = new QVBoxLayout(band);
    layout->setContentsMargins(16, 20, 16, 20);
    layout->setSpacing(10);
    auto *circle = new QLabel;
    circle->setPixmap(BookTheme::pixmap(icon, Qt::white, 36));
    circle->setFixedSize(64, 64);
    circle->setAlignment(Qt::AlignCenter);
    circle->setObjectName(QStringLiteral("HeaderCircle"));
    StyleLook::set(circle, "look", QStringLiteral("headerCircle"));
    layout->addWidget(circle, 0, Qt::AlignHCenter);
    QLabel *title = plainLabel(heading, TextStyle::TitleLarge, true);
    title->setObjectName(QStringLiteral("HeaderTitle"));
    StyleLook::set(title, "look", QStringLiteral("headerTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel *total = pill(pillText);
    total->setObjectName(QStringLiteral("TotalPill"));
    layout->addWidget(total, 0, Qt::AlignHCenter);
    return band;
}

// A bold heading row. When an icon is given, a 20-pixel brand-coloured copy of it leads the row.
QWidget *BackupPageDialog::sectionHeading(const QString &text, std::optional<BookIcon> icon)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 6, 4, 0);
    layout->setSpacing(8);
    if (icon)
        layout->addWidget(iconLabel(*icon, AppColors::appBrandColor, 20));
    layout->addWidget(plainLabel(text, TextStyle::TitleMedium, true), 1);
    return row;
}

// Adds one card to the body for each section countSections returns, in that order. Each card has a
// head with the section's icon and a title in its colour, then one row per entry with the label on
// the left and a count pill in the same tone.
void BackupPageDialog::addCountSections(const QVariantMap &counts)
{
    for (const CountSection &section : countSections(counts)) {
        const QColor color = sectionColor(section.section);
        QFrame *frame = card();
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(14, 12, 14, 12);
        layout->setSpacing(8);
        auto *head = new QHBoxLayout;
        head->addWidget(iconLabel(sectionIcon(section.section), color, 22));
        QLabel *title = plainLabel(section.title, TextStyle::TitleMedium, true);
        StyleLook::set(title, "ink", StyleLook::toneOf(color));
        head->addWidget(title, 1);
        layout->addLayout(head);
        for (const CountRow &row : section.rows) {
            auto *line = new QHBoxLayout;
            line->addWidget(plainLabel(row.label, TextStyle::BodyLarge), 1);
            line->addWidget(pill(QString::number(row.count), StyleLook::toneOf(color)));
            layout->addLayout(line);
        }
        body()->addWidget(frame);
    }
}

// A tinted note card: the icon pinned to the top on the left, with a coloured bold title over
// word-wrapped text to its right.
QWidget *BackupPageDialog::noteCard(const QColor &color, BookIcon icon, const QString &title,
                                    const QString &text)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("NoteCard"));
    StyleLook::set(frame, "look", QStringLiteral("noteCard"));
    StyleLook::set(frame, "tone", StyleLook::toneOf(color));
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(iconLabel(icon, color, 24), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    QLabel *heading = plainLabel(title, TextStyle::TitleSmall, true);
    StyleLook::set(heading, "ink", StyleLook::toneOf(color));
    texts->addWidget(heading);
    QLabel *message = plainLabel(text, TextStyle::BodyMedium);
    message->setWordWrap(true);
    texts->addWidget(message);
    layout->addLayout(texts, 1);
    return frame;
}

ExportSummaryDialog::ExportSummaryDialog(const QString &fileName, const QString &filePath,
                                         const QVariantMap &counts, QWidget *parent)
    : BackupPageDialog(QStringLiteral("Export successful"), QStringLiteral("✓  Okay"), parent)
{
    setObjectName(QStringLiteral("ExportSummaryDialog"));
    // The header pill's total comes from exportTotal over the same counts map that the section
    // cards below list row by row.
    body()->addWidget(headerBand(AppColors::appBrandColor, BookTheme::Icon::Export,
                                 QStringLiteral("ব্যাকআপ সম্পন্ন হয়েছে!"),
                                 QStringLiteral("মোট %1 টি ডেটা").arg(exportTotal(counts))));
    body()->addWidget(sectionHeading(QStringLiteral("ফাইল তথ্য"), BookTheme::Icon::File));

    // fileCard adds its card straight to the body: a muted caption, the value in bold with word
    // wrap, and a muted small line under it only when small is non-empty.
    const auto fileCard = [this](BookIcon icon, const QString &title, const QString &value,
                                 const QString &small) {
        QFrame *frame = card();
        auto *layout = new QHBoxLayout(frame);
        layout->setContentsMargins(14, 12, 14, 12);
        layout->setSpacing(12);
        layout->addWidget(iconLabel(icon, AppColors::appBrandColor, 24), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        QLabel *caption = plainLabel(title, TextStyle::BodySmall);
        caption->setProperty("role", QStringLiteral("muted"));
        texts->addWidget(caption);
        QLabel *main = plainLabel(value, TextStyle::BodyLarge, true);
        main->setWordWrap(true);
        texts->addWidget(main);
        if (!small.isEmpty()) {
            // At most two lines, cut with an ellipsis.
            QLabel *path = plainLabel(QString(), TextStyle::BodySmall);
            path->setProperty("role", QStringLiteral("muted"));
            path->setWordWrap(true);
            const QFontMetrics metrics(path->font());
            // The path is cut with an ellipsis at twice 380 pixels, 760 in all, and then
            // word-wrapped. The height cap of two line spacings plus 2 hides any third line that
            // wrapping might still produce.
            path->setText(metrics.elidedText(small, Qt::ElideRight, 2 * 380));
            path->setMaximumHeight(2 * metrics.lineSpacing() + 2);
            texts->addWidget(path);
        }
        layout->addLayout(texts, 1);
        body()->addWidget(frame);
    };
    fileCard(BookTheme::Icon::File, QStringLiteral("ফাইলের নাম"), fileName, {});
    // The location card shows a fixed folder caption as its value and puts the full file path in
    // its small line.
    fileCard(BookTheme::Icon::Export, QStringLiteral("সংরক্ষিত লোকেশন"), QStringLiteral("Documents ফোল্ডার"),
             filePath);
    // The time shown is when the dialog is built. It is formatted with the C locale, so the month
    // name and AM/PM come out in English whatever the system locale is.
    fileCard(BookTheme::Icon::Clock, QStringLiteral("এক্সপোর্ট সময়"),
             QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("dd MMMM yyyy, hh:mm AP")),
             {});

    body()->addWidget(sectionHeading(QStringLiteral("ডেটা সামারি")));
    addCountSections(counts);
    body()->addWidget(noteCard(AppColors::amber, BookTheme::Icon::Warning, QStringLiteral("গুরুত্বপূর্ণ তথ্য"),
                               QStringLiteral("এই ব্যাকআপ ফাইলটি নিরাপদে সংরক্ষণ করুন। প্রয়োজনে যেকোনো সময় এই "
                                              "ফাইল থেকে সম্পূর্ণ ডেটা রিস্টোর করতে পারবেন।")));
    body()->addStretch();
}

ImportConfirmDialog::ImportConfirmDialog(const QVariantMap &counts, QWidget *parent)
    : BackupPageDialog(QStringLiteral("Import confirmation"), QStringLiteral("Start import"), parent)
{
    setObjectName(QStringLiteral("ImportConfirmDialog"));
    // The main button is made a solid orange button, to match the orange header band below.
    StyleLook::set(mainButton(), "look", QStringLiteral("solidButton"));
    StyleLook::set(mainButton(), "tone", QStringLiteral("orange"));
    body()->addWidget(headerBand(AppColors::orange, BookTheme::Icon::Import, QStringLiteral("Import data"),
                                 QStringLiteral("মোট %1 টি ডেটা").arg(confirmTotal(counts))));
    body()->addWidget(sectionHeading(QStringLiteral("ডেটা সামারি")));
    addCountSections(counts);
    body()->addWidget(
        noteCard(AppColors::appRed, BookTheme::Icon::Warning, QStringLiteral("Warning"),
                 QStringLiteral("The data that matches the current data will be updated and new "
                                "data will be added. This process cannot be canceled.")));
    body()->addStretch();
    // The base class's close-to-reject link is removed, so closing now records false before
    // rejecting. The main button's accept link stays. The lambda connected after it sets the
    // answer to true during the same click, before exec() returns.
    disconnect(closeButton(), nullptr, this, nullptr);
    connect(closeButton(), &QToolButton::clicked, this, [this] {
        m_answer = false;
        reject();
    });
    connect(mainButton(), &QPushButton::clicked, this, [this] { m_answer = true; });
}

ImportSummaryDialog::ImportSummaryDialog(const QVariantMap &importStats, QWidget *parent)
    : BackupPageDialog(QStringLiteral("Import Successful"), QStringLiteral("Okay"), parent)
{
    setObjectName(QStringLiteral("ImportSummaryDialog"));
    // The model sums additions and replacements over all the stats. The header shows their total,
    // so 12 added and 3 replaced show as "Total 15 items".
    const qint64 added = totalAdded(importStats);
    const qint64 replaced = totalReplaced(importStats);
    body()->addWidget(headerBand(AppColors::appBrandColor, BookTheme::Icon::Import,
                                 QStringLiteral("Import Completed!"),
                                 QStringLiteral("Total %1 items").arg(added + replaced)));

    auto *totals = new QHBoxLayout;
    totals->setSpacing(12);
    // totalCard only returns its card, so the two totals can sit side by side in one row. The
    // object names AddedCard and UpdatedCard, and the "Value" labels under them, let each number
    // be found by name.
    const auto totalCard = [this](const QString &name, const QString &symbol, const QString &title,
                                  qint64 value, const QColor &color) {
        QFrame *frame = card();
        frame->setObjectName(name);
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(14, 12, 14, 12);
        QLabel *icon = plainLabel(symbol, TextStyle::TitleLarge, true);
        StyleLook::set(icon, "ink", StyleLook::toneOf(color));
        icon->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon);
        QLabel *number = plainLabel(QString::number(value), TextStyle::DisplaySmall, true);
        number->setObjectName(name + QStringLiteral("Value"));
        StyleLook::set(number, "ink", StyleLook::toneOf(color));
        number->setAlignment(Qt::AlignCenter);
        layout->addWidget(number);
        QLabel *caption = plainLabel(title, TextStyle::BodyMedium);
        caption->setAlignment(Qt::AlignCenter);
        layout->addWidget(caption);
        return frame;
    };
    totals->addWidget(totalCard(QStringLiteral("AddedCard"), QStringLiteral("+"), QStringLiteral("Added"),
                                added, AppColors::appBrandColor));
    totals->addWidget(totalCard(QStringLiteral("UpdatedCard"), QStringLiteral("↻"), QStringLiteral("Updated"),
                                replaced, AppColors::blue));
    body()->addLayout(totals);

    // The section cards follow the statistics' own sections, in the order statSections returns
    // them, each coloured as in the export summary.
    for (const StatSection &section : statSections(importStats)) {
        const QColor color = sectionColor(section.section);
        QFrame *frame = card();
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(14, 12, 14, 12);
        layout->setSpacing(8);
        auto *head = new QHBoxLayout;
        head->addWidget(iconLabel(sectionIcon(section.section), color, 22));
        QLabel *title = plainLabel(section.title, TextStyle::TitleMedium, true);
        StyleLook::set(title, "ink", StyleLook::toneOf(color));
        head->addWidget(title, 1);
        layout->addLayout(head);
        for (const StatRow &row : section.rows) {
            auto *line = new QHBoxLayout;
            line->setSpacing(6);
            line->addWidget(plainLabel(row.label, TextStyle::BodyLarge), 1);
            // A pill appears only for a non-zero count. A row with nothing added and nothing
            // replaced shows just its label.
            if (row.added > 0)
                line->addWidget(pill(QStringLiteral("+ %1").arg(row.added), QStringLiteral("brand")));
            if (row.replaced > 0)
                line->addWidget(pill(QStringLiteral("↻ %1").arg(row.replaced), QStringLiteral("blue")));
            layout->addLayout(line);
        }
        body()->addWidget(frame);
    }
    body()->addWidget(
        noteCard(AppColors::appBrandColor, BookTheme::Icon::Check, QStringLiteral("Auto-reload Completed"),
                 QStringLiteral("All controllers reloaded automatically. Your data is updated and "
                                "ready to use.")));
    body()->addStretch();
}

// ---- progress ----------------------------------------------------------------------------------

ImportProgressView::ImportProgressView(QWidget *parent)
    : ImportProgressView(ProgressTexts{BookIcon::Import, QStringLiteral("Importing Data"),
                                       QStringLiteral("Your data is being imported.\nPlease wait..."),
                                       &BackupDialogModel::progressText},
                         parent)
{
}

ImportProgressView::ImportProgressView(ProgressTexts texts, QWidget *parent)
    : QWidget(parent), m_texts(std::move(texts)), m_shimmer(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("ImportProgressView"));
    m_shimmer->setStartValue(0.0);
    m_shimmer->setEndValue(1.0);
    m_shimmer->setDuration(1500);
    // A loop count of -1 repeats the 0 to 1 sweep for as long as the view exists, one pass every
    // 1.5 seconds.
    m_shimmer->setLoopCount(-1);
    // Only the step text changes with the highlight: a repaint of the whole view would paint again
    // everything under it too, the window's page included, many times a second.
    connect(m_shimmer, &QVariantAnimation::valueChanged, this, [this] { update(stepTextBand()); });
    m_shimmer->start();
    // Hidden until setValues reports running work.
    setVisible(false);
}

namespace {

// How far the ring is filled at a progress, in whole degrees: a long job reports its progress many
// times a degree, which the ring would not show.
int ringDegrees(double progress)
{
    // For example, a progress of 0.4987 gives 179.5, which rounds to 180 degrees. Values outside
    // 0..1 pin to 0 or 360.
    return int(std::lround(std::clamp(progress, 0.0, 1.0) * 360));
}

} // namespace

void ImportProgressView::setValues(bool running, double progress)
{
    // Only what shows differently is painted again, and with the view the page under it.
    const bool shownAgain = running != m_importing || ringDegrees(progress) != ringDegrees(m_progress) ||
                            BackupDialogModel::percentText(progress) != percentText() ||
                            m_texts.step(progress) != stepText();
    // The fields change only after the comparison above, because percentText() and stepText() read
    // m_progress and must still give the old texts there.
    m_importing = running;
    m_progress = progress;
    // Without its work running the view takes no space.
    setVisible(running);
    if (shownAgain)
        update();
}

QString ImportProgressView::percentText() const
{
    return BackupDialogModel::percentText(m_progress);
}

QString ImportProgressView::stepText() const
{
    return m_texts.step(m_progress);
}

double ImportProgressView::shimmer() const
{
    // The linear animation value goes through an in-out cubic ease and is mapped to -1..2. Because
    // the gradient stops span a-0.3 to a+0.4, the bright band starts fully left of the text and
    // ends fully right of it. At eased 0.5, a is 0.5.
    const double t =
        QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(m_shimmer->currentValue().toDouble());
    return -1.0 + 3.0 * t;
}

// The full-width strip that each shimmer tick repaints. It must match the band where paintEvent
// draws the step text.
QRect ImportProgressView::stepTextBand() const
{
    return {0, kStepTextTop, width(), kStepTextHeight};
}

QSize ImportProgressView::sizeHint() const
{
    return {320, 380};
}

void ImportProgressView::paintEvent(QPaintEvent *)
{
    const bool dark = ThemeShades::current().dark;
    const qreal ratio = devicePixelRatioF();
    // The still image is redrawn only when the size, the pixel ratio, the ring's whole degrees,
    // the percent text or the theme's darkness changes. Every other repaint, shimmer ticks
    // included, just copies it.
    if (m_still.size() != size() * ratio || m_still.devicePixelRatio() != ratio ||
        m_stillDegrees != ringDegrees(m_progress) || m_stillPercent != percentText() || m_stillDark != dark) {
        // Allocated in device pixels with the ratio recorded on it, so on a 2x screen a 320 by 380
        // view gets a 640 by 760 image that is still drawn in logical coordinates.
        m_still = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_still.setDevicePixelRatio(ratio);
        m_still.fill(Qt::transparent);
        QPainter still(&m_still);
        paintStill(still, dark);
        m_stillDegrees = ringDegrees(m_progress);
        m_stillPercent = percentText();
        m_stillDark = dark;
    }
    QPainter p(this);
    p.drawImage(QPoint(0, 0), m_still);

    // The step text, coloured by a band of the brand colour that crosses it: the band's colours
    // filled into a picture of the text's size and kept where the text's glyphs are. Text drawn
    // with a gradient pen goes to Qt's shared thread pool, as the large shapes do.
    QFont stepFont = AppTheme::font(TextStyle::TitleMedium);
    stepFont.setWeight(QFont::DemiBold);
    const QString step = stepText();
    const int textWidth = QFontMetrics(stepFont).horizontalAdvance(step);
    const QRect textRect((width() - textWidth) / 2, kStepTextTop, textWidth, kStepTextHeight);
    // An empty step text measures zero wide, so there is nothing to colour or draw.
    if (textRect.isEmpty())
        return;
    const QRect local(QPoint(0, 0), textRect.size());
    // The black glyph mask is rebuilt only when the text, size or ratio changes. Each frame redoes
    // just its colouring.
    if (m_stepGlyphs.size() != textRect.size() * ratio || m_stepGlyphs.devicePixelRatio() != ratio ||
        m_stepGlyphsText != step) {
        m_stepGlyphs = QImage(textRect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_stepGlyphs.setDevicePixelRatio(ratio);
        m_stepGlyphs.fill(Qt::transparent);
        QPainter glyphs(&m_stepGlyphs);
        glyphs.setFont(stepFont);
        glyphs.setPen(Qt::black);
        glyphs.drawText(local, Qt::AlignCenter, step);
        m_stepGlyphsText = step;
    }
    // Left uncleared: the Source fill overwrites every pixel of it. DestinationIn then keeps the
    // gradient only where the glyph mask has alpha, scaled by that alpha.
    QImage coloured(m_stepGlyphs.size(), QImage::Format_ARGB32_Premultiplied);
    coloured.setDevicePixelRatio(ratio);
    {
        const double a = shimmer();
        QLinearGradient gradient(local.topLeft(), local.topRight());
        // With a at 0.5, the stops fall at 0.2, 0.5, 0.6 and 0.9 of the text width: muted on the
        // left, brand from half to six tenths across, then fading back to muted. Clamping lets the
        // band slide in and out past the edges.
        gradient.setColorAt(std::clamp(a - 0.3, 0.0, 1.0), AppColors::wMutedText);
        gradient.setColorAt(std::clamp(a, 0.0, 1.0), AppColors::appBrandColor);
        gradient.setColorAt(std::clamp(a + 0.1, 0.0, 1.0), AppColors::appBrandColor);
        gradient.setColorAt(std::clamp(a + 0.4, 0.0, 1.0), AppColors::wMutedText);
        QPainter colouring(&coloured);
        colouring.setCompositionMode(QPainter::CompositionMode_Source);
        colouring.fillRect(local, gradient);
        colouring.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        colouring.drawImage(QPoint(0, 0), m_stepGlyphs);
    }
    p.drawImage(textRect.topLeft(), coloured);
}

// Draws everything except the step text, top to bottom from y 8: the icon circle, the title, the
// message, then the ring with its percentage. The steps add up to 8 + 96 + 36 + 56 + 136 = 332,
// which the assert checks against kStepTextTop in debug builds.
void ImportProgressView::paintStill(QPainter &p, bool dark) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor text = ThemeShades::of(dark).text;
    const int w = width();
    int y = 8;

    // The large icon in a pale brand-colour circle.
    const QRectF circle(w / 2.0 - 40, y, 80, 80);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemePalette::tint(AppColors::appBrandColor, 40));
    p.drawEllipse(circle);
    p.drawPixmap(QPointF(circle.center().x() - 22, circle.center().y() - 22),
                 BookTheme::pixmap(m_texts.icon, AppColors::appBrandColor, 44));
    y += 96;

    QFont title = AppTheme::font(TextStyle::TitleLarge);
    title.setWeight(QFont::Bold);
    p.setFont(title);
    p.setPen(text);
    p.drawText(QRect(0, y, w, 32), Qt::AlignCenter, m_texts.title);
    y += 36;
    p.setFont(AppTheme::font(TextStyle::BodyMedium));
    p.setPen(ThemePalette::grey());
    p.drawText(QRect(0, y, w, 44), Qt::AlignCenter, m_texts.message);
    y += 56;

    // The ring: a pale track, the brand colour filled to the progress, the percentage inside.
    const QRectF ring(w / 2.0 - 60, y, 120, 120);
    QPen track(ThemePalette::tint(AppColors::appBrandColor, 50), 10);
    p.setPen(track);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    QPen arc(AppColors::appBrandColor, 10, Qt::SolidLine, Qt::RoundCap);
    p.setPen(arc);
    // Whole degrees times 16 for Qt's sixteenth-degree units, negative so the arc runs clockwise
    // from twelve o'clock. It uses the same rounding that the still cache compares.
    p.drawArc(ring, 90 * 16, -ringDegrees(m_progress) * 16);
    QFont percent = AppTheme::font(TextStyle::TitleLarge);
    percent.setWeight(QFont::Bold);
    p.setFont(percent);
    p.setPen(AppColors::appBrandColor);
    p.drawText(ring, Qt::AlignCenter, percentText());
    y += 136;
    // The step text goes below, where stepTextBand() says.
    Q_ASSERT(y == kStepTextTop);
}

ProgressCardDialog::ProgressCardDialog(ImportProgressView *view, QWidget *parent)
    : OverlayDialog(parent), m_view(view)
{
    // The view joins the overlay's content layout, which reparents it into the card.
    contentLayout()->addWidget(m_view);
}

// Every reject comes through here. While mayClose() returns false the call is dropped and the
// dialog stays open.
void ProgressCardDialog::reject()
{
    if (!mayClose())
        return;
    OverlayDialog::reject();
}

void ProgressCardDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed here, so it never reaches QDialog's handling, where it would lead to
    // reject.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProgressCardDialog::mousePressEvent(QMouseEvent *event)
{
    // Calls QDialog's handler directly, so whatever OverlayDialog's own handler does with a press
    // is skipped for this dialog.
    QDialog::mousePressEvent(event);
}

void ProgressCardDialog::resizeEvent(QResizeEvent *event)
{
    OverlayDialog::resizeEvent(event);
    // 95% of the window's width, within the backdrop's margins.
    setCardWidth(std::max(280, int(width() * 0.95) - 48));
}

ImportProgressDialog::ImportProgressDialog(UnifiedImportExportController *controller, QWidget *parent)
    : ProgressCardDialog(new ImportProgressView, parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ImportProgressDialog"));
    // Both signals lead to follow, which reads running state and progress together, so a change in
    // either refreshes the view. The call below sets the state the dialog opens with.
    if (controller) {
        connect(controller, &UnifiedImportExportController::isImportingChanged, this,
                &ImportProgressDialog::follow);
        connect(controller, &UnifiedImportExportController::importProgressChanged, this,
                &ImportProgressDialog::follow);
    }
    follow();
}

void ImportProgressDialog::follow()
{
    // With no controller, the view is set to not running at 0, which hides it.
    if (m_controller)
        view()->setValues(m_controller->isImporting(), m_controller->importProgress());
    else
        view()->setValues(false, 0.0);
}

bool ImportProgressDialog::mayClose() const
{
    // Only the import closes it (with one step back once it is done or has failed).
    return !m_controller || m_controller->isProgressDialogClosable();
}

// ---- account mismatch ----------------------------------------------------------------------------

QString AccountMismatchDialog::messageText(bool notLoggedIn)
{
    // Static so the message can be built in the constructor's initializer list, before the label
    // exists.
    if (notLoggedIn)
        return QStringLiteral("You are not logged in.\n\nPlease login first to import data.");
    return QStringLiteral(
        "This backup file was exported from a different account.\n\n🔒 For security reasons, you "
        "can only import data into the same account that created the backup.\n\nPlease login "
        "with the correct account and try again.");
}

AccountMismatchDialog::AccountMismatchDialog(bool notLoggedIn, QWidget *parent)
    : OverlayDialog(parent), m_message(plainLabel(messageText(notLoggedIn), TextStyle::BodyLarge)),
      m_gotIt(new QPushButton(QStringLiteral("Got it")))
{
    setObjectName(QStringLiteral("AccountMismatchDialog"));
    setCardWidth(380);
    auto *layout = contentLayout();
    layout->setSpacing(14);
    auto *badge = new QLabel;
    badge->setPixmap(BookTheme::pixmap(BookTheme::Icon::Warning, AppColors::appRed, 36));
    badge->setFixedSize(72, 72);
    badge->setAlignment(Qt::AlignCenter);
    StyleLook::set(badge, "look", QStringLiteral("roundBadge"));
    StyleLook::set(badge, "tone", QStringLiteral("red"));
    StyleLook::set(badge, "badge", QStringLiteral("large"));
    layout->addWidget(badge, 0, Qt::AlignHCenter);
    QLabel *title = plainLabel(QStringLiteral("Import Failed"), TextStyle::TitleLarge, true);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    m_gotIt->setMinimumHeight(44);
    m_gotIt->setCursor(Qt::PointingHandCursor);
    StyleLook::set(m_gotIt, "look", QStringLiteral("solidButton"));
    StyleLook::set(m_gotIt, "tone", QStringLiteral("red"));
    layout->addWidget(m_gotIt);
    connect(m_gotIt, &QPushButton::clicked, this, &QDialog::accept);
}

void AccountMismatchDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape does nothing here, so the Got it button is the dialog's one way to accept.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AccountMismatchDialog::mousePressEvent(QMouseEvent *event)
{
    QDialog::mousePressEvent(event);
}

// ---- registration --------------------------------------------------------------------------------

void BackupDialogs::registerKinds(UnifiedImportExportController &importExport)
{
    // Each kind's handler builds its dialog on the stack with the caller's parent, runs it modally
    // and returns a QVariant. Only the import confirmation returns anything: its recorded yes or
    // no, or an empty QVariant when no answer was set.
    DialogKinds::add(
        UnifiedImportExportController::exportSummaryKind, [](QWidget *parent, const QVariantMap &arguments) {
            // A missing argument reads as an empty QVariant, which becomes an empty string or an
            // empty map here.
            ExportSummaryDialog dialog(arguments.value(QStringLiteral("fileName")).toString(),
                                       arguments.value(QStringLiteral("filePath")).toString(),
                                       arguments.value(QStringLiteral("counts")).toMap(), parent);
            dialog.exec();
            return QVariant();
        });
    DialogKinds::add(
        UnifiedImportExportController::importConfirmKind, [](QWidget *parent, const QVariantMap &arguments) {
            ImportConfirmDialog dialog(arguments.value(QStringLiteral("counts")).toMap(), parent);
            dialog.exec();
            return dialog.answer() ? QVariant(*dialog.answer()) : QVariant();
        });
    // The controller is captured as a QPointer, so one destroyed before this kind is shown reaches
    // the dialog as null rather than as a dangling address.
    DialogKinds::add(UnifiedImportExportController::importProgressKind,
                     [importExport = QPointer<UnifiedImportExportController>(&importExport)](
                         QWidget *parent, const QVariantMap &) {
                         ImportProgressDialog dialog(importExport, parent);
                         dialog.exec();
                         return QVariant();
                     });
    DialogKinds::add(
        UnifiedImportExportController::importSummaryKind, [](QWidget *parent, const QVariantMap &arguments) {
            ImportSummaryDialog dialog(arguments.value(QStringLiteral("importStats")).toMap(), parent);
            dialog.exec();
            return QVariant();
        });
    DialogKinds::add(UnifiedImportExportController::accountMismatchKind, [](QWidget *parent,
                                                                            const QVariantMap &arguments) {
        // A missing notLoggedIn argument reads as false, which selects the other-account message.
        AccountMismatchDialog dialog(arguments.value(QStringLiteral("notLoggedIn")).toBool(), parent);
        dialog.exec();
        return QVariant();
    });
}
