/*
 * Drives the settings controller over a fresh book with recording ports. It covers the auto-backup
 * switch and its file-backed answer, the timed community invitation, outbound links, and the
 * database deletion with its reloads, progress, input blocking and failure reporting. Time moves
 * only through the fake clock, so delayed dialogs appear exactly when a test advances it. Deletion
 * is a coroutine: tests either wait for it outright or hold the task to inspect state while it
 * runs. The navigator is primed with a stack, so the tests can see that deletion returns to the
 * root page.
 */
#include "app/initial_bindings.h"
#include "book/transaction_controller.h"
#include "book/wallet_controller.h"
#include "db/companions.h"
#include "ledger/person_detail_controller.h"
#include "services/settings_controller.h"
#include "shell/home_controller.h"
#include "shell/home_fixture.h"
#include "support/key_counter.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QKeyEvent>
#include <SQLiteCpp/SQLiteCpp.h>
#include <algorithm>
#include <optional>

namespace {

class SettingsControllerTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        // The wipe's reloads and the upload after an entry are start-up bindings.
        StateHolderBinder::bindReloads();
        settings = registry().put<SettingsController>();
    }
    // Set in SetUp after the reload bindings; null before that.
    SettingsController *settings = nullptr;
};

TEST_F(SettingsControllerTest, FreshInstallationHasTheSwitchOffUntilToggled)
{
    EXPECT_EQ(settings->appVersion(), QCoreApplication::applicationVersion());
    EXPECT_FALSE(settings->autoBackupEnabled());
    EXPECT_FALSE(settings->isAutoBackupOn());
    // No app_settings row exists before the first toggle, so the file holds no flag yet.
    EXPECT_FALSE(db().getAppSettings());

    LogCapture log;
    // Toggling updates the mirrored property, writes the flag to the database and logs the new
    // value.
    settings->toggleAutoBackup(true);
    EXPECT_TRUE(settings->autoBackupEnabled());
    EXPECT_TRUE(db().getAutoOfflineBackup());
    EXPECT_TRUE(log.contains("🔄 Auto Backup Toggled: true"));

    // The answer is read from the file, not from the mirror.
    db().setAutoOfflineBackup(false);
    EXPECT_FALSE(settings->isAutoBackupOn());
    // Reloading pulls the file's value back into the mirror, which is how autoBackupEnabled
    // matches isAutoBackupOn again.
    settings->loadAutoBackupPreference();
    EXPECT_FALSE(settings->autoBackupEnabled());
    EXPECT_TRUE(log.contains("🔄 Auto Backup Preference Loaded: false"));
}

TEST_F(SettingsControllerTest, CommunityInvitationReturnsAfterExactlyThreeDays)
{
    // Two stored last-shown times: one millisecond short of the pause, and exactly the pause. Only
    // the second, where now minus the stored time equals communityPauseMs, shows the dialog, and
    // even then not until communityDelayMs has fully passed.
    for (const qint64 ago :
         {SettingsController::communityPauseMs - 1, SettingsController::communityPauseMs}) {
        dialogs.shown.clear();
        preferences.setInt(SettingsController::communityLastShownKey, clock.nowMs() - ago);
        settings->checkCommunityDialogStatus();
        // One millisecond before the delay ends nothing is shown; the final advance of 1 crosses
        // it.
        clock.advance(SettingsController::communityDelayMs - 1);
        EXPECT_TRUE(dialogs.shown.isEmpty());
        clock.advance(1);
        EXPECT_EQ(dialogs.shown.size(), ago == SettingsController::communityPauseMs ? 1 : 0) << ago;
    }
}

TEST_F(SettingsControllerTest, DoLaterAndJoinedStoreTheirValues)
{
    // The fake dialogs consume queued answers in order, one for each showing of this kind.
    auto &answers = dialogs.dialogAnswers[SettingsController::communityDialogKind];
    answers.enqueue(QStringLiteral("later"));
    settings->checkCommunityDialogStatus();
    // Advancing 800 ms lets the delayed invitation appear, as the size check confirms.
    clock.advance(800);
    ASSERT_EQ(dialogs.shown.size(), 1);
    // Answering later stamps the last-shown time with the current clock, which restarts the pause,
    // and leaves the joined key absent.
    EXPECT_EQ(preferences.getInt(SettingsController::communityLastShownKey), clock.nowMs());
    EXPECT_FALSE(preferences.contains(SettingsController::communityJoinedKey));

    // A full pause later the invitation may show again.
    clock.advance(SettingsController::communityPauseMs);
    answers.enqueue(QStringLiteral("joined"));
    settings->checkCommunityDialogStatus();
    clock.advance(800);
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(preferences.getBool(SettingsController::communityJoinedKey), true);

    // Once joined, no further invitation is shown even ten pauses later.
    clock.advance(10 * SettingsController::communityPauseMs);
    settings->checkCommunityDialogStatus();
    clock.advance(800);
    EXPECT_EQ(dialogs.shown.size(), 2);
}

TEST_F(SettingsControllerTest, OutboundLinksGoThroughTheLauncher)
{
    settings->rateApp();
    settings->shareApp();
    settings->contactSupport();
    // Rating opens the store page URL. Share and support each become a recorded mail request whose
    // third element holds the body: share's body starts with the pitch and includes the link, and
    // support's body is empty.
    EXPECT_EQ(launcher.urls, QList<QUrl>{SettingsController::storePageUrl});
    ASSERT_EQ(launcher.mails.size(), 2);
    EXPECT_TRUE(launcher.mails[0][2].startsWith("This is a great app for daily income-expense tracking"));
    EXPECT_TRUE(launcher.mails[0][2].contains("\n\nApp Link: "));
    EXPECT_EQ(launcher.mails[1],
              (QStringList{SettingsController::supportAddress, "\"Tolven App\" Support", ""}));
}

TEST_F(SettingsControllerTest, DeleteWithSomeBooksMissingLogsAndStillSucceeds)
{
    db().setAutoOfflineBackup(true);
    auto *book = putBook();
    auto *home = putHome();
    // Tab 2 is selected so that the reset to the first tab can be seen afterwards.
    home->setCurrentIndex(2);
    // Builds a stack of root, settings and the confirmation dialog; after the deletion only the
    // root is left.
    navigator.toNamed("/", {});
    navigator.toNamed("/settings", {});
    navigator.toNamed("deleteDialog", {});
    TransactionsCompanion row;
    row.amount = 50.0;
    row.isIncome = true;
    row.date = Timestamp::fromDateTime(clock.now());
    db().addTransaction(row);
    book->loadTransactions();
    ASSERT_EQ(book->transactions().size(), 1);

    LogCapture log;
    // Only the transaction controller is registered among the reloaded ones. The ledger and
    // purchase-sales lookups fail and are logged as warnings, but they stop neither the deletion
    // nor its success notice.
    QCoro::waitFor(settings->confirmDeleteDatabase());

    EXPECT_TRUE(log.contains("✅ Transaction controller reloaded"));
    EXPECT_TRUE(log.contains("⚠️ Ledger controller not found: \"LedgerController\" not found"));
    EXPECT_TRUE(
        log.contains("⚠️ Purchase Sales controller not found: \"PurchaseSalesController\" not found"));
    // No person-detail controller exists here, so its deletion line must not appear.
    EXPECT_FALSE(log.contains("✅ Person Detail controller deleted"));
    EXPECT_TRUE(log.contains("✅ Home controller reset to first tab"));
    EXPECT_EQ(home->currentIndex(), 0);
    EXPECT_EQ(notices.successes(), QStringList{"Database deleted successfully"});
    EXPECT_EQ(navigator.stack(), QStringList{"/"});
    EXPECT_TRUE(book->transactions().isEmpty());
    EXPECT_TRUE(db().getAutoOfflineBackup()) << "the app_settings row survives";
}

// A large book takes seconds to empty: the window turns meanwhile, and the user's input waits, as a
// write it started would join the deletion's transaction.
TEST_F(SettingsControllerTest, TheEventLoopTurnsWhileTheBookIsDeletedAndTheInputWaits)
{
    navigator.toNamed("/", {});
    navigator.toNamed("/settings", {});
    navigator.toNamed("deleteDialog", {});
    // The rows go in as one transaction so the setup stays quick. 1200 rows make the deletion long
    // enough to still be pending after the call returns.
    db().transaction([&] {
        for (int i = 0; i < 1200; ++i)
            db().addTransaction(TransactionsCompanion{
                .amount = 5.0, .isIncome = true, .date = Timestamp::fromDateTime(clock.now())});
    });
    KeyCounter page;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // A key sent before the deletion reaches the page, which shows the counter works.
    QCoreApplication::sendEvent(&page, &key);
    ASSERT_EQ(page.keys, 1);

    QCoro::Task<> deleting = settings->confirmDeleteDatabase();
    EXPECT_FALSE(deleting.isReady()) << "the commit waits for the disk on a worker";
    // Sent while the task is pending, this key never reaches the counter, not even after the task
    // ends.
    QCoreApplication::sendEvent(&page, &key);
    QCoro::waitFor(deleting);

    EXPECT_EQ(page.keys, 1) << "the key pressed during the deletion did not arrive";
    EXPECT_TRUE(db().getAllTransactions().isEmpty());
    EXPECT_EQ(notices.successes(), QStringList{"Database deleted successfully"});
    EXPECT_EQ(navigator.stack(), QStringList{"/"});
    QCoreApplication::sendEvent(&page, &key);
    EXPECT_EQ(page.keys, 2) << "the input is the user's again";
}

// A large book takes seconds to empty: its progress shows from the first turn after the first
// slice, rises to the end and closes with the deletion.
TEST_F(SettingsControllerTest, TheDeletionShowsItsProgressWhileItRuns)
{
    navigator.toNamed("/", {});
    navigator.toNamed("/settings", {});
    navigator.toNamed("deleteDialog", {});
    db().transaction([&] {
        for (int i = 0; i < 3000; ++i)
            db().addTransaction(TransactionsCompanion{
                .amount = 5.0, .isIncome = true, .date = Timestamp::fromDateTime(clock.now())});
    });
    QList<double> heard;
    // Each progress signal records the fraction while deleting, or -1 once deleting is over. The
    // list therefore shows the start, the rise and the end in one sequence.
    QObject::connect(settings, &SettingsController::deleteProgressChanged, settings,
                     [&] { heard << (settings->isDeleting() ? settings->deleteProgress() : -1.0); });
    std::optional<bool> deletingWhenShown;
    // Records whether the deleting flag was already set when the progress dialog was asked for.
    dialogs.onShow = [&](const QString &kind) {
        if (kind == SettingsController::deleteProgressKind)
            deletingWhenShown = settings->isDeleting();
    };

    QCoro::Task<> deleting = settings->confirmDeleteDatabase();
    // Asked for at the next turn of the event loop.
    clock.advance(0);
    QCoro::waitFor(deleting);

    EXPECT_EQ(deletingWhenShown, std::optional<bool>(true));
    // At least three entries: the starting 0, some later value and the closing -1.
    ASSERT_GE(heard.size(), 3) << "started, went on, ended";
    EXPECT_EQ(heard.front(), 0.0);
    EXPECT_EQ(heard.back(), -1.0) << "the deletion is over";
    // With the closing -1 removed, the fractions must never fall and must end at exactly 1.
    heard.removeLast();
    EXPECT_TRUE(std::is_sorted(heard.cbegin(), heard.cend()));
    EXPECT_EQ(heard.back(), 1.0);
    EXPECT_FALSE(settings->isDeleting());
    EXPECT_TRUE(db().getAllTransactions().isEmpty());
    EXPECT_EQ(navigator.stack(), QStringList{"/"});
}

// With no controllers registered, each lookup logs its warning, the home reset is skipped, and the
// deletion still reports success.
TEST_F(SettingsControllerTest, DeleteWithNoBookRegisteredDoesNotCrash)
{
    navigator.toNamed("/", {});
    navigator.toNamed("deleteDialog", {});
    LogCapture log;
    QCoro::waitFor(settings->confirmDeleteDatabase());
    EXPECT_TRUE(log.contains("⚠️ Transaction controller not found: "));
    EXPECT_TRUE(log.contains("⚠️ Ledger controller not found: "));
    EXPECT_TRUE(log.contains("⚠️ Purchase Sales controller not found: "));
    EXPECT_FALSE(log.contains("✅ Home controller"));
    EXPECT_EQ(notices.successes(), QStringList{"Database deleted successfully"});
}

TEST_F(SettingsControllerTest, AFailedDeletionReportsTheError)
{
    navigator.toNamed("/", {});
    navigator.toNamed("deleteDialog", {});
    // A row that refuses to go makes the deletion fail.
    TransactionsCompanion row;
    row.amount = 10.0;
    row.isIncome = false;
    row.date = Timestamp::fromDateTime(clock.now());
    db().addTransaction(row);
    // A temporary trigger aborts every delete on the transactions table. The deletion fails and
    // the one row survives, as the last check confirms.
    db().connection().exec("CREATE TEMP TRIGGER keep BEFORE DELETE ON transactions BEGIN "
                           "SELECT RAISE(ABORT, 'row is locked'); END");
    LogCapture log;
    QCoro::waitFor(settings->confirmDeleteDatabase());
    // Exactly one error notice, with its prefix, and no success notice.
    ASSERT_EQ(notices.errors().size(), 1);
    EXPECT_TRUE(notices.errors()[0].startsWith("Failed to delete database: "));
    EXPECT_TRUE(log.contains("❌ Delete database error: "));
    EXPECT_TRUE(notices.successes().isEmpty());
    EXPECT_EQ(db().getAllTransactions().size(), 1) << "nothing was deleted";
}

} // namespace
