/*
 * Builds the settings page and its two delete dialogs. SettingsScreen lays out a column of
 * SettingsTile cards in a scroll area and connects each tile's click to a member action. It keeps
 * the two backup switches and the subtitles in step with SettingsController and
 * OnlineBackupService through refresh, which ends by calling restyle to recolour the icons.
 * Deleting all data starts in DeleteDatabaseDialog, whose confirmation goes to the controller.
 * DeleteProgressDialog is registered as a dialog kind and follows the controller's delete
 * progress. The online switch checks for a stored sign-in token before asking the service to
 * change the setting.
 */
#include "shell/ui/settings_screen.h"

#include "account/auth_controller.h"
#include "account/secure_storage.h"
#include "backup/online_backup_service.h"
#include "backup/ui/backup_dialogs.h"
#include "core/app_colors.h"
#include "core/app_snack_bar.h"
#include "core/outbound_links.h"
#include "core/ports.h"
#include "services/settings_controller.h"
#include "shell/ui/exit_dialog.h"
#include "shell/ui/update_dialog.h"
#include "shell/update_service.h"
#include "widgets/app_theme.h"
#include "widgets/book_theme.h"
#include "widgets/dialog_kinds.h"
#include "widgets/focus_ring.h"
#include "widgets/style_look.h"
#include "widgets/theme_palette.h"
#include "widgets/title_bar.h"
#include "widgets/toggle_switch.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// A tick row of the deletion question: a tap anywhere on the row toggles its box.
class TickRow : public QCheckBox
{
public:
    explicit TickRow(const QString &text) : QCheckBox(text) {}

protected:
    // The whole row counts as the hit area, so a click on the label or on empty space toggles the
    // box, not only a click in the style's own click area.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

QPixmap chatIcon(int size)
{
    // Renders the bundled chat icon from the resources at the requested square size. It serves the
    // one tile that has no book icon.
    return QIcon(QStringLiteral(":/icons/wasapp.svg")).pixmap(size, size);
}

// The online switch's steps.
void switchOnlineBackup(OnlineBackupService *service, bool on)
{
    // A token read that throws is logged and then treated like a missing token, so the user sees
    // the sign-in notice and no exception leaves the switch's click.
    std::optional<QString> token;
    try {
        token = SecureStorage::getToken();
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ Reading the sign-in token failed:" << e.what();
    }
    // An empty token also counts as no sign-in. The setting is left as it was, and the refresh
    // that follows in toggleOnlineBackup sets the switch back to the stored value.
    if (!token || token->isEmpty()) {
        AppSnackBar::error(QStringLiteral("Please login to use online backup"));
        return;
    }
    if (!service->toggleAutoOnlineBackup(on)) {
        AppSnackBar::error(QStringLiteral("Failed to save setting"));
        return;
    }
    AppSnackBar::success(on ? QStringLiteral("Auto Online Backup Enabled")
                            : QStringLiteral("Auto Online Backup Disabled"));
    // An automatic upload, under the rules of every automatic one: it never replaces a backup that
    // the book has not taken in, nor one this sign-in has not yet learnt about.
    if (on)
        service->triggerAutoBackup();
}

} // namespace

// ---- SettingsTile --------------------------------------------------------------------------------

SettingsTile::SettingsTile(const QString &title, QWidget *parent)
    : QFrame(parent), m_icon(new QLabel), m_title(new QLabel(title)), m_subtitle(new QLabel)
{
    // The tile takes focus and the pointing-hand cursor so it works as a button by mouse and by
    // keyboard. Its title is also its accessible name.
    setProperty("role", QStringLiteral("card"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(14);
    m_icon->setFixedSize(26, 26);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(AppTheme::font(TextStyle::BodyLarge));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setFont(AppTheme::font(TextStyle::BodySmall));
    m_subtitle->setProperty("role", QStringLiteral("muted"));
    m_subtitle->hide();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    setMinimumHeight(54);
}

QString SettingsTile::title() const
{
    return m_title->text();
}

QString SettingsTile::subtitle() const
{
    return m_subtitle->isHidden() ? QString() : m_subtitle->text();
}

void SettingsTile::setSubtitle(const QString &text)
{
    m_subtitle->setText(text);
    // Only a null string hides the subtitle. An empty but non-null string keeps an empty line
    // visible, and subtitle() reads a hidden one as null.
    m_subtitle->setVisible(!text.isNull());
}

void SettingsTile::setIcon(const QPixmap &pixmap)
{
    m_icon->setPixmap(pixmap);
}

ToggleSwitch *SettingsTile::addSwitch()
{
    // The switch joins the end of the tile's row. From then on, a tap on the tile goes to the
    // switch instead of emitting clicked.
    m_switch = new ToggleSwitch;
    layout()->addWidget(m_switch);
    return m_switch;
}

void SettingsTile::click()
{
    // A tile with a switch forwards the tap to the switch, so the switch's own clicked signal
    // carries the new state to the screen. A plain tile emits clicked.
    if (m_switch)
        m_switch->click();
    else
        emit clicked();
}

void SettingsTile::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must land inside the tile, so a press dragged off the tile before release does
    // not activate it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void SettingsTile::keyPressEvent(QKeyEvent *event)
{
    // Return, Enter and Space activate the focused tile like a click. Every other key goes on to
    // QFrame.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        click();
        return;
    }
    QFrame::keyPressEvent(event);
}

// ---- DeleteDatabaseDialog ------------------------------------------------------------------------

DeleteDatabaseDialog::DeleteDatabaseDialog(QWidget *parent)
    : OverlayDialog(parent),
      m_understand(new TickRow(QStringLiteral("I understand this will delete ALL data"))),
      m_backedUp(new TickRow(QStringLiteral("I have backed up my important data"))),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))),
      m_delete(new QPushButton(QStringLiteral("Delete All")))
{
    setObjectName(QStringLiteral("DeleteDatabaseDialog"));
    // The dialog deletes itself when it closes, so each opening builds a fresh one with both ticks
    // cleared.
    setAttribute(Qt::WA_DeleteOnClose);
    setCardWidth(380);
    // A question about losing everything rings its ticks and answers in its red.
    FocusRing::setPageTone(this, AppColors::appRed);
    auto *layout = contentLayout();
    layout->setSpacing(14);

    auto *badge = new QLabel;
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    StyleLook::set(badge, "look", QStringLiteral("roundBadge"));
    StyleLook::set(badge, "tone", QStringLiteral("red"));
    badge->setPixmap(BookTheme::pixmap(BookTheme::Icon::Warning, AppColors::appRed, 34));
    layout->addWidget(badge, 0, Qt::AlignHCenter);

    auto *title = new QLabel(QStringLiteral("Delete Full Database?"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignHCenter);
    QFont titleFont = AppTheme::font(TextStyle::TitleMedium);
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    StyleLook::set(title, "ink", QStringLiteral("red"));
    layout->addWidget(title);

    for (QCheckBox *tick : {m_understand, m_backedUp}) {
        StyleLook::set(tick, "look", QStringLiteral("dangerTick"));
        tick->setObjectName(tick == m_understand ? QStringLiteral("understandTick")
                                                 : QStringLiteral("backedUpTick"));
        tick->setCursor(Qt::PointingHandCursor);
        tick->setFont(AppTheme::font(TextStyle::BodyMedium));
        tick->setMinimumHeight(44);
        connect(tick, &QCheckBox::toggled, this, &DeleteDatabaseDialog::refresh);
        layout->addWidget(tick);
    }
    layout->addSpacing(4);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("role", QStringLiteral("outlined"));
    m_delete->setObjectName(QStringLiteral("deleteAllButton"));
    StyleLook::set(m_delete, "look", QStringLiteral("filledPill"));
    for (QPushButton *button : {m_cancel, m_delete}) {
        button->setMinimumHeight(44);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button, 1);
    }
    layout->addLayout(buttons);

    // Nothing here can be undone: Enter keeps the data, and Escape cancels as everywhere.
    m_cancel->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both ticks are checked again here instead of relying on the button's enabled state. The
    // click only emits deleteConfirmed and leaves the dialog open.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_understand->isChecked() && m_backedUp->isChecked())
            emit deleteConfirmed();
    });
    // Sets the starting state: both ticks are clear, so Delete All starts disabled and grey.
    refresh();
}

void DeleteDatabaseDialog::present()
{
    // The dialog spreads over its parent's whole area and is raised above sibling widgets before
    // it shows. Without a parent it keeps its own geometry.
    if (QWidget *host = parentWidget())
        setGeometry(host->rect());
    raise();
    show();
    m_cancel->setFocus();
}

void DeleteDatabaseDialog::refresh()
{
    // Delete All is enabled and red only while both ticks are set, and grey otherwise. Every
    // toggle of either tick re-runs this.
    const bool both = m_understand->isChecked() && m_backedUp->isChecked();
    m_delete->setEnabled(both);
    StyleLook::set(m_delete, "tone", both ? QStringLiteral("red") : QStringLiteral("grey"));
}

void DeleteDatabaseDialog::mousePressEvent(QMouseEvent *event)
{
    // A tap outside leaves the question open.
    QDialog::mousePressEvent(event);
}

// ---- SettingsScreen ------------------------------------------------------------------------------

SettingsScreen::SettingsScreen(SettingsController &settings, AuthController &auth,
                               OnlineBackupService &onlineBackup, QWidget *parent)
    : QWidget(parent), m_settings(&settings), m_auth(&auth), m_onlineBackup(&onlineBackup)
{
    setObjectName(QStringLiteral("SettingsScreen"));
    setAutoFillBackground(true);
    // The dialogs this page asks for, whichever page was built first (a route may open it directly).
    UpdateDialog::registerKind();
    CommunityDialog::registerKind();
    DeleteProgressDialog::registerKind(settings);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new TitleBar(QStringLiteral("Settings"));
    m_back = bar->backButton();
    outer->addWidget(bar);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("settingsList"));
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(16, 16, 16, 24);
    // The tiles sit in a holder capped at 640 pixels wide, centred by the surrounding row, inside
    // a scroll area that resizes its content to the page width.
    auto *holder = new QWidget;
    holder->setMaximumWidth(640);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    centre->addWidget(holder);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The two backup tiles get no action: their switches carry the clicks, and their checked state
    // is set only by refresh.
    m_offline = addEntry(column, QStringLiteral("Auto Backup on Exit"), BookTheme::Icon::History, nullptr);
    connect(m_offline->addSwitch(), &ToggleSwitch::clicked, this, &SettingsScreen::toggleOfflineBackup);
    m_online = addEntry(column, QStringLiteral("Auto Online Backup"), BookTheme::Icon::Backup, nullptr);
    connect(m_online->addSwitch(), &ToggleSwitch::clicked, this, &SettingsScreen::toggleOnlineBackup);
    m_online->toggle()->setActiveColor(AppColors::blue);
    m_delete = addEntry(column, QStringLiteral("Delete Full Database"), BookTheme::Icon::Delete,
                        &SettingsScreen::openDeleteDialog);
    m_delete->setSubtitle(QStringLiteral("Permanently delete all data"));
    addEntry(column, QStringLiteral("Profile"), BookTheme::Icon::PersonOutline, &SettingsScreen::openProfile);
    addEntry(column, QStringLiteral("Invoice settings"), BookTheme::Icon::Receipt,
             &SettingsScreen::openInvoiceSettings);
    addEntry(column, QStringLiteral("Join the community"), BookTheme::Icon::PeopleOutline,
             &SettingsScreen::openCommunity);
    addEntry(column, QStringLiteral("Privacy Policy"), BookTheme::Icon::Shield,
             &SettingsScreen::openPrivacyPolicy);
    addEntry(column, QStringLiteral("Support Email"), BookTheme::Icon::Mail, &SettingsScreen::contactSupport);
    addEntry(column, QStringLiteral("Brevolt All Apps"), BookTheme::Icon::Apps, &SettingsScreen::openAllApps);
    addEntry(column, QStringLiteral("Watch the tutorial"), BookTheme::Icon::Play,
             &SettingsScreen::openTutorial);
    // This tile gets no book icon, so restyle gives it the bundled chat icon instead.
    addEntry(column, QStringLiteral("Whatsapp"), std::nullopt, &SettingsScreen::openChat);
    addEntry(column, QStringLiteral("Share the app"), BookTheme::Icon::Share, &SettingsScreen::shareApp);
    addEntry(column, QStringLiteral("Rate the app"), BookTheme::Icon::Star, &SettingsScreen::rateApp);
    addEntry(column, QStringLiteral("Check for updates"), BookTheme::Icon::Update,
             &SettingsScreen::checkForUpdate);
    // The version tile has no action and takes the arrow cursor, so it reads as information rather
    // than a button.
    m_version = addEntry(column, QStringLiteral("App Version"), BookTheme::Icon::Info, nullptr);
    m_version->setCursor(Qt::ArrowCursor);
    column->addSpacing(24);
    m_logout =
        addEntry(column, QStringLiteral("logout"), BookTheme::Icon::Exit, &SettingsScreen::confirmLogout);
    m_logout->setObjectName(QStringLiteral("logoutEntry"));
    column->addStretch(1);

    // Every source of the shown state re-runs refresh: a settings change, and the online service's
    // switch, backup presence and backup detail signals.
    connect(m_settings, &SettingsController::changed, this, &SettingsScreen::refresh);
    connect(m_onlineBackup, &OnlineBackupService::autoOnlineBackupChanged, this, &SettingsScreen::refresh);
    connect(m_onlineBackup, &OnlineBackupService::hasBackupChanged, this, &SettingsScreen::refresh);
    connect(m_onlineBackup, &OnlineBackupService::backupDetailsChanged, this, &SettingsScreen::refresh);
    refresh();
    restyle();

    m_settings->checkCommunityDialogStatus();
}

SettingsTile *SettingsScreen::addEntry(QVBoxLayout *column, const QString &title,
                                       std::optional<BookTheme::Icon> icon, void (SettingsScreen::*action)())
{
    // The icon is stored on the tile as an int property, which restyle reads back. A tile without
    // one gets the chat icon.
    auto *tile = new SettingsTile(title);
    if (icon)
        tile->setProperty("bookIcon", int(*icon));
    if (action)
        connect(tile, &SettingsTile::clicked, this, action);
    column->addWidget(tile);
    // m_entries keeps every tile in the order it was added, for restyle and for entry's lookup by
    // title.
    m_entries.append(tile);
    return tile;
}

SettingsTile *SettingsScreen::entry(const QString &title) const
{
    // A linear search on the exact title: the first match wins, and an unknown title gives
    // nullptr.
    for (SettingsTile *tile : m_entries)
        if (tile->title() == title)
            return tile;
    return nullptr;
}

void SettingsScreen::refresh()
{
    const bool offline = m_settings->autoBackupEnabled();
    m_offline->setSubtitle(offline ? QStringLiteral("Enabled (Every 30 min)") : QStringLiteral("Disabled"));
    {
        // The switch's signals are blocked while it is set, so bringing it in line with the stored
        // value emits nothing back to this screen.
        const QSignalBlocker blocker(m_offline->toggle());
        m_offline->toggle()->setChecked(offline);
    }
    const bool online = m_onlineBackup->autoOnlineBackup();
    QString onlineText = QStringLiteral("Disabled");
    // When off, the subtitle reads "Disabled". When on with a backup, it reads "Enabled • Last: "
    // followed by the service's time-ago text. When on with no backup, it reads "Enabled • No
    // backup yet".
    if (online)
        onlineText = m_onlineBackup->hasBackup()
                         ? QStringLiteral("Enabled • Last: ") + m_onlineBackup->getTimeAgo()
                         : QStringLiteral("Enabled • No backup yet");
    m_online->setSubtitle(onlineText);
    {
        const QSignalBlocker blocker(m_online->toggle());
        m_online->toggle()->setChecked(online);
    }
    m_version->setSubtitle(m_settings->appVersion());
    // restyle follows because the two backup icons change colour with their switches.
    restyle();
}

void SettingsScreen::restyle()
{
    const QColor text = ThemeShades::current().text;
    const QColor grey = ThemePalette::grey();
    for (SettingsTile *tile : std::as_const(m_entries)) {
        const QVariant icon = tile->property("bookIcon");
        QColor color = text;
        // Colours by role: the offline icon is the brand colour when on and grey when off, the
        // online icon is blue or grey, the delete and logout icons are red, and every other icon
        // is the brand colour.
        if (tile == m_offline)
            color = m_settings->autoBackupEnabled() ? AppColors::appBrandColor : grey;
        else if (tile == m_online)
            color = m_onlineBackup->autoOnlineBackup() ? AppColors::blue : grey;
        else if (tile == m_delete || tile == m_logout)
            color = AppColors::appRed;
        else
            color = AppColors::appBrandColor;
        if (!icon.isValid())
            tile->setIcon(chatIcon(24));
        else
            tile->setIcon(BookTheme::pixmap(BookTheme::Icon(icon.toInt()), color, 24));
    }
    // The delete and logout tiles take the danger look and the red tone on every restyle, and so
    // do their title labels.
    for (SettingsTile *tile : {m_delete, m_logout}) {
        StyleLook::set(tile, {{"look", QStringLiteral("dangerTile")}, {"tone", QStringLiteral("red")}});
        StyleLook::set(tile->titleLabel(), "look", QStringLiteral("dangerTitle"));
    }
}

void SettingsScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change re-runs restyle so that colours taken from the current theme are picked up
    // again.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void SettingsScreen::toggleOfflineBackup(bool on)
{
    // The notice follows the write, so that it never reports a switch that was not stored.
    if (m_settings->toggleAutoBackup(on))
        AppSnackBar::success(on ? QStringLiteral("Auto Backup Enabled")
                                : QStringLiteral("Auto Backup Disabled"));
    // refresh runs whether or not the write succeeded, so a failed write sets the switch and
    // subtitle back to the stored value.
    refresh();
}

void SettingsScreen::toggleOnlineBackup(bool on)
{
    switchOnlineBackup(m_onlineBackup, on);
    // The refresh afterwards resets the switch when the sign-in check or the save failed.
    refresh();
}

DeleteProgressDialog::DeleteProgressDialog(SettingsController *settings, QWidget *parent)
    : ProgressCardDialog(
          new ImportProgressView(ProgressTexts{BookIcon::Delete, QStringLiteral("Deleting Data"),
                                               QStringLiteral("Your data is being deleted.\nPlease wait..."),
                                               &DeleteProgressDialog::stepText}),
          parent),
      m_settings(settings)
{
    setObjectName(QStringLiteral("DeleteProgressDialog"));
    // Without a controller, the dialog shows idle values and can always be closed.
    if (settings)
        connect(settings, &SettingsController::deleteProgressChanged, this, &DeleteProgressDialog::follow);
    follow();
}

QString DeleteProgressDialog::stepText(double progress)
{
    // Below 1.0 the step line reads "Deleting records..."; at 1.0 or more it reads "Saving...".
    // For example, 0.5 gives "Deleting records...".
    return progress < 1.0 ? QStringLiteral("Deleting records...") : QStringLiteral("Saving...");
}

void DeleteProgressDialog::follow()
{
    if (m_settings)
        view()->setValues(m_settings->isDeleting(), m_settings->deleteProgress());
    else
        view()->setValues(false, 0.0);
}

bool DeleteProgressDialog::mayClose() const
{
    // Closing is refused only while a live controller reports a deletion under way.
    return !m_settings || !m_settings->isDeleting();
}

void DeleteProgressDialog::registerKind(SettingsController &settings)
{
    DialogKinds::add(
        SettingsController::deleteProgressKind,
        [settings = QPointer<SettingsController>(&settings)](QWidget *parent, const QVariantMap &) {
            // The dialog lives on the stack and exec blocks until it closes. The kind returns no
            // value.
            DeleteProgressDialog dialog(settings, parent);
            dialog.exec();
            return QVariant();
        });
}

void SettingsScreen::openDeleteDialog()
{
    // A fresh dialog is built each time, and its confirmation goes straight to the controller's
    // delete.
    auto *dialog = new DeleteDatabaseDialog(this);
    connect(dialog, &DeleteDatabaseDialog::deleteConfirmed, m_settings,
            &SettingsController::confirmDeleteDatabase);
    dialog->present();
}

void SettingsScreen::openProfile()
{
    Ports::navigator().toNamed(QStringLiteral("/profile"));
}

void SettingsScreen::openInvoiceSettings()
{
    Ports::navigator().toNamed(QStringLiteral("/invoice-settings"));
}

void SettingsScreen::openCommunity()
{
    OutboundLinks::openPage(SettingsController::communityUrl);
}

void SettingsScreen::openPrivacyPolicy()
{
    OutboundLinks::openPage(SettingsController::privacyPolicyUrl);
}

void SettingsScreen::contactSupport()
{
    m_settings->contactSupport();
}

void SettingsScreen::openAllApps()
{
    OutboundLinks::openPage(SettingsController::allAppsUrl);
}

void SettingsScreen::openTutorial()
{
    OutboundLinks::openPage(SettingsController::tutorialUrl);
}

void SettingsScreen::openChat()
{
    OutboundLinks::openPage(SettingsController::supportChatUrl);
}

void SettingsScreen::shareApp()
{
    m_settings->shareApp();
}

void SettingsScreen::rateApp()
{
    m_settings->rateApp();
}

void SettingsScreen::checkForUpdate()
{
    // One check at a time: a second press while the first waits for the service would open a
    // second dialog.
    if (m_checking)
        return;
    // The flag is set before the check starts and cleared when the check finishes. The QPointer
    // skips the clear if the page was destroyed while the check waited.
    m_checking = true;
    const QPointer<SettingsScreen> self(this);
    // The coroutine lambda takes its arguments by value, so the pointer and the version string
    // stay alive in the coroutine frame after this function returns. References captured here
    // would dangle.
    [](QPointer<SettingsScreen> screen, QString running) -> QCoro::Task<> {
        co_await UpdateService::checkForUpdate(screen.data(), std::move(running));
        if (screen)
            screen->m_checking = false;
    }(self, m_settings->appVersion());
}

void SettingsScreen::confirmLogout()
{
    m_auth->confirmLogout();
}
