/*
 * Drives UpdateDialog shown over a host widget, with a local server serving the installer. The
 * tests cover an optional offer that can be closed and shows its notes, a forced one that cannot
 * be dismissed, a download that completes and leaves only Install Now, and a failed one that
 * offers Update Now again. They also check that the keyboard stays in the dialog while Update Now
 * is disabled, and that a dialog closed mid-download leaves no partial installer. TearDown removes
 * the folder of any downloaded installer before the dialog goes.
 */
#include "shell/home_fixture.h"
#include "shell/ui/update_dialog.h"
#include "shell/update_installation.h"
#include "support/local_account_service.h"
#include "support/trickle_server.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class UpdateDialogTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        host.resize(600, 700);
        host.setObjectName(QStringLiteral("OverlayHost"));
        host.show();
    }
    void TearDown() override
    {
        // installerPath is set once a download has a file; its whole folder is removed so that no
        // installer stays behind in the temp directory.
        if (dialog && dialog->installation()->installerPath())
            QDir(QFileInfo(*dialog->installation()->installerPath()).absolutePath()).removeRecursively();
        dialog.reset();
        HomeTest::TearDown();
    }
    // Opens the dialog without a nested event loop, so that the test can act on it.
    void open(const UpdateOffer &offer)
    {
        // The offer's fields as used below are the version, the download URL, whether the update
        // is forced, and the release notes; 1.2.0 is the running version.
        dialog = std::make_unique<UpdateDialog>(offer, QStringLiteral("1.2.0"), &host);
        dialog->setGeometry(host.rect());
        dialog->show();
        processEvents();
    }
    // Built from this test's own server, which serves /files/setup.exe.
    QString downloadUrl() const { return server.baseUrl().toString() + QStringLiteral("/files/setup.exe"); }

    QWidget host;
    LocalAccountService server;
    std::unique_ptr<UpdateDialog> dialog;
};

TEST_F(UpdateDialogTest, AnOfferThatMayWaitCanBeClosedAndShowsItsNotes)
{
    open({"1.3.0", downloadUrl(), false, QStringLiteral("নতুন রিপোর্ট")});
    EXPECT_TRUE(dialog->closeButton()->isVisible());
    EXPECT_TRUE(dialog->laterButton()->isVisible());
    EXPECT_TRUE(dialog->downloadButton()->isVisible());
    EXPECT_EQ(dialog->downloadButton()->text(), "Update Now");
    EXPECT_FALSE(dialog->installButton()->isVisible());
    EXPECT_FALSE(dialog->progressBar()->isVisible());
    ASSERT_NE(dialog->notesBox(), nullptr);
    // Notes are compared as given, non-Latin text included, so nothing may be lost on the way to
    // the label.
    EXPECT_TRUE(dialog->notesBox()->findChild<QLabel *>()->text() == QStringLiteral("নতুন রিপোর্ট"));

    // A tap outside closes it.
    QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(UpdateDialogTest, AForcedUpdateCannotBeDismissed)
{
    open({"1.3.0", downloadUrl(), true, {}});
    EXPECT_FALSE(dialog->closeButton()->isVisible());
    EXPECT_FALSE(dialog->laterButton()->isVisible());
    EXPECT_EQ(dialog->notesBox(), nullptr) << "no \"What's new\" without notes";

    // A tap outside, Escape and a direct reject() all leave a forced dialog open.
    QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(UpdateDialogTest, TheDownloadShowsItsProgressThenOffersOnlyInstallNow)
{
    server.answer("GET", "/files/setup.exe", {200, QByteArray(2 * 1024 * 1024, 'x'), {}});
    open({"1.3.0", downloadUrl(), false, {}});
    dialog->downloadButton()->click();
    // Right after the click, before any byte arrives, the dialog is already in its downloading
    // state.
    EXPECT_TRUE(dialog->progressBar()->isVisible());
    EXPECT_FALSE(dialog->downloadButton()->isEnabled());
    EXPECT_EQ(dialog->downloadButton()->text().trimmed(), "Downloading...");
    EXPECT_FALSE(dialog->laterButton()->isVisible()) << "no closing while the download runs";
    EXPECT_FALSE(dialog->closeButton()->isVisible());

    ASSERT_TRUE(waitUntil([&] { return dialog->installation()->downloadComplete(); }));
    // One more round of events lets the dialog react to the completed download before its widgets
    // are checked.
    processEvents();
    EXPECT_TRUE(dialog->installButton()->isVisible());
    EXPECT_FALSE(dialog->downloadButton()->isVisible());
    EXPECT_FALSE(dialog->laterButton()->isVisible());
    EXPECT_EQ(dialog->progressBar()->value(), dialog->progressBar()->maximum());
    EXPECT_EQ(dialog->percentLabel()->text(), "100%");
    EXPECT_EQ(dialog->statusLabel()->text(), "Download complete! Press \"Install Now\" to update.");

    dialog->installButton()->click();
    // The file is 2 MiB of 'x', so installing it fails; the status says so and Install Now stays
    // for another try.
    EXPECT_TRUE(dialog->statusLabel()->text().startsWith("Installation failed: "));
    EXPECT_TRUE(dialog->installButton()->isVisible()) << "it may be pressed again";
    // The failed install leaves no timer pending on the fake clock.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(UpdateDialogTest, AFailedDownloadShowsItsErrorAndOffersUpdateNowAgain)
{
    // A 404 with an HTML body must count as a failed download, not be taken as the installer.
    server.answer("GET", "/files/setup.exe", {404, "<html>Not Found</html>", {}});
    open({"1.3.0", downloadUrl(), false, {}});
    dialog->downloadButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog->installation()->isDownloading(); }));
    processEvents();
    EXPECT_TRUE(dialog->errorLabel()->isVisible());
    EXPECT_EQ(dialog->errorLabel()->text(), "Download failed. Please try again.");
    EXPECT_FALSE(dialog->progressBar()->isVisible());
    EXPECT_TRUE(dialog->downloadButton()->isEnabled());
    EXPECT_EQ(dialog->downloadButton()->text(), "Update Now");
    EXPECT_TRUE(dialog->laterButton()->isVisible());
}

// Update Now pressed by keys: while the download runs the pressed button is disabled and Later goes,
// and a disabled button hands the keyboard on along the window's Tab chain, out of the dialog to the
// page behind it, where Enter and Tab then act. The keyboard stays in the dialog and comes back to
// Update Now when the download fails.
TEST_F(UpdateDialogTest, TheKeyboardStaysInTheDialogThroughAFailedDownload)
{
    // A button on the host behind the dialog, the place where the keyboard must not end up.
    auto *behind = new QPushButton(QStringLiteral("Behind"), &host);
    behind->show();
    server.answer("GET", "/files/setup.exe", {404, "<html>Not Found</html>", {}});
    open({"1.3.0", downloadUrl(), false, {}});
    // The host window must be active for QApplication::focusWidget to report the focus.
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // Describes the focused widget as class#name followed by its text, or nothing, for failure
    // messages.
    const auto keyboard = [] {
        const QWidget *focus = QApplication::focusWidget();
        return focus ? QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char('#') +
                           focus->objectName() + QLatin1Char(' ') + focus->property("text").toString()
                     : QStringLiteral("nothing");
    };
    const auto inDialog = [&] {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == dialog.get() || dialog->isAncestorOf(focus));
    };
    // Gives Update Now the focus as if reached by Tab, then presses it, which disables it while
    // the download runs.
    dialog->downloadButton()->setFocus(Qt::TabFocusReason);
    dialog->downloadButton()->click();
    EXPECT_TRUE(inDialog()) << "the keyboard went to " << keyboard().toStdString();

    ASSERT_TRUE(waitUntil([&] { return !dialog->installation()->isDownloading(); }));
    processEvents();
    // After the failure Update Now is enabled again and must hold the focus.
    EXPECT_EQ(QApplication::focusWidget(), dialog->downloadButton()) << keyboard().toStdString();
}

TEST_F(UpdateDialogTest, ClosingTheDialogDuringADownloadAbandonsIt)
{
    // 200 KB at 1 KB every 20 ms: the dialog closes long before the installer has arrived.
    TrickleServer slow(20, 200, 1024);
    open({"1.3.0", slow.baseUrl().toString() + "/setup.exe", false, {}});
    // Looks for the partial installer by name in each update folder of the temp directory.
    const auto partInstallerKept = [] {
        for (const QString &folder :
             QDir::temp().entryList({"tolven-update-*"}, QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo::exists(QDir::temp().filePath(folder + "/Tolven-Setup-v1.3.0.exe")))
                return true;
        return false;
    };
    dialog->downloadButton()->click();
    ASSERT_TRUE(waitUntil(partInstallerKept)) << "the download has begun";
    // Destroying the dialog mid-download must remove the partial installer within 10 seconds.
    dialog.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !partInstallerKept(); }, 10000))
        << "a part of an installer is not kept";
}

} // namespace
