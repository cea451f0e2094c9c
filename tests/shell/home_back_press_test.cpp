/*
 * Checks the home controller's back press. On a later tab it returns to the first tab. On the
 * first tab it shows the exit dialog, first making a local export when auto-backup is on and the
 * last export is at least exportIntervalMs old. The dialog's arguments report whether an export
 * happened and whether backup is off. A flag keeps a second dialog from opening while one is up.
 * The fakes record exports and choose their outcome, and the dialogs port answers from queued
 * values.
 */
#include "services/settings_controller.h"
#include "shell/home_controller.h"
#include "shell/home_fixture.h"

#include <QCoroTask>
#include <QSignalSpy>

namespace {

class HomeBackPressTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // Registers the fakes, including the settings controller fetched below, before the home
        // controller is made.
        putBackupFakes();
        home = putHome();
        settings = registry().find<SettingsController>();
    }

    // Runs the back-press coroutine to completion, so each step sees its full effect.
    void pressBack() { QCoro::waitFor(home->handleBackPress()); }
    QVariantMap lastExitDialog() const
    {
        // Arguments of the latest dialog shown, or an empty map when none was shown.
        return dialogs.shown.isEmpty() ? QVariantMap() : dialogs.shown.last().arguments;
    }
    void answerExitDialog(const QVariant &answer)
    {
        dialogs.dialogAnswers[HomeController::exitDialogKind].enqueue(answer);
    }

    SettingsController *settings = nullptr;
    HomeController *home = nullptr;
};

TEST_F(HomeBackPressTest, OnTheSecondAndThirdTabReturnsToTheFirstWithoutDialog)
{
    for (int tab : {1, 2}) {
        home->setCurrentIndex(tab);
        pressBack();
        EXPECT_EQ(home->currentIndex(), 0);
        EXPECT_FALSE(home->isExitDialogShowing());
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(importExport->exports.isEmpty());
}

TEST_F(HomeBackPressTest, SwitchOffShowsTheBackupDisabledDialog)
{
    settings->toggleAutoBackup(false);
    pressBack();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, HomeController::exitDialogKind);
    EXPECT_EQ(lastExitDialog().value("exported"), false);
    EXPECT_EQ(lastExitDialog().value("backupDisabled"), true);
    EXPECT_TRUE(importExport->exports.isEmpty());
    EXPECT_FALSE(home->isExitDialogShowing());
}

TEST_F(HomeBackPressTest, LastExportTwentyNineMinutesAgoExportsNothing)
{
    settings->toggleAutoBackup(true);
    // Twenty-nine minutes is one minute short of the thirty-minute interval, so nothing is
    // exported and the stored time stays as it was.
    preferences.setInt(HomeController::lastExportTimeKey, clock.nowMs() - 29 * 60'000);
    pressBack();
    EXPECT_TRUE(importExport->exports.isEmpty());
    EXPECT_EQ(lastExitDialog().value("exported"), false);
    EXPECT_EQ(lastExitDialog().value("backupDisabled"), false);
    EXPECT_EQ(preferences.getInt(HomeController::lastExportTimeKey), clock.nowMs() - 29 * 60'000);
}

TEST_F(HomeBackPressTest, ThirtyMinutesOrNoStoredTimeExportsAndStoresTheTime)
{
    settings->toggleAutoBackup(true);
    // A last export exactly one interval ago and no stored time at all both count as due.
    const std::optional<qint64> cases[] = {clock.nowMs() - HomeController::exportIntervalMs, std::nullopt};
    for (const auto &stored : cases) {
        if (stored)
            preferences.setInt(HomeController::lastExportTimeKey, *stored);
        else
            preferences.remove(HomeController::lastExportTimeKey);
        importExport->exports.clear();
        // Moving the clock each round makes the new stamp differ from the old one, so the check
        // proves it was rewritten.
        clock.advance(1000);
        pressBack();
        ASSERT_EQ(importExport->exports.size(), 1);
        // A local file, without the export's own success notice and dialog.
        EXPECT_EQ(importExport->exports[0], qMakePair(false, false));
        EXPECT_EQ(preferences.getInt(HomeController::lastExportTimeKey), clock.nowMs());
        EXPECT_EQ(lastExitDialog().value("exported"), true);
    }
}

TEST_F(HomeBackPressTest, FailedExportShowsTheNotExportedDialogAndStoresNoTime)
{
    settings->toggleAutoBackup(true);
    // The export reports that it wrote nothing. The attempt is still recorded, but no time is
    // stored and the dialog says not exported.
    importExport->exportWrites = false;
    pressBack();
    EXPECT_EQ(importExport->exports.size(), 1);
    EXPECT_FALSE(preferences.contains(HomeController::lastExportTimeKey));
    EXPECT_EQ(lastExitDialog().value("exported"), false);
    EXPECT_EQ(lastExitDialog().value("backupDisabled"), false);
}

TEST_F(HomeBackPressTest, TwoQuickPressesShowOneDialog)
{
    settings->toggleAutoBackup(false);
    int nested = 0;
    // The nested press happens while the first dialog is up. The flag is already set, so that
    // press shows nothing.
    dialogs.onShow = [&](const QString &) {
        if (nested++ == 0) {
            EXPECT_TRUE(home->isExitDialogShowing());
            pressBack();
        }
    };
    pressBack();
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(HomeBackPressTest, CancelOrOutsideTapClearsTheFlagAndTheNextPressAsksAgain)
{
    settings->toggleAutoBackup(false);
    QSignalSpy exits(home, &HomeController::exitRequested);
    answerExitDialog(false);      // "Cancel"
    answerExitDialog(QVariant()); // tapped outside
    // Neither answer is true, so each dialog closes without exiting and clears the flag, and the
    // second press shows a second dialog.
    pressBack();
    EXPECT_FALSE(home->isExitDialogShowing());
    pressBack();
    EXPECT_FALSE(home->isExitDialogShowing());
    EXPECT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(exits.count(), 0);

    // Only a true answer emits exitRequested.
    answerExitDialog(true);
    pressBack();
    EXPECT_EQ(exits.count(), 1);
}

TEST_F(HomeBackPressTest, ATabChangeClearsTheFlag)
{
    settings->toggleAutoBackup(false);
    // Changing the tab while the dialog is up clears the flag at once.
    dialogs.onShow = [&](const QString &) {
        home->setCurrentIndex(2);
        EXPECT_FALSE(home->isExitDialogShowing());
    };
    QSignalSpy changes(home, &HomeController::currentIndexChanged);
    pressBack();
    EXPECT_EQ(changes.count(), 1);
    // After the tab change, changeTab brings the index back to 0.
    home->changeTab();
    EXPECT_EQ(home->currentIndex(), 0);
}

} // namespace
