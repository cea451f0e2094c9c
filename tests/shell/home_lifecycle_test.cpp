/*
 * Checks how the lifecycle observer reacts to app states. A resume refreshes the backup status and
 * uploads; a pause only uploads. With the switch off, a resume only refreshes the status and a
 * pause does nothing. Nothing uploads when the device is offline or the status was not read for
 * the current sign-in token. The first-frame check uploads only when the server answered that no
 * backup exists. The observer is built over the fake backup and import/export controllers, and the
 * start-up status read is discounted so each test counts only its own checks.
 */
#include "shell/app_lifecycle_observer.h"
#include "shell/home_fixture.h"

#include <QCoroTask>

namespace {

class HomeLifecycleTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        putBackupFakes();
        observer = std::make_unique<AppLifecycleObserver>(backup, importExport);
        // The start-up status read answered "no backup".
        backup->statusChecks = 0;
    }
    void TearDown() override
    {
        // Dropped before the base teardown, so the observer is gone before its fakes can be.
        observer.reset();
        HomeTest::TearDown();
    }

    std::unique_ptr<AppLifecycleObserver> observer;
};

TEST_F(HomeLifecycleTest, ResumeChecksTheStatusAndUploadsSilently)
{
    observer->didChangeAppLifecycleState(AppLifecycleState::Resumed);
    EXPECT_EQ(backup->statusChecks, 1);
    EXPECT_EQ(backup->onlineQueries, 1);
    EXPECT_EQ(importExport->uploads, QList<bool>{false});
    // The attempt is stamped with the fake clock's current time.
    EXPECT_EQ(backup->lastAutoSyncAttempt(), clock.now());
}

TEST_F(HomeLifecycleTest, PauseOnlyUploads)
{
    observer->didChangeAppLifecycleState(AppLifecycleState::Paused);
    EXPECT_EQ(backup->statusChecks, 0);
    EXPECT_EQ(importExport->uploads, QList<bool>{false});
}

TEST_F(HomeLifecycleTest, SwitchOffOnlyRefreshesTheStatus)
{
    backup->setSwitch(false);
    observer->didChangeAppLifecycleState(AppLifecycleState::Resumed);
    observer->didChangeAppLifecycleState(AppLifecycleState::Paused);
    EXPECT_EQ(backup->statusChecks, 1);
    // Zero online queries shows that the switch is checked before connectivity.
    EXPECT_EQ(backup->onlineQueries, 0);
    EXPECT_TRUE(importExport->uploads.isEmpty());
}

TEST_F(HomeLifecycleTest, OfflineOrUnknownStatusUploadsNothing)
{
    backup->online = false;
    observer->didChangeAppLifecycleState(AppLifecycleState::Paused);
    EXPECT_TRUE(importExport->uploads.isEmpty());

    backup->online = true;
    // A new token means the earlier status read belongs to another sign-in. The status counts as
    // unknown and nothing uploads.
    secureStore.write(OnlineBackupService::tokenKey, QStringLiteral("next-sign-in"));
    observer->didChangeAppLifecycleState(AppLifecycleState::Paused);
    EXPECT_TRUE(importExport->uploads.isEmpty());
}

TEST_F(HomeLifecycleTest, PlatformStatesMapToPauseAndResume)
{
    // Inactive then active is only a focus change. Hidden or suspended count as a pause, and
    // becoming active after them counts as a resume.
    observer->applicationStateChanged(Qt::ApplicationInactive);
    observer->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(importExport->uploads.isEmpty()) << "a focus change is neither pause nor resume";

    observer->applicationStateChanged(Qt::ApplicationHidden);
    observer->applicationStateChanged(Qt::ApplicationSuspended);
    // Hidden then suspended gives one upload, not two: only the first step into the background
    // counts as a pause.
    EXPECT_EQ(importExport->uploads.size(), 1);
    EXPECT_EQ(backup->statusChecks, 0);

    observer->applicationStateChanged(Qt::ApplicationInactive);
    observer->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(backup->statusChecks, 1);
    EXPECT_EQ(importExport->uploads.size(), 2);
}

TEST_F(HomeLifecycleTest, FirstFrameUploadsOnlyAfterTheServerSaidNoBackup)
{
    const struct
    {
        bool statusFails;
        bool serverHasBackup;
        bool switchOn;
        int uploads;
    } cases[] = {
        {false, false, true, 1}, // answered: no backup
        {false, true, true, 0},  // answered: a backup exists
        {true, false, true, 0},  // no answer for this sign-in: unknown is not "no backup"
        {false, false, false, 0},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh token built from the running check count, so a previous case's
        // successful read never covers this one.
        secureStore.write(OnlineBackupService::tokenKey,
                          QStringLiteral("token-%1").arg(backup->statusChecks));
        backup->statusFails = c.statusFails;
        backup->serverHasBackup = c.serverHasBackup;
        backup->setSwitch(c.switchOn);
        importExport->uploads.clear();
        QCoro::waitFor(observer->firstFrameCheck());
        EXPECT_EQ(importExport->uploads.size(), c.uploads)
            << c.statusFails << c.serverHasBackup << c.switchOn;
    }
}

TEST_F(HomeLifecycleTest, APageClosedWhileTheFirstFrameCheckWaitsEndsTheCheck)
{
    // The observer goes with its home page; the status answers after that.
    backup->statusAnswerMs = 1'000;
    QCoro::Task<> checking = observer->firstFrameCheck();
    observer.reset();
    clock.advance(1'000);
    QCoro::waitFor(checking);
    // The status was asked for once, but its answer found no observer left, so nothing uploaded.
    EXPECT_EQ(backup->statusChecks, 1);
    EXPECT_TRUE(importExport->uploads.isEmpty());
}

} // namespace
