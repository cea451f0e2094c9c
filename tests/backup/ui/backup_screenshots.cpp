// Saves pictures of the backup dialogs in both themes when TOLVEN_BACKUP_SCREENSHOTS names a folder;
// skipped otherwise.

#include "backup/backup_fixture.h"
#include "backup/ui/backup_dialogs.h"
#include "backup/ui/dialog_samples.h"
#include "support/screenshot_fixture.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace {

class BackupScreenshots : public BackupTest
{
};

TEST_F(BackupScreenshots, Dialogs)
{
    const QString folder = qEnvironmentVariable("TOLVEN_BACKUP_SCREENSHOTS");
    // Skipped unless the variable names a folder.
    if (folder.isEmpty())
        GTEST_SKIP() << "set TOLVEN_BACKUP_SCREENSHOTS to a folder";
    // Each dialog is shot in both themes; the light theme is applied again once the loop ends.
    for (const bool dark : {false, true}) {
        AppTheme::apply(*qApp, dark);
        const QString theme = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // A fresh host for each dialog, shown before the dialog opens over it.
        const auto shoot = [&](const QString &name, const std::function<QDialog *(QWidget *)> &make) {
            QWidget host;
            host.setObjectName(QStringLiteral("OverlayHost"));
            host.resize(480, 820);
            host.setAutoFillBackground(true);
            host.show();
            QDialog *dialog = make(&host);
            // Fires inside exec's own event loop: it saves the host's picture, then done(0) ends
            // exec so the dialog can be deleted.
            QTimer::singleShot(300, dialog, [&] {
                EXPECT_TRUE(dialog->isVisible()) << name.toStdString();
                savePicture(host, QDir(folder).filePath(name + theme + QStringLiteral(".png")));
                dialog->done(0);
            });
            dialog->exec();
            delete dialog;
        };
        shoot(QStringLiteral("backup-export-summary"), [](QWidget *h) {
            return new ExportSummaryDialog(
                QStringLiteral("drevi_complete_backup_20250305_140709.json"),
                QStringLiteral("/home/user/Documents/drevi_complete_backup_20250305_140709.json"), kCounts,
                h);
        });
        shoot(QStringLiteral("backup-import-confirm"),
              [](QWidget *h) { return new ImportConfirmDialog(kCounts, h); });
        shoot(QStringLiteral("backup-import-summary"),
              [](QWidget *h) { return new ImportSummaryDialog(stats(), h); });
        shoot(QStringLiteral("backup-account-mismatch"),
              [](QWidget *h) { return new AccountMismatchDialog(false, h); });
        shoot(QStringLiteral("backup-import-progress"), [](QWidget *h) {
            // No controller is given; fixed values of 0.55 give the view something to draw.
            auto *dialog = new ImportProgressDialog(nullptr, h);
            dialog->view()->setValues(true, 0.55);
            return dialog;
        });
    }
    AppTheme::apply(*qApp, false);
}

} // namespace
