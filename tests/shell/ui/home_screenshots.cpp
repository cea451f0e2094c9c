// Saves pictures of the home screen's backup dialogs over the home page in both themes when
// TOLVEN_HOME_SCREENSHOTS names a folder; skipped otherwise.

#include "app/app_controllers.h"
#include "app/widget_dialogs.h"
#include "services/settings_controller.h"
#include "shell/home_fixture.h"
#include "shell/ui/backup_status_dialogs.h"
#include "shell/ui/backup_status_indicator.h"
#include "shell/ui/home_screen.h"
#include "support/local_account_service.h"
#include "support/screenshot_fixture.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QTimer>

namespace {

// Layers the screenshot helpers over HomeTest; m_folder and savePicture belong to
// ScreenshotFixture.
class HomeScreenshots : public ScreenshotFixture<HomeTest>
{
protected:
    void SetUp() override
    {
        // Takes the folder from the environment and skips the test when it is unset. The home
        // set-up is skipped as well, so a skipped run builds nothing.
        takeFolderFrom("TOLVEN_HOME_SCREENSHOTS", "set TOLVEN_HOME_SCREENSHOTS to a folder");
        if (IsSkipped())
            return;
        HomeTest::SetUp();
        putImportExport();
    }

    // Opens `open` over a home page and saves the window while the dialog shows.
    void shoot(bool dark, const QString &name, const std::function<void(QWidget *host)> &open)
    {
        // The theme is applied to the whole application before the page is built, so the dialog
        // and the page beneath it share one look.
        AppTheme::apply(*qApp, dark);
        QWidget host;
        host.setObjectName(QStringLiteral("OverlayHost"));
        host.resize(1000, 700);
        auto *screen = new HomeScreen(AppControllers::homeParts(), &host);
        screen->resize(host.size());
        host.show();
        QApplication::processEvents();
        // Armed before open runs, because open blocks in the dialog's exec. After 150 ms the timer
        // fires inside that loop, saves the host with the dialog over it, and rejects the dialog
        // so exec returns.
        QTimer::singleShot(150, [&] {
            auto *dialog = host.findChild<QDialog *>();
            EXPECT_TRUE(dialog && dialog->isVisible()) << name.toStdString() << " shows no dialog";
            savePicture(host, QDir(m_folder).filePath(name + QStringLiteral(".png")));
            // When no dialog showed, the failure is recorded and the picture is still saved.
            if (dialog)
                dialog->reject();
        });
        open(&host);
    }
};

TEST_F(HomeScreenshots, Dialogs)
{
    LocalAccountService server;
    server.answer("GET", "/backup/status", 200,
                  {{"has_backup", true},
                   {"last_updated", clock.now().addSecs(-90 * 60).toUTC().toString(Qt::ISODate)},
                   {"file_size", 1'572'864}});
    // withBackup has fetched the server's status; withoutBackup never asks, so it shows the
    // no-backup layout.
    OnlineBackupService withBackup;
    QCoro::waitFor(withBackup.checkBackupStatus());
    OnlineBackupService withoutBackup;

    // Each pass saves both layouts, first with the -light suffix, then with -dark.
    for (const bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        shoot(dark, QStringLiteral("home-online-backup-dialog") + theme, [&](QWidget *host) {
            BackupStatusDialog dialog(withBackup, host);
            dialog.exec();
        });
        shoot(dark, QStringLiteral("home-no-backup-dialog") + theme, [&](QWidget *host) {
            BackupStatusDialog dialog(withoutBackup, host);
            dialog.exec();
        });
    }

    // The service has ended the sign-in: the dialog offers to sign in again instead.
    secureStore.write(OnlineBackupService::tokenKey, QStringLiteral("ended-sign-in"));
    // A 401 for the same request, with a token stored, moves the service into the ended sign-in
    // state that the last pair of pictures shows.
    server.answer("GET", "/backup/status", 401, {{"detail", "Invalid or expired token"}});
    QCoro::waitFor(withBackup.checkBackupStatus());
    ASSERT_TRUE(withBackup.isSignInEnded());
    for (const bool dark : {false, true})
        shoot(dark, QStringLiteral("home-sign-in-ended-dialog") + (dark ? "-dark" : "-light"),
              [&](QWidget *host) {
                  BackupStatusDialog dialog(withBackup, host);
                  dialog.exec();
              });
}

} // namespace
