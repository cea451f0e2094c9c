/*
 * Shows an update offer on an overlay card: a header with a close button, the current and latest
 * versions, optional release notes, a download progress area, an error row and the action buttons.
 * The dialog owns an UpdateInstallation made from the offer. Its buttons forward to startDownload
 * and installUpdate, and each `changed` signal reruns refresh, which sets every visibility, text,
 * progress value and focus move from the installation's state. A forced offer hides Close and
 * Later and ignores reject and outside taps. registerKind makes the dialog reachable by kind name
 * and runs it modally.
 */
#include "shell/ui/update_dialog.h"

#include "core/app_colors.h"
#include "shell/update_installation.h"
#include "widgets/app_theme.h"
#include "widgets/book_theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/dialog_kinds.h"
#include "widgets/style_look.h"
#include "widgets/theme_palette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *plain(const QString &text, TextStyle style)
{
    // Plain text, so release notes or status messages are never read as rich text.
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTheme::font(style));
    return label;
}

// A version with its label above it: "Current" / "v1.0.0".
QWidget *versionChip(const QString &label, const QString &version, const QColor &color)
{
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("versionChip"));
    StyleLook::set(chip, "look", QStringLiteral("versionChip"));
    // One tone from the colour styles both the chip and its version text below.
    StyleLook::set(chip, "tone", StyleLook::toneOf(color));
    auto *column = new QVBoxLayout(chip);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(2);
    auto *caption = plain(label, TextStyle::BodySmall);
    StyleLook::set(caption, "ink", QStringLiteral("grey"));
    caption->setAlignment(Qt::AlignHCenter);
    auto *value = plain(QStringLiteral("v") + version, TextStyle::TitleMedium);
    QFont bold = value->font();
    bold.setWeight(QFont::Bold);
    value->setFont(bold);
    StyleLook::set(value, "ink", StyleLook::toneOf(color));
    value->setAlignment(Qt::AlignHCenter);
    column->addWidget(caption);
    column->addWidget(value);
    return chip;
}

} // namespace

UpdateDialog::UpdateDialog(const UpdateOffer &offer, const QString &currentVersion, QWidget *parent)
    : OverlayDialog(parent), m_installation(new UpdateInstallation(offer, this)), m_forced(offer.forceUpdate),
      m_close(new QToolButton), m_progressArea(new QWidget), m_bar(new QProgressBar),
      m_status(plain({}, TextStyle::BodySmall)), m_percent(plain({}, TextStyle::BodySmall)),
      m_errorRow(new QWidget), m_error(plain({}, TextStyle::BodySmall)),
      m_later(new QPushButton(QStringLiteral("Later"))), m_download(new QPushButton),
      m_spinner(new BusySpinner(nullptr, 14, Qt::white)),
      m_install(new QPushButton(QStringLiteral("Install Now")))
{
    // The widgets are made without parents; each build step puts them in layouts, and the call
    // order sets their top-to-bottom order. The final refresh sets the first visible state.
    setObjectName(QStringLiteral("UpdateDialog"));
    setCardWidth(420);
    auto *layout = contentLayout();
    layout->setSpacing(14);
    const QColor primary = AppColors::appBrandColor;

    buildHeader(layout, primary);
    buildVersionChips(layout, currentVersion, offer.latestVersion, primary);
    if (!offer.releaseNotes.isEmpty())
        buildReleaseNotes(layout, offer.releaseNotes);
    buildProgressArea(layout);
    buildErrorRow(layout);
    buildButtons(layout);
    connectInstallation();
    refresh();
}

void UpdateDialog::buildHeader(QVBoxLayout *layout, const QColor &primary)
{
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *badge = new QLabel;
    badge->setFixedSize(44, 44);
    badge->setAlignment(Qt::AlignCenter);
    badge->setObjectName(QStringLiteral("updateBadge"));
    StyleLook::set(badge, "look", QStringLiteral("updateBadge"));
    badge->setPixmap(BookTheme::pixmap(BookTheme::Icon::Update, primary, 26));
    header->addWidget(badge);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = plain(QStringLiteral("Update Available"), TextStyle::TitleMedium);
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    auto *subtitle = plain(QStringLiteral("A new version of Tolven is ready"), TextStyle::BodySmall);
    StyleLook::set(subtitle, "ink", QStringLiteral("grey"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIcon(QIcon(BookTheme::pixmap(BookTheme::Icon::Close, ThemePalette::grey(), 20)));
    // Goes through the overridden reject, so it does nothing when the offer is forced.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(m_close, 0, Qt::AlignTop);
    layout->addLayout(header);
}

void UpdateDialog::buildVersionChips(QVBoxLayout *layout, const QString &currentVersion,
                                     const QString &latestVersion, const QColor &primary)
{
    auto *chips = new QHBoxLayout;
    chips->setSpacing(10);
    // Stretches on both sides keep the chips and the arrow centred.
    chips->addStretch(1);
    chips->addWidget(versionChip(QStringLiteral("Current"), currentVersion, ThemePalette::grey()));
    auto *arrow = new QLabel;
    arrow->setPixmap(BookTheme::pixmap(BookTheme::Icon::Arrow, ThemePalette::grey(), 20));
    chips->addWidget(arrow);
    chips->addWidget(versionChip(QStringLiteral("Latest"), latestVersion, primary));
    chips->addStretch(1);
    layout->addLayout(chips);
}

void UpdateDialog::buildReleaseNotes(QVBoxLayout *layout, const QString &releaseNotes)
{
    auto *heading = plain(QStringLiteral("What's new"), TextStyle::TitleSmall);
    QFont headingFont = heading->font();
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    m_notes = new QFrame;
    m_notes->setObjectName(QStringLiteral("releaseNotes"));
    m_notes->setProperty("role", QStringLiteral("tile"));
    auto *notesColumn = new QVBoxLayout(m_notes);
    notesColumn->setContentsMargins(12, 10, 12, 10);
    auto *notes = plain(releaseNotes, TextStyle::BodyMedium);
    notes->setWordWrap(true);
    notesColumn->addWidget(notes);
    layout->addWidget(m_notes);
}

// The progress bar with its status and percentage, shown while a download runs.
void UpdateDialog::buildProgressArea(QVBoxLayout *layout)
{
    // The layout lives on m_progressArea, so hiding that one widget hides the bar, status and
    // percentage together.
    auto *progressColumn = new QVBoxLayout(m_progressArea);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(6);
    m_bar->setObjectName(QStringLiteral("downloadProgress"));
    StyleLook::set(m_bar, "look", QStringLiteral("thinProgress"));
    m_bar->setFixedHeight(6);
    m_bar->setTextVisible(false);
    progressColumn->addWidget(m_bar);
    auto *statusRow = new QHBoxLayout;
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setWordWrap(true);
    m_percent->setObjectName(QStringLiteral("percentText"));
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_percent, 0, Qt::AlignTop);
    progressColumn->addLayout(statusRow);
    layout->addWidget(m_progressArea);
}

void UpdateDialog::buildErrorRow(QVBoxLayout *layout)
{
    // As with the progress area, m_errorRow's visibility covers both the icon and the text.
    auto *errorLine = new QHBoxLayout(m_errorRow);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorLine->setSpacing(6);
    auto *errorIcon = new QLabel;
    errorIcon->setPixmap(BookTheme::pixmap(BookTheme::Icon::Error, AppColors::appRed, 18));
    errorLine->addWidget(errorIcon, 0, Qt::AlignTop);
    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setWordWrap(true);
    StyleLook::set(m_error, "ink", QStringLiteral("red"));
    errorLine->addWidget(m_error, 1);
    layout->addWidget(m_errorRow);
}

// Later, Download (with its spinner) and Install Now; refresh() decides which show.
void UpdateDialog::buildButtons(QVBoxLayout *layout)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_later->setObjectName(QStringLiteral("laterButton"));
    m_later->setProperty("role", QStringLiteral("text"));
    m_download->setObjectName(QStringLiteral("downloadButton"));
    StyleLook::set(m_download, {{"look", QStringLiteral("filledAction")}, {"tone", QStringLiteral("brand")}});
    // A layout inside the button puts the spinner at its left edge, over the button's own text.
    auto *downloadRow = new QHBoxLayout(m_download);
    downloadRow->setContentsMargins(14, 0, 0, 0);
    downloadRow->addWidget(m_spinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    downloadRow->addStretch(1);
    m_install->setObjectName(QStringLiteral("installButton"));
    StyleLook::set(m_install,
                   {{"look", QStringLiteral("filledAction")}, {"tone", QStringLiteral("installGreen")}});
    m_install->setIcon(QIcon(BookTheme::pixmap(BookTheme::Icon::Install, Qt::white, 18)));
    // Left to right: Later, Download, Install, all at least 40 px high.
    for (QPushButton *button : {m_later, m_download, m_install}) {
        button->setMinimumHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
}

void UpdateDialog::connectInstallation()
{
    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    // Only the installation acts on these clicks; the dialog learns the outcome only through
    // `changed`.
    connect(m_download, &QPushButton::clicked, m_installation, &UpdateInstallation::startDownload);
    connect(m_install, &QPushButton::clicked, m_installation, &UpdateInstallation::installUpdate);
    connect(m_installation, &UpdateInstallation::changed, this, &UpdateDialog::refresh);
}

void UpdateDialog::refresh()
{
    const UpdateInstallation &state = *m_installation;
    const bool downloading = state.isDownloading();
    // A button disabled or hidden while it has the keyboard hands it on along the window's Tab
    // chain, out of the dialog to the page behind: during the download the dialog holds it.
    const QWidget *focus = QApplication::focusWidget();
    // Only steals focus when the keyboard is already inside the dialog, not from another window.
    const bool dialogHasKeyboard = focus && (focus == this || isAncestorOf(focus));
    if (downloading && dialogHasKeyboard)
        setFocus(Qt::OtherFocusReason);
    // While downloading, or on a forced offer, there is no way to dismiss the dialog.
    m_close->setVisible(!m_forced && !downloading);
    m_later->setVisible(!m_forced && !downloading);

    m_progressArea->setVisible(downloading);
    // A positive progress makes the bar determinate in thousandths. Progress 0.423 gives value 423
    // and "42%". At 0 the range 0..0 shows Qt's busy bar instead.
    if (state.progress() > 0) {
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(state.progress() * 1000));
        // The bar paints itself at once on a new value, which the card's shadow effect does not
        // take up; a scheduled paint goes through it.
        m_bar->update();
        m_percent->setText(QString::number(state.progress() * 100, 'f', 0) + QLatin1Char('%'));
    } else {
        m_bar->setRange(0, 0);
        m_percent->clear();
    }
    m_percent->setVisible(state.progress() > 0);
    m_status->setText(state.statusText());
    // A status that starts with the install-failure prefix turns red; any other status stays grey.
    const bool installFailed = state.statusText().startsWith(UpdateInstallation::installFailedPrefix);
    StyleLook::set(m_status, "ink", installFailed ? QStringLiteral("red") : QStringLiteral("grey"));

    // The same status text appears in the progress area during a download and in the error row
    // after it. The error row shows only when that text is not empty.
    m_errorRow->setVisible(!downloading && !state.statusText().isEmpty());
    m_error->setText(state.statusText());

    // Exactly one of Install Now and Update Now shows, chosen by whether the download finished.
    m_install->setVisible(state.downloadComplete());
    m_download->setVisible(!state.downloadComplete());
    m_download->setEnabled(!downloading);
    m_spinner->setVisible(downloading);
    // The leading spaces leave room for the spinner placed inside the button.
    m_download->setText(downloading ? QStringLiteral("     Downloading...") : QStringLiteral("Update Now"));
    m_download->setIcon(downloading ? QIcon()
                                    : QIcon(BookTheme::pixmap(BookTheme::Icon::Download, Qt::white, 18)));
    // The download over, the button that follows it takes the keyboard back: Update Now to try again,
    // or Install Now.
    if (!downloading && QApplication::focusWidget() == this)
        (state.downloadComplete() ? m_install : m_download)->setFocus(Qt::OtherFocusReason);
    // Fitted now, and again on the next event-loop turn once the labels have laid out.
    fitCardHeight();
    // Once the labels have laid out their new texts.
    QTimer::singleShot(0, this, &UpdateDialog::fitCardHeight);
}

void UpdateDialog::fitCardHeight()
{
    // The card is centred at its own height, which must follow the lines the texts now take.
    QLayout *layout = contentLayout();
    // Drops cached sizes so the new text lengths count.
    layout->invalidate();
    // Only word-wrapped content reports height-for-width; the height is taken at the card's
    // minimum width.
    if (layout->hasHeightForWidth())
        card()->setMinimumHeight(layout->totalHeightForWidth(card()->minimumWidth()));
}

void UpdateDialog::reject()
{
    // QDialog routes Escape here too, so a forced offer cannot be escaped.
    if (m_forced)
        return;
    OverlayDialog::reject();
}

void UpdateDialog::mousePressEvent(QMouseEvent *event)
{
    if (m_forced) {
        // A forced dialog skips OverlayDialog's handling of taps outside the card.
        QDialog::mousePressEvent(event);
        return;
    }
    OverlayDialog::mousePressEvent(event);
}

void UpdateDialog::registerKind()
{
    // Each request builds the dialog on the stack and exec blocks in a nested event loop until it
    // closes; the result is always an empty QVariant.
    DialogKinds::add(UpdateService::updateDialogKind, [](QWidget *parent, const QVariantMap &arguments) {
        UpdateDialog dialog(UpdateOffer::fromDialogArguments(arguments),
                            arguments.value(QStringLiteral("currentVersion")).toString(), parent);
        dialog.exec();
        return QVariant();
    });
}
