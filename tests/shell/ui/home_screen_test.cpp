/*
 * Tests HomeScreen, the three-tab page built from AppControllers::homeParts(), along with the exit
 * dialog, the backup indicator and status dialog, and the notice about the book's file.
 * HomeScreenTest builds the screen inside a host widget through makeScreen, after SetUp has put
 * backup fakes and a SettingsController into the registry. Tests that hold FirstFrameLoads before
 * makeScreen see the start-up path, in which only the first tab is built and loading waits until
 * release. The last tests damage, remove or lock the book's SQLite file and check what the notice
 * says and when it goes.
 */
#include "app/app_controllers.h"
#include "app/widget_dialogs.h"
#include "book/transaction_controller.h"
#include "book/ui/drevi_screen.h"
#include "core/first_frame_loads.h"
#include "db/companions.h"
#include "ledger/ledger_controller.h"
#include "ledger/ui/zedodi_home_screen.h"
#include "services/settings_controller.h"
#include "shell/home_controller.h"
#include "shell/home_fixture.h"
#include "shell/ui/backup_status_dialogs.h"
#include "shell/ui/backup_status_indicator.h"
#include "shell/ui/book_file_notice.h"
#include "shell/ui/exit_dialog.h"
#include "shell/ui/home_screen.h"
#include "shell/ui/windows_shown.h"
#include "support/line_diff.h"
#include "support/local_account_service.h"
#include "support/read_only_file.h"
#include "trade/purchase_sales_controller.h"
#include "trade/ui/purchase_sales_dashboard.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <optional>

namespace {

class HomeScreenTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        putBackupFakes();
        settings = registry().put<SettingsController>();
    }
    void TearDown() override
    {
        // Called unconditionally, so a test that held the loads and stopped early leaves no hold
        // behind; the screen is deleted before its host, and events are drained before the base
        // teardown.
        FirstFrameLoads::release();
        delete screen;
        delete host;
        processEvents();
        HomeTest::TearDown();
    }
    // Reuses a host the test made beforehand (the damaged-file test makes one so WindowsShown can
    // watch it), otherwise makes its own. The screen becomes the navigator's shown page, and the
    // host is made the active window so focus and activation events reach it.
    void makeScreen()
    {
        if (!host)
            host = new QWidget;
        host->resize(900, 640);
        screen = new HomeScreen(AppControllers::homeParts(), host);
        screen->resize(900, 640);
        navigator.shownPage = screen;
        host->show();
        QApplication::setActiveWindow(host);
        processEvents();
    }

    SettingsController *settings = nullptr;
    QWidget *host = nullptr;
    HomeScreen *screen = nullptr;
};

TEST_F(HomeScreenTest, ThreeTabsInOrderAndATapSelectsOne)
{
    makeScreen();
    EXPECT_EQ(screen->tabButton(0)->text(), "Deza Rera");
    EXPECT_EQ(screen->tabButton(1)->text(), "Zed Odi");
    EXPECT_EQ(screen->tabButton(2)->text(), "Drevi");
    // The four controllers the home screen registers appear as one consecutive run, starting at
    // HomeController.
    EXPECT_EQ(
        registry().registeredNames().mid(registry().registeredNames().indexOf("HomeController"), 4),
        (QStringList{"HomeController", "ProfileController", "WalletController", "TransactionController"}));

    QTest::mouseClick(screen->tabButton(2), Qt::LeftButton);
    EXPECT_EQ(screen->controller()->currentIndex(), 2);
    EXPECT_EQ(screen->pages()->currentIndex(), 2);
    EXPECT_TRUE(screen->tabButton(2)->property("selected").toBool());
    EXPECT_FALSE(screen->tabButton(0)->property("selected").toBool());
    EXPECT_EQ(screen->tabButton(2)->font().weight(), QFont::DemiBold);

    // A back request on a tab other than the first returns to tab 0 instead of leaving the page.
    screen->handleBackRequest();
    processEvents();
    EXPECT_EQ(screen->pages()->currentIndex(), 0);
}

TEST_F(HomeScreenTest, AtStartUpTheTabsShowThatTheyAreLoadingUntilTheFirstFrameIsOut)
{
    // Writes 150 income entries an hour apart, more than the book shows at first, so the test can
    // tell the first slice from the full history.
    db().transaction([&] {
        for (int i = 0; i < 150; ++i) {
            TransactionsCompanion row;
            row.amount = 10.0;
            row.isIncome = true;
            row.date = Timestamp::fromDateTime(clock.now().addSecs(-3600 * i));
            db().addTransaction(row);
        }
    });
    // Held before the screen exists, as at start-up, so every load that waits for the first frame
    // is still pending.
    FirstFrameLoads::hold();
    makeScreen();
    auto *dashboard = screen->findChild<PurchaseSalesDashboard *>();
    auto *shop = registry().find<PurchaseSalesController>();
    auto *book = registry().find<TransactionController>();
    ASSERT_NE(dashboard, nullptr);
    processEvents();
    dashboard->flush();
    EXPECT_TRUE(shop->isLoading());
    EXPECT_TRUE(dashboard->showsSpinner());
    EXPECT_FALSE(book->hasAllEntries()) << "the book shows its newest entries only";

    FirstFrameLoads::release();
    // After release the loads finish asynchronously, so the test waits until the shop has stopped
    // loading and the book holds its full history; all 150 rows are then expected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shop->isLoading() && book->hasAllEntries(); }));
    dashboard->flush();
    EXPECT_FALSE(dashboard->showsSpinner());
    EXPECT_EQ(book->transactions().size(), 150);
}

// The first page is built alone; the ledger and the book follow once it is on screen, and a tab
// chosen before that is built as it is shown, by a click or by the keyboard.
TEST_F(HomeScreenTest, TheHiddenTabsAreBuiltAfterTheFirstPageOrWhenChosen)
{
    // Reports, for each page index, whether the real tab widget stands there. Before a tab is
    // built its slot holds another widget, since the count is already 3.
    const auto built = [this] {
        return QList<bool>{qobject_cast<PurchaseSalesDashboard *>(screen->pages()->widget(0)) != nullptr,
                           qobject_cast<ZedodiHomeScreen *>(screen->pages()->widget(1)) != nullptr,
                           qobject_cast<DreviScreen *>(screen->pages()->widget(2)) != nullptr};
    };
    FirstFrameLoads::hold();
    makeScreen();
    EXPECT_EQ(built(), (QList<bool>{true, false, false}));
    EXPECT_EQ(screen->pages()->count(), 3);

    // A click on a tab that is not yet built builds it at once, even with the loads still held,
    // while the ledger at index 1 stays unbuilt.
    QTest::mouseClick(screen->tabButton(2), Qt::LeftButton);
    EXPECT_EQ(built(), (QList<bool>{true, false, true}));
    EXPECT_EQ(screen->pages()->currentIndex(), 2);
    EXPECT_TRUE(screen->pages()->widget(2)->isVisible());

    // Ctrl+Tab from the book goes round to the first tab, then to the ledger.
    screen->setFocus();
    // From tab 2 the first Ctrl+Tab wraps to tab 0 and the second reaches tab 1, which builds the
    // ledger as it is shown.
    QTest::keyClick(screen, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(screen, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(built(), (QList<bool>{true, true, true}));
    EXPECT_EQ(screen->pages()->currentIndex(), 1);
    auto *ledger = qobject_cast<ZedodiHomeScreen *>(screen->pages()->currentWidget());
    ASSERT_NE(ledger, nullptr);
    EXPECT_TRUE(ledger->isVisible());
    EXPECT_NE(ledger->controller(), nullptr) << "the ledger registers its controller as it shows";
    EXPECT_EQ(screen->pages()->count(), 3);
}

TEST_F(HomeScreenTest, TheHiddenTabsAreBuiltOnceTheFirstPageIsOut)
{
    FirstFrameLoads::hold();
    makeScreen();
    processEvents();
    EXPECT_EQ(qobject_cast<ZedodiHomeScreen *>(screen->pages()->widget(1)), nullptr);

    // Releasing the hold lets the hidden tabs be built; they must neither become visible nor
    // change the current tab.
    FirstFrameLoads::release();
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return qobject_cast<ZedodiHomeScreen *>(screen->pages()->widget(1)) &&
               qobject_cast<DreviScreen *>(screen->pages()->widget(2));
    }));
    EXPECT_EQ(screen->pages()->currentIndex(), 0);
    EXPECT_TRUE(screen->pages()->widget(0)->isVisible());
    EXPECT_FALSE(screen->pages()->widget(1)->isVisible());
    EXPECT_FALSE(screen->pages()->widget(2)->isVisible());
    EXPECT_EQ(screen->pages()->count(), 3);
    // Building the ledger tab while it is hidden does not register LedgerController; that waits
    // until the tab shows.
    EXPECT_FALSE(registry().isRegistered<LedgerController>()) << "the ledger reads its persons as it shows";
}

TEST_F(HomeScreenTest, TheIndicatorHasFourStates)
{
    makeScreen();
    auto *indicator = screen->backupIndicator();
    // Each state comes from the backup fake: the server's answer after a status check, then the
    // uploading flag, then the backup switch. Hidden shrinks the indicator to zero width.
    backup->serverHasBackup = false;
    QCoro::waitFor(backup->checkBackupStatus());
    EXPECT_EQ(indicator->state(), BackupStatusIndicator::State::NoBackup);
    backup->serverHasBackup = true;
    QCoro::waitFor(backup->checkBackupStatus());
    EXPECT_EQ(indicator->state(), BackupStatusIndicator::State::HasBackup);
    EXPECT_TRUE(indicator->button()->isVisible());
    backup->setUploading(true);
    EXPECT_EQ(indicator->state(), BackupStatusIndicator::State::Uploading);
    EXPECT_FALSE(indicator->button()->isVisible());
    backup->setSwitch(false);
    EXPECT_EQ(indicator->state(), BackupStatusIndicator::State::Hidden);
    EXPECT_EQ(indicator->width(), 0);
}

TEST_F(HomeScreenTest, TheFirstFrameChecksTheStatusAndUploadsWhenTheServerHasNone)
{
    // Zeroed just before the screen is made, so the single expected check comes from its first
    // frame; the one recorded upload is passed false.
    backup->statusChecks = 0;
    makeScreen();
    processEvents();
    EXPECT_EQ(backup->statusChecks, 1);
    EXPECT_EQ(importExport->uploads, QList<bool>{false});
}

TEST_F(HomeScreenTest, EscapeOpensTheExitDialogAndCancelClosesIt)
{
    // With auto-backup off, the exit message takes the variant that says it is disabled.
    settings->toggleAutoBackup(false);
    makeScreen();
    // Real widget dialogs over the host, so the exit dialog appears as a child of host where
    // findChild can reach it.
    WidgetDialogs widgetDialogs(host);
    Ports::setDialogs(&widgetDialogs);
    QString title, message;
    bool sawFlag = false;
    // The dialog's modal loop runs inside the Escape key press. This zero-delay timer fires inside
    // that loop, reads the dialog, records the controller's showing flag and presses Cancel.
    QTimer::singleShot(0, [&] {
        auto *dialog = host->findChild<ExitDialog *>();
        ASSERT_NE(dialog, nullptr);
        title = dialog->titleLabel()->text();
        message = dialog->messageLabel()->text();
        sawFlag = screen->controller()->isExitDialogShowing();
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    screen->setFocus();
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_EQ(title, "Exit App");
    EXPECT_EQ(message, "Are you sure you want to exit?\n(Auto-backup is disabled)");
    EXPECT_TRUE(sawFlag);
    // Cancel clears the showing flag again.
    EXPECT_FALSE(screen->controller()->isExitDialogShowing());
}

TEST(ExitDialogTest, TitlesAndMessages)
{
    // A finished export changes the title and drops the auto-backup line; without one, the last
    // line says whether auto-backup is off or will run.
    const struct
    {
        bool exported;
        bool disabled;
        const char *title;
        const char *message;
    } cases[] = {
        {false, true, "Exit App", "Are you sure you want to exit?\n(Auto-backup is disabled)"},
        {true, false, "All Data Exported Successfully", "Are you sure you\nwant to exit the app?"},
        {false, false, "Exit App",
         "Are you sure you\nwant to exit the app?\n(Auto-backup will run in 30 min)"},
    };
    for (const auto &c : cases) {
        ExitDialog dialog(c.exported, c.disabled);
        EXPECT_EQ(dialog.titleLabel()->text(), c.title);
        EXPECT_EQ(dialog.messageLabel()->text(), c.message);
        EXPECT_EQ(dialog.titleLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");
        EXPECT_EQ(dialog.exitButton()->text(), "Exit");
    }
}

class BackupDialogTest : public HomeTest
{
};

TEST_F(BackupDialogTest, OnlineBackupShowsAgeAndSize)
{
    // The local server reports a backup made 90 minutes before the test clock's now, of 1,572,864
    // bytes. The dialog rounds these to 1 hour ago and 1.5 MB (1,572,864 / 1,048,576 = 1.5).
    LocalAccountService server;
    server.answer("GET", "/backup/status", 200,
                  {{"has_backup", true},
                   {"last_updated", clock.now().addSecs(-90 * 60).toUTC().toString(Qt::ISODate)},
                   {"file_size", 1'572'864}});
    OnlineBackupService service;
    QCoro::waitFor(service.checkBackupStatus());
    BackupStatusDialog dialog(service);
    EXPECT_TRUE(dialog.hasBackupLook());
    EXPECT_EQ(dialog.texts(),
              (QStringList{"Online Backup", "Last Backup: ", "1 hour ago", "File Size: ", "1.5 MB"}));
    EXPECT_EQ(dialog.firstButton()->text(), "Backup");
    EXPECT_EQ(dialog.secondButton()->text(), "Restore");
    // In the has-backup layout Restore is the second button; clicking it records the choice.
    QTest::mouseClick(dialog.secondButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.choice(), BackupStatusDialog::Choice::Restore);
}

TEST_F(BackupDialogTest, NoOnlineBackupOffersAnUpload)
{
    // A service that never checked its status has no backup, so the dialog takes the no-backup
    // layout, where the second button is Backup.
    OnlineBackupService service;
    BackupStatusDialog dialog(service);
    EXPECT_FALSE(dialog.hasBackupLook());
    EXPECT_EQ(
        dialog.texts(),
        (QStringList{"No Online Backup", "No backup found on server",
                     "Your data will be automatically backed up when you have an internet connection. Or "
                     "you can manually backup now."}));
    EXPECT_EQ(dialog.firstButton()->text(), "Close");
    EXPECT_EQ(dialog.secondButton()->text(), "Backup");
    QTest::mouseClick(dialog.secondButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.choice(), BackupStatusDialog::Choice::Backup);
}

} // namespace

// A book that could not be read must not pass for an empty one on any tab, and must stay as it was.
TEST_F(HomeScreenTest, EveryTabSaysThatTheBookFileCouldNotBeReadAndWhy)
{
    // The book file becomes 4096 bytes of 'x'. Every tab must name the file and the reason, and
    // afterwards the bytes must be unchanged.
    const QString path = documents.filePath(QStringLiteral("income_expense.sqlite"));
    const QByteArray damaged(4096, 'x');
    // The controllers of the set-up opened the file already; start again from the damaged one.
    AppDatabase::resetForTesting();
    // The -wal and -shm companions are removed as well, so nothing from the earlier open can stand
    // in for the damaged file.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    // Made here rather than in makeScreen, so WindowsShown watches the host from before the screen
    // is built.
    host = new QWidget;
    {
        // The notice shows as the page is built: inside it, not as a window of its own.
        const WindowsShown shown(host);
        makeScreen();
        // Lists, in the failure message, any window that showed on its own while the page was
        // built.
        EXPECT_TRUE(shown.names.isEmpty()) << shown.names.join(QStringLiteral(", ")).toStdString();
    }
    auto *notice = screen->findChild<BookFileNotice *>();
    ASSERT_NE(notice, nullptr);
    for (int tab : {0, 1, 2}) {
        screen->controller()->setCurrentIndex(tab);
        processEvents();
        EXPECT_TRUE(notice->isVisibleTo(host)) << tab;
        // On every tab the notice lies above the page stack, so it does not belong to any one tab.
        EXPECT_LE(notice->geometry().bottom(), screen->pages()->geometry().top()) << tab;
        EXPECT_NE(notice->text().indexOf(QStringLiteral("could not be read and was left untouched")), -1)
            << notice->text().toStdString();
        EXPECT_NE(notice->text().indexOf(QDir::toNativeSeparators(path)), -1);
        EXPECT_NE(notice->text().indexOf(QStringLiteral("damaged")), -1);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The failed open must leave the damaged bytes as they were; comparing by lines makes any
    // difference readable.
    EXPECT_SAME_LINES(file.readAll(), damaged);
}

TEST_F(HomeScreenTest, ABookThatOpenedForWritingShowsNoFileNotice)
{
    // After the ordinary set-up the book opens writable, so the notice exists but stays hidden.
    makeScreen();
    auto *notice = screen->findChild<BookFileNotice *>();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisibleTo(host));
}

// The book's files taken away while the user was in another program: coming back to the window
// says so before anything is typed into a form that could not be saved.
TEST_F(HomeScreenTest, ComingBackToTheWindowSaysThatTheBookFileWasTakenAway)
{
    makeScreen();
    auto *notice = screen->findChild<BookFileNotice *>();
    ASSERT_NE(notice, nullptr);
    ASSERT_FALSE(notice->isVisibleTo(host));

    const QString path = documents.filePath(QStringLiteral("income_expense.sqlite"));
    // All three files go while the host is still active; nothing is checked until the window is
    // activated again.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        ASSERT_TRUE(QFile::remove(path + suffix)) << suffix.toStdString();
    // Another active window stands in for the user switching programs; leaving the window must not
    // show the notice.
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    processEvents();
    EXPECT_FALSE(notice->isVisibleTo(host)) << "asked before the window came back";
    QApplication::setActiveWindow(host);
    processEvents();

    // On reactivation the notice shows the moved-file text and takes the unreadable state.
    EXPECT_TRUE(notice->isVisibleTo(host));
    EXPECT_EQ(notice->text(), BookMovedException::textFor(path));
    EXPECT_EQ(notice->property("state").toString(), QStringLiteral("unreadable"));
}

// A book that opened read-only and whose file was made writable again: the first save goes
// through, and the notice that said nothing could be saved goes with it.
TEST_F(HomeScreenTest, TheReadOnlyNoticeGoesOnceTheBookFileCanBeWrittenAgain)
{
    const QString path = documents.filePath(QStringLiteral("income_expense.sqlite"));
    // The controllers of the set-up opened the file already; open it again while it is read-only.
    AppDatabase::resetForTesting();
    // Kept in an optional so it can be reset partway through, which makes the file writable again.
    std::optional<ReadOnlyFile> readOnly(std::in_place, path);
    // done tells whether the file really became read-only; where it could not, the test has
    // nothing to check.
    if (!readOnly->done())
        GTEST_SKIP() << "this file system cannot make a file read-only for this user";
    makeScreen();
    auto *notice = screen->findChild<BookFileNotice *>();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isVisibleTo(host));
    EXPECT_EQ(notice->text(), BookReadOnlyException::textFor(path));
    EXPECT_EQ(notice->property("state").toString(), QStringLiteral("readOnly"));

    // With the file writable again, one write through the database is enough to hide the notice.
    readOnly.reset();
    PersonsCompanion person;
    person.name = QStringLiteral("রহিম");
    person.createdAt = Timestamp::fromSecs(1700000000);
    AppDatabase::instance().addPerson(person);
    processEvents();
    EXPECT_FALSE(notice->isVisibleTo(host)) << notice->text().toStdString();
}
