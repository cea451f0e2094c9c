/*
 * Backs the settings screen: loads the version text and the auto backup switch at init, stores the
 * switch, times the community invitation through preferences and the clock, opens outbound pages
 * and mail, and wipes the database. The wipe runs through GuardedCall::run with setDeleting passed
 * in, feeds its progress into deleteProgress, and shares m_progressDialog with setDeleting so that
 * a deferred progress dialog is shown only while the wipe still runs and is closed only when open.
 */
#include "services/settings_controller.h"

#include "core/app_snack_bar.h"
#include "core/guarded_call.h"
#include "core/input_hold.h"
#include "core/outbound_links.h"
#include "core/ports.h"
#include "db/app_database.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <optional>

SettingsController::SettingsController() : m_database(AppDatabase::instance()) {}

void SettingsController::onInit()
{
    loadAppVersion();
    try {
        loadAutoBackupPreference();
    } catch (const std::exception &e) {
        // The switch stays off; the settings screen shows it so.
        qWarning().noquote() << "⚠️ Loading the auto backup preference failed:" << e.what();
    }
}

void SettingsController::loadAppVersion()
{
    m_appVersion = QCoreApplication::applicationVersion();
    emit changed();
}

void SettingsController::loadAutoBackupPreference()
{
    // A database exception here skips the notification and log below and is caught in onInit; the
    // switch keeps its false default.
    m_autoBackupEnabled = m_database.getAutoOfflineBackup();
    emit changed();
    qInfo().noquote() << "🔄 Auto Backup Preference Loaded:" << m_autoBackupEnabled;
}

bool SettingsController::toggleAutoBackup(bool enabled)
{
    try {
        m_database.setAutoOfflineBackup(enabled);
    } catch (const std::exception &e) {
        AppSnackBar::failure(QStringLiteral("Failed to save setting: "), e);
        // The notification lets the view repaint the switch from m_autoBackupEnabled, which still
        // holds the previous value.
        emit changed();
        return false;
    }
    m_autoBackupEnabled = enabled;
    emit changed();
    qInfo().noquote() << "🔄 Auto Backup Toggled:" << enabled;
    return true;
}

bool SettingsController::isAutoBackupOn()
{
    // Reads the database each time rather than the cached m_autoBackupEnabled.
    return m_database.getAutoOfflineBackup();
}

void SettingsController::checkCommunityDialogStatus()
{
    auto &preferences = Ports::preferences();
    const bool joined = preferences.getBool(communityJoinedKey).value_or(false);
    const qint64 lastShown = preferences.getInt(communityLastShownKey).value_or(0);
    // A missing timestamp counts as 0, so a never-shown invitation is past the pause; after
    // "later" stores the current time, checks within communityPauseMs return here, and once joined
    // is stored every check does.
    if (joined || Ports::clock().nowMs() - lastShown < communityPauseMs)
        return;
    Ports::clock().singleShot(communityDelayMs, this, [this] { showCommunityDialog(); });
}

void SettingsController::showCommunityDialog()
{
    const QString answer = Ports::dialogs()
                               .show(communityDialogKind, {{QStringLiteral("communityUrl"), communityUrl}})
                               .toString();
    // Any other answer stores nothing, so the invitation is offered again at the next check.
    if (answer == QLatin1String("later"))
        handleLaterAction();
    else if (answer == QLatin1String("joined"))
        handleJoinedAction();
}

void SettingsController::handleJoinedAction()
{
    Ports::preferences().setBool(communityJoinedKey, true);
}

void SettingsController::handleLaterAction()
{
    Ports::preferences().setInt(communityLastShownKey, Ports::clock().nowMs());
}

void SettingsController::rateApp()
{
    // No in-app review service on the desktop: the store page it is.
    OutboundLinks::openPage(storePageUrl);
}

QString SettingsController::shareText()
{
    return QStringLiteral(
               "This is a great app for daily income-expense tracking, transactions, and business "
               "accounting. It works completely offline too. You can use it as well!\n\nApp Link: ") +
           storePageUrl.toString();
}

void SettingsController::shareApp()
{
    // The desktop has no share sheet; the mail client is the nearest way to pass the text on.
    OutboundLinks::writeMail(QString(), QStringLiteral("Tolven"), shareText());
}

void SettingsController::contactSupport()
{
    OutboundLinks::writeMail(supportAddress, QStringLiteral("\"Tolven App\" Support"));
}

QCoro::Task<> SettingsController::confirmDeleteDatabase()
{
    QCoro::Task<> wiping = GuardedCall::run(
        this, &SettingsController::setDeleting,
        [this] {
            Ports::navigator().back();
            // Shown at the next turn, after the first slice: a large book takes seconds to empty.
            m_progressDialog = ProgressDialog::Requested;
            // The deferred callback and the progress callback hold only this guarded pointer, as
            // the controller may be destroyed before they run.
            QPointer<SettingsController> self(this);
            Ports::clock().singleShot(0, this, [self] {
                // If the wipe already ended, setDeleting(false) has reset the state to None and
                // the dialog is skipped; otherwise it is marked Open before show().
                if (!self || self->m_progressDialog != ProgressDialog::Requested)
                    return;
                self->m_progressDialog = ProgressDialog::Open;
                Ports::dialogs().show(deleteProgressKind, {});
                // The controller is checked again after show() returns, because it may have been
                // destroyed while the dialog was open.
                if (self)
                    self->m_progressDialog = ProgressDialog::None;
            });
            // The wipe announces its reset; the books reload in their fixed order there (book_reloader).
            // Its transaction stays open across turns of the event loop: the user's input is held
            // until it is over, as a write begun meanwhile would join it.
            return withInputHeld([this, self] {
                return m_database.deleteFullDatabaseInSlices([self](double progress) {
                    if (self)
                        self->setDeleteProgress(progress);
                });
            });
        },
        [this] {
            // setDeleting(false) closes the progress dialog with a step back if it is still open,
            // before the success notice and the further step back.
            setDeleting(false);
            AppSnackBar::success(QStringLiteral("Database deleted successfully"));
            Ports::navigator().back();
        },
        [this](const std::exception &e) {
            setDeleting(false);
            const QString error = QString::fromUtf8(e.what());
            Ports::navigator().back();
            AppSnackBar::error(QStringLiteral("Failed to delete database: ") + error);
            qWarning().noquote() << "❌ Delete database error: " + error;
        });
    co_await wiping;
}

void SettingsController::setDeleting(bool deleting)
{
    // Returning on an unchanged value keeps a repeated false from stepping back a second time.
    if (deleting == m_deleting)
        return;
    m_deleting = deleting;
    // Progress returns to 0 on both start and end, so each wipe begins from 0.
    m_deleteProgress = 0.0;
    if (!deleting) {
        const bool open = m_progressDialog == ProgressDialog::Open;
        m_progressDialog = ProgressDialog::None;
        if (open)
            Ports::navigator().back();
    }
    emit deleteProgressChanged();
}

void SettingsController::setDeleteProgress(double progress)
{
    // Progress reported after the wipe has ended is dropped, and an equal value sends no
    // notification.
    if (!m_deleting || progress == m_deleteProgress)
        return;
    m_deleteProgress = progress;
    emit deleteProgressChanged();
}
