/*
 * Holds which of the three home tabs is shown and runs the exit flow. A back press off the first
 * tab returns to it. On the first tab, and on a window close, requestExit() marks the dialog as
 * showing, reads the auto-backup switch, exports at most once per exportIntervalMs, and then shows
 * the exit dialog through Ports. m_isExitDialogShowing is both the reentry guard and an observable
 * property, so each path that ends the flow clears it through setExitDialogShowing().
 */
#include "shell/home_controller.h"

#include "backup/unified_import_export_controller.h"
#include "core/app_colors.h"
#include "core/guarded_call.h"
#include "core/ports.h"
#include "services/settings_controller.h"

#include <QPointer>

HomeController::HomeController(UnifiedImportExportController &importExport, SettingsController &settings)
    : m_importExport(importExport), m_settings(settings),
      m_tabs{
          {QStringLiteral("Deza Rera"), BookIcon::StoreFilled, BookIcon::Store, AppColors::appBrandColor},
          {QStringLiteral("Zed Odi"), BookIcon::People, BookIcon::PeopleOutline, AppColors::appBrandColor},
          {QStringLiteral("Drevi"), BookIcon::BookFilled, BookIcon::Book, AppColors::appBrandColor},
      }
{
}

void HomeController::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    if (m_currentIndex != index) {
        m_currentIndex = index;
        emit currentIndexChanged(index);
    }
    // Runs even when the index did not change, so any settled tab change clears the exit-dialog
    // flag.
    setExitDialogShowing(false);
}

void HomeController::changeTab()
{
    setCurrentIndex(0);
}

QCoro::Task<bool> HomeController::handleBackPress()
{
    if (m_currentIndex != 0) {
        changeTab();
        co_return false;
    }
    // Named rather than a temporary of the co_await: the compiler destroys such temporaries twice.
    QCoro::Task<> exit = requestExit();
    co_await exit;
    co_return false;
}

QCoro::Task<> HomeController::requestExit()
{
    if (m_isExitDialogShowing)
        co_return;
    // Set before the first await, so a second call made during the export stops at the guard
    // above.
    setExitDialogShowing(true);

    bool autoBackupOn = false;
    try {
        autoBackupOn = m_settings.isAutoBackupOn();
    } catch (const std::exception &) {
        // An unreadable switch counts as off: the user can still leave.
    }
    if (!autoBackupOn) {
        showExitDialog(false, true);
        co_return;
    }
    // With the switch on but an export inside the interval, the dialog reports that nothing was
    // exported.
    if (!shouldExportData()) {
        showExitDialog(false);
        co_return;
    }
    QCoro::Task<> exporting = GuardedCall::run(
        this, nullptr, [this] { return m_importExport.exportCompleteDatabase(false); },
        [this](bool written) {
            // Only a file on disk counts as the export of this half hour.
            if (written)
                saveExportTime();
            showExitDialog(written);
        },
        // The export reports its own failures; here it only means no file was written.
        [this](const std::exception &) { showExitDialog(false); });
    co_await exporting;
}

bool HomeController::shouldExportData()
{
    // A missing key reads as 0. Example: a last export at 1,000,000 ms and a clock at 2,500,000 ms
    // give 1,500,000, which is below 1,800,000, so no export runs.
    const qint64 last = Ports::preferences().getInt(lastExportTimeKey).value_or(0);
    return Ports::clock().nowMs() - last >= exportIntervalMs;
}

void HomeController::saveExportTime()
{
    Ports::preferences().setInt(lastExportTimeKey, Ports::clock().nowMs());
}

void HomeController::setExitDialogShowing(bool showing)
{
    if (m_isExitDialogShowing == showing)
        return;
    m_isExitDialogShowing = showing;
    emit isExitDialogShowingChanged(showing);
}

void HomeController::showExitDialog(bool exported, bool backupDisabled)
{
    QPointer<HomeController> self(this);
    const QVariant answer =
        Ports::dialogs().show(exitDialogKind, {{QStringLiteral("exported"), exported},
                                               {QStringLiteral("backupDisabled"), backupDisabled}});
    // The controller may be deleted while the dialog is open; in that case no member is touched.
    if (!self)
        return;
    setExitDialogShowing(false);
    // An invalid or false answer keeps the user in the app.
    if (answer.toBool()) {
        m_exitChosen = true;
        emit exitRequested();
    }
}
