/*
 * Drives the settings page as a user reaches it: the real main window, page navigator and routes
 * are built, the home page is opened, and its settings button leads to the page. The fakes from
 * HomeTest (notices, dialogs, launcher, secure store, backup service, import/export controller,
 * clock) record what the page does. Each test taps tiles by title, then checks those records, the
 * database and the navigator's stack of routes. Some tests make every settings write fail with
 * temporary triggers, to check what the page reports and shows on failure.
 */
#include "account/auth_controller.h"
#include "app/app_routes.h"
#include "app/initial_bindings.h"
#include "app/page_navigator.h"
#include "db/companions.h"
#include "services/settings_controller.h"
#include "shell/home_fixture.h"
#include "shell/ui/main_window.h"
#include "shell/ui/settings_screen.h"
#include "shell/update_service.h"
#include "support/local_account_service.h"
#include "support/wait_until.h"
#include "widgets/toggle_switch.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <SQLiteCpp/SQLiteCpp.h>

namespace {

// The settings page as the user reaches it: the real window, navigator and routes, opened from the
// home page's settings button; the backup service and the import/export controller are fakes.
class SettingsScreenTest : public HomeTest
{
protected:
    // A fatal assertion here stops SetUp, and gtest then skips the test body, so every test can
    // rely on screen being a SettingsScreen.
    void SetUp() override
    {
        HomeTest::SetUp();
        // Read by the App Version tile, whose subtitle ShowsEveryEntryInOrder expects to be 1.2.0;
        // TearDown sets it back to empty so later tests see no version.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.0"));
        putBackupFakes();
        StateHolderBinder::dependencies();
        window = std::make_unique<MainWindow>();
        window->resize(480, 900);
        // The navigator works on the window's page stack; the routes map names such as / and
        // /settings to pages, with notFoundPage for any name without a route.
        pages = std::make_unique<PageNavigator>(window->pageStack());
        pages->setRoutes(AppRoutes::pages(), &AppRoutes::notFoundPage);
        // Installed in Ports so that code which navigates through Ports acts on this navigator and
        // its stack.
        Ports::setNavigator(pages.get());
        window->show();
        // Starts from a stack holding only the home page, so the settings button pushes /settings
        // on top of it and the stack reads / then /settings.
        pages->offAllNamed(QStringLiteral("/"));
        settle();
        auto *settingsButton = window->findChild<QToolButton *>(QStringLiteral("SettingsButton"));
        ASSERT_NE(settingsButton, nullptr);
        settingsButton->click();
        settle();
        // qobject_cast gives null when the current page is not a SettingsScreen, so the assertion
        // catches a button that led to another page.
        screen = qobject_cast<SettingsScreen *>(pages->currentPage());
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override
    {
        // Replaces every page with the not-found route before the navigator and window are
        // destroyed, so no home or settings page is left on the stack when they go.
        pages->offAllNamed(QStringLiteral("/page-not-found"));
        settle();
        // The navigator goes first because it works on the window's page stack, which the window
        // owns.
        pages.reset();
        window.reset();
        QCoreApplication::setApplicationVersion(QString());
        HomeTest::TearDown();
    }

    // Runs three rounds of pending events, so that events posted while earlier ones were handled
    // are handled too before the test checks anything.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            processEvents();
    }
    void tap(const QString &title)
    {
        SettingsTile *tile = screen->entry(title);
        // The assertion names the title when no tile has it, which makes a misspelled or renamed
        // tile easy to find.
        ASSERT_NE(tile, nullptr) << title.toStdString();
        // Clicks 30 pixels in from the tile's left edge at half its height, inside the tile as a
        // user's tap would be.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, tile->height() / 2));
        settle();
    }
    DeleteDatabaseDialog *deleteDialog() const
    {
        // A closed dialog may still be a child of the window, so only a visible one counts as
        // open; this lets tests tell an open dialog from a closed one.
        auto *dialog = window->findChild<DeleteDatabaseDialog *>();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    void addEntry()
    {
        // One expense of 10.0 dated at the fake clock's current time, so the delete test has a row
        // whose removal it can see.
        TransactionsCompanion row;
        row.amount = 10.0;
        row.isIncome = false;
        row.date = Timestamp::fromDateTime(clock.now());
        db().addTransaction(row);
    }
    // Makes every write of the app_settings row fail.
    void lockSettingsRow()
    {
        // One BEFORE trigger per event, named keep_INSERT and keep_UPDATE; RAISE(ABORT) stops the
        // statement before it changes the row, and TEMP keeps the triggers on this connection
        // only.
        for (const char *event : {"INSERT", "UPDATE"})
            db().connection().exec(
                QStringLiteral("CREATE TEMP TRIGGER keep_%1 BEFORE %1 ON app_settings BEGIN "
                               "SELECT RAISE(ABORT, 'settings are locked'); END")
                    .arg(QLatin1String(event))
                    .toStdString());
    }

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<PageNavigator> pages;
    // Points into the page stack, which owns the page; it stays valid only while /settings is on
    // the stack.
    SettingsScreen *screen = nullptr;
};

TEST_F(SettingsScreenTest, ShowsEveryEntryInOrder)
{
    QStringList titles;
    for (SettingsTile *tile : screen->entries())
        titles << tile->title();
    // Titles are compared as one list in the page's order, so a missing, extra or moved tile fails
    // the check.
    EXPECT_EQ(titles,
              (QStringList{"Auto Backup on Exit", "Auto Online Backup", "Delete Full Database", "Profile",
                           "Invoice settings", "Join the community", "Privacy Policy", "Support Email",
                           "Brevolt All Apps", "Watch the tutorial", "Whatsapp", "Share the app",
                           "Rate the app", "Check for updates", "App Version", "logout"}));
    EXPECT_EQ(screen->entry("Auto Backup on Exit")->subtitle(), "Disabled") << "a fresh installation";
    EXPECT_EQ(screen->entry("Delete Full Database")->subtitle(), "Permanently delete all data");
    EXPECT_EQ(screen->entry("App Version")->subtitle(), "1.2.0");
    // Each tile's first QLabel child is taken as its icon, and its pixmap must not be null, so an
    // icon that failed to load fails the test with that tile's title.
    for (SettingsTile *tile : screen->entries()) {
        auto *icon = tile->findChild<QLabel *>();
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->pixmap().isNull()) << tile->title().toStdString();
    }
    EXPECT_EQ(pages->stack(), (QStringList{"/", "/settings"}));

    // The back button pops /settings, leaving the home page alone on the stack.
    screen->backButton()->click();
    settle();
    EXPECT_EQ(pages->stack(), QStringList{"/"});
}

TEST_F(SettingsScreenTest, TheExitBackupSwitchReportsAfterTheWriteAndItsFailure)
{
    // The tile is kept so its switch and subtitle can be checked after each tap.
    SettingsTile *tile = screen->entry("Auto Backup on Exit");
    tap("Auto Backup on Exit");
    EXPECT_EQ(notices.successes(), QStringList{"Auto Backup Enabled"});
    EXPECT_TRUE(db().getAutoOfflineBackup());
    EXPECT_TRUE(tile->toggle()->isChecked());
    EXPECT_EQ(tile->subtitle(), "Enabled (Every 30 min)");

    // A click on the switch itself acts like a tap on the tile and turns the setting off again.
    tile->toggle()->click();
    settle();
    EXPECT_EQ(notices.lastSuccess(), "Auto Backup Disabled");
    EXPECT_FALSE(db().getAutoOfflineBackup());
    EXPECT_EQ(tile->subtitle(), "Disabled");

    // Emptied so the checks below see only what the failed write reports.
    notices.notices.clear();
    lockSettingsRow();
    tap("Auto Backup on Exit");
    EXPECT_TRUE(notices.successes().isEmpty()) << "nothing was stored";
    ASSERT_EQ(notices.errors().size(), 1);
    // Only the fixed start of the message is checked; the rest carries the database's error text.
    EXPECT_TRUE(notices.errors()[0].startsWith("Failed to save setting: "))
        << notices.errors()[0].toStdString();
    // The switch was off before the failed tap, and it must go on showing the stored value rather
    // than the tapped one.
    EXPECT_FALSE(tile->toggle()->isChecked());
    EXPECT_EQ(tile->subtitle(), "Disabled");
}

TEST_F(SettingsScreenTest, TheOnlineSwitchNeedsASignInStoresAndUploads)
{
    SettingsTile *tile = screen->entry("Auto Online Backup");
    // With the records emptied, the upload list later shows only what the switch caused.
    importExport->uploads.clear(); // the home page's first-frame upload
    // In this fixture the online switch starts on, with no backup recorded yet.
    EXPECT_TRUE(tile->toggle()->isChecked());
    EXPECT_EQ(tile->subtitle(), "Enabled • No backup yet");

    // Without a token the tap is refused with a request to log in, before anything is stored, and
    // the switch stays on.
    secureStore.remove(OnlineBackupService::tokenKey);
    tap("Auto Online Backup");
    EXPECT_EQ(notices.errors(), QStringList{"Please login to use online backup"});
    EXPECT_TRUE(backup->autoOnlineBackup());
    EXPECT_TRUE(tile->toggle()->isChecked()) << "the switch keeps its value";

    notices.notices.clear();
    // With a token stored, the tap writes the setting and reports it; turning the backup off
    // uploads nothing.
    secureStore.write(OnlineBackupService::tokenKey, QStringLiteral("token-123"));
    tap("Auto Online Backup");
    EXPECT_EQ(notices.successes(), QStringList{"Auto Online Backup Disabled"});
    EXPECT_FALSE(db().getAutoOnlineBackup());
    EXPECT_EQ(tile->subtitle(), "Disabled");
    EXPECT_TRUE(importExport->uploads.isEmpty());

    // Turning it on again starts exactly one upload; the recorded false is the argument of that
    // upload, which the message calls silent.
    tap("Auto Online Backup");
    EXPECT_EQ(notices.lastSuccess(), "Auto Online Backup Enabled");
    EXPECT_TRUE(db().getAutoOnlineBackup());
    EXPECT_EQ(importExport->uploads, QList<bool>{false}) << "a silent upload";

    // Once the status check finds a backup on the server, the subtitle shows when the last one was
    // taken.
    backup->serverHasBackup = true;
    QCoro::waitFor(backup->checkBackupStatus());
    EXPECT_TRUE(tile->subtitle().startsWith("Enabled • Last: ")) << tile->subtitle().toStdString();

    notices.notices.clear();
    // With the settings row locked, the error is a fixed text without the database's message,
    // unlike the exit switch, and the switch keeps its earlier value.
    lockSettingsRow();
    tap("Auto Online Backup");
    EXPECT_EQ(notices.errors(), QStringList{"Failed to save setting"});
    EXPECT_TRUE(notices.successes().isEmpty());
    EXPECT_TRUE(tile->toggle()->isChecked());
}

// The switch's silent upload is an automatic one: it must not replace an online backup that this
// book has not taken in, nor one whose existence for this sign-in is not known yet.
TEST_F(SettingsScreenTest, TheOnlineSwitchUploadsNothingOverABackupTheBookHasNotTaken)
{
    // Each case is a state in which turning the switch on must upload nothing.
    struct Case
    {
        const char *name;
        bool statusUnknown;
        bool held;
    };
    const Case cases[] = {
        {"status of this sign-in not read", true, false},
        {"backup not merged into the book", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from a known status: a backup exists on the server and reading the
        // status succeeds.
        backup->serverHasBackup = true;
        backup->statusFails = false;
        QCoro::waitFor(backup->checkBackupStatus());
        if (c.statusUnknown) {
            // Another sign-in whose status read failed.
            backup->statusFails = true;
            secureStore.write(OnlineBackupService::tokenKey, QStringLiteral("token-of-another-sign-in"));
            QCoro::waitFor(backup->checkBackupStatus());
        }
        // A held state stands for a server backup that the book has not merged yet.
        backup->holdAutomaticUploads(c.held);
        // The switch starts on, so this first tap turns it off; the records are emptied after it
        // so that only the turn-on below is checked.
        tap("Auto Online Backup"); // off
        importExport->uploads.clear();
        notices.notices.clear();

        tap("Auto Online Backup"); // on
        EXPECT_EQ(notices.lastSuccess(), "Auto Online Backup Enabled");
        EXPECT_TRUE(db().getAutoOnlineBackup());
        EXPECT_TRUE(importExport->uploads.isEmpty()) << "the online backup would be replaced";

        // Releases the hold and puts back a token, so the next case starts from the same sign-in.
        backup->holdAutomaticUploads(false);
        secureStore.write(OnlineBackupService::tokenKey, QStringLiteral("token-123"));
    }
}

TEST_F(SettingsScreenTest, DeleteAllNeedsBothTicksThenWipesAndGoesHome)
{
    addEntry();
    // Set so the end of the test can check that the application settings outlive the wipe of the
    // book.
    db().setAutoOfflineBackup(true);
    tap("Delete Full Database");
    DeleteDatabaseDialog *dialog = deleteDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->deleteButton()->isEnabled());

    // Cancel closes it; the next opening starts unticked again.
    dialog->understandTick()->click();
    dialog->cancelButton()->click();
    settle();
    EXPECT_EQ(deleteDialog(), nullptr);
    tap("Delete Full Database");
    dialog = deleteDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->understandTick()->isChecked());

    // A tap outside the card leaves it open.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    settle();
    ASSERT_EQ(deleteDialog(), dialog);

    // Each step clicks one box and gives the expected state of Delete All: understand on with
    // backed-up still off is false, backed-up on makes both ticked and true, understand off is
    // false, understand on again is true.
    const QList<std::pair<QCheckBox *, bool>> steps = {{dialog->understandTick(), false},
                                                       {dialog->backedUpTick(), true},
                                                       {dialog->understandTick(), false},
                                                       {dialog->understandTick(), true}};
    for (const auto &[tick, enabled] : steps) {
        // Clicks 10 pixels in from the right edge at half height, a point inside the box's own
        // rectangle.
        QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(tick->width() - 10, tick->height() / 2));
        EXPECT_EQ(dialog->deleteButton()->isEnabled(), enabled);
    }
    // Ticking the boxes alone must leave the one added row in place.
    EXPECT_EQ(db().getAllTransactions().size(), 1) << "nothing happens before Delete All";

    dialog->deleteButton()->click();
    // The book is deleted in slices, its commit on a worker.
    EXPECT_TRUE(waitUntil([&] { return pages->stack() == QStringList{"/"}; }));
    // Checked only after the navigator is back at home, which the wipe reaches after its commit.
    EXPECT_TRUE(db().getAllTransactions().isEmpty());
    EXPECT_TRUE(db().getAutoOfflineBackup()) << "the application settings stay";
    EXPECT_EQ(notices.successes(), QStringList{"Database deleted successfully"});
    EXPECT_EQ(deleteDialog(), nullptr);
    EXPECT_EQ(pages->stack(), QStringList{"/"});
}

TEST_F(SettingsScreenTest, LinksGoThroughTheLauncherAndPagesOpenByRoute)
{
    for (const char *title : {"Join the community", "Privacy Policy", "Brevolt All Apps",
                              "Watch the tutorial", "Whatsapp", "Rate the app"})
        tap(title);
    // Links are compared as one list in tap order, so each tile must open its own link exactly
    // once.
    EXPECT_EQ(launcher.urls,
              (QList<QUrl>{SettingsController::communityUrl, SettingsController::privacyPolicyUrl,
                           SettingsController::allAppsUrl, SettingsController::tutorialUrl,
                           SettingsController::supportChatUrl, SettingsController::storePageUrl}));
    tap("Support Email");
    tap("Share the app");
    ASSERT_EQ(launcher.mails.size(), 2);
    // A mail is recorded as three strings: recipient, subject and body; the support mail has an
    // empty body.
    EXPECT_EQ(launcher.mails[0], (QStringList{"support@tolven.app", "\"Tolven App\" Support", ""}));
    // Share the app goes by mail too, with the share text as its body.
    EXPECT_EQ(launcher.mails[1][2], SettingsController::shareText());

    tap("App Version");
    EXPECT_EQ(pages->currentRoute(), "/settings") << "the version entry does nothing";
    tap("Invoice settings");
    EXPECT_EQ(pages->currentRoute(), "/invoice-settings");
    // Back on /settings, so that Profile is tapped on the settings page.
    pages->back();
    settle();
    tap("Profile");
    EXPECT_EQ(pages->currentRoute(), "/profile");
}

TEST_F(SettingsScreenTest, ALinkNoProgramOpensSaysSoWithItsAddress)
{
    // A system without a browser or a mail program takes nothing: a tap must not do nothing.
    launcher.answer = false;
    // Each link error is this prefix followed by the link's display form; the mails have their own
    // text, and the support mail adds where to write.
    const QString noProgram = QStringLiteral("No program on this computer opened ");
    const QString noMail = QStringLiteral("No mail program on this computer opened a new mail");
    const struct
    {
        const char *title;
        QString said;
    } cases[] = {
        {"Join the community", noProgram + SettingsController::communityUrl.toDisplayString()},
        {"Privacy Policy", noProgram + SettingsController::privacyPolicyUrl.toDisplayString()},
        {"Whatsapp", noProgram + SettingsController::supportChatUrl.toDisplayString()},
        {"Rate the app", noProgram + SettingsController::storePageUrl.toDisplayString()},
        {"Support Email", noMail + QStringLiteral(". Write to support@tolven.app")},
        {"Share the app", noMail},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        notices.notices.clear();
        tap(c.title);
        EXPECT_EQ(notices.errors(), QStringList{c.said});
        // A launch that failed must open no page, so the route stays /settings.
        EXPECT_EQ(pages->currentRoute(), "/settings");
    }
    // With the launcher succeeding again, one tap checks that success stays silent.
    launcher.answer = true;
    notices.notices.clear();
    tap("Privacy Policy");
    EXPECT_TRUE(notices.notices.isEmpty()) << "an opened page needs no word";
}

TEST_F(SettingsScreenTest, LogoutAsksFirstThenSignsOut)
{
    // Two answers queued: the first tap's confirm gets false, as a cancel, and the second gets
    // true.
    dialogs.confirmAnswers.enqueue(false);
    dialogs.confirmAnswers.enqueue(true);
    tap("logout");
    ASSERT_EQ(dialogs.confirms.size(), 1);
    const ConfirmRequest &request = dialogs.confirms[0];
    EXPECT_EQ(request.title, "Logout");
    EXPECT_EQ(request.message, AuthController::logoutQuestionText);
    // The cancel choice is the default, so a careless Enter keeps the sign-in.
    EXPECT_TRUE(request.cancelByDefault);
    EXPECT_EQ(request.confirmText, "Logout");
    EXPECT_EQ(request.cancelText, "Cancel");
    EXPECT_TRUE(request.icon.isEmpty());
    // Checks only that the confirm colour is reddish: red above 200 and green below 100.
    EXPECT_EQ(request.confirmColor.red() > 200 && request.confirmColor.green() < 100, true);
    // read gives an optional, which converts to true while a token is still stored.
    EXPECT_TRUE(secureStore.read(OnlineBackupService::tokenKey)) << "cancel keeps the sign-in";
    EXPECT_EQ(pages->currentRoute(), "/settings");

    tap("logout");
    // The local book is deleted in slices, its commit on a worker.
    EXPECT_TRUE(waitUntil([&] { return pages->stack() == QStringList{"/beforeLogin"}; }));
    // Signing out removes the token from the secure store, so the next start finds no sign-in.
    EXPECT_FALSE(secureStore.read(OnlineBackupService::tokenKey));
}

TEST_F(SettingsScreenTest, CheckForUpdatesAsksTheService)
{
    LocalAccountService server;
    // The server offers the same version the app runs (1.2.0), so the check reports that it is up
    // to date.
    server.answer("GET", UpdateService::versionPath, 200,
                  {{"latest_version", "1.2.0"}, {"download_url", "https://x.test/a.exe"}});
    tap("Check for updates");
    // The check runs asynchronously; waitUntil polls until the screen says it is no longer
    // checking.
    EXPECT_TRUE(waitUntil([&] { return !screen->isCheckingForUpdate(); }));
    EXPECT_EQ(notices.successes(), QStringList{"You are using the latest version (v1.2.0)"});

    server.answer("GET", UpdateService::versionPath, 200,
                  {{"latest_version", "1.3.0"}, {"download_url", "https://x.test/a.exe"}});
    tap("Check for updates");
    // A second tap while the first check runs must be ignored: one dialog is shown, and the server
    // counts two requests in all, one per check that ran.
    tap("Check for updates");
    EXPECT_TRUE(waitUntil([&] { return !screen->isCheckingForUpdate(); }));
    ASSERT_EQ(dialogs.shown.size(), 1) << "a second press while the check runs is ignored";
    EXPECT_EQ(dialogs.shown[0].kind, UpdateService::updateDialogKind);
    EXPECT_EQ(server.count(UpdateService::versionPath), 2);
}

} // namespace
