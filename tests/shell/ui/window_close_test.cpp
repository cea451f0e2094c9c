// The user's close of the window (its close button, the desktop's close of the window) leaves through
// the home page's exit flow; a close from code (a quit, the end of the desktop session) at once.

#include "backup/unified_import_export_controller.h"
#include "services/settings_controller.h"
#include "shell/home_controller.h"
#include "shell/home_fixture.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWindow>
#include <optional>

namespace {

class WindowCloseTest : public HomeTest
{
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        secureStore.write(UnifiedImportExportController::userIdKey, QStringLiteral("user-42"));
        registry().put<OnlineBackupService>([] { return new FakeBackupService; }, true);
        home = putHome();
        // As the application does: the window asks for the home page's controller at each close.
        window.followHome([this] { return registry().tryFind<HomeController>(); });
        settings = registry().find<SettingsController>();
        settings->toggleAutoBackup(true);
        // An empty book is not exported.
        db().addWallet({.name = QStringLiteral("Cash"),
                        .balance = 100.0,
                        .isDefault = true,
                        .order = 0,
                        .createdAt = Timestamp::fromSecs(1'700'000'000)});
        window.show();
    }

    // Sends the window a close where its close button's arrives, at its platform side; answers
    // whether it closes.
    bool close()
    {
        QCloseEvent event;
        QApplication::sendEvent(window.windowHandle(), &event);
        return event.isAccepted();
    }
    // Runs the event loop until the flow has ended; the bound only keeps a broken test from hanging.
    bool runFlowToItsEnd()
    {
        QElapsedTimer timer;
        timer.start();
        while (home->isExitDialogShowing()) {
            if (timer.elapsed() > 15'000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    QStringList backupFiles() const
    {
        return QDir(documents.path()).entryList({QStringLiteral("*backup*.json")}, QDir::Files);
    }
    void answerExitDialog(const QVariant &answer)
    {
        dialogs.dialogAnswers[HomeController::exitDialogKind].enqueue(answer);
    }

    MainWindow window;
    SettingsController *settings = nullptr;
    HomeController *home = nullptr;
};

TEST_F(WindowCloseTest, WritesTheDueBackupAsksAndClosesOnlyOnExit)
{
    QSignalSpy exits(home, &HomeController::exitRequested);
    answerExitDialog(true);
    EXPECT_FALSE(close());
    // The backup is written off the event loop: a second close meanwhile neither cuts it short nor
    // starts another.
    ASSERT_TRUE(home->isExitDialogShowing());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(close());
    ASSERT_TRUE(runFlowToItsEnd());

    EXPECT_EQ(backupFiles().size(), 1);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, HomeController::exitDialogKind);
    EXPECT_EQ(dialogs.shown[0].arguments.value("exported"), true);
    EXPECT_EQ(preferences.getInt(HomeController::lastExportTimeKey), clock.nowMs());
    EXPECT_EQ(exits.count(), 1);
    // The quit that follows "Exit" closes the window.
    EXPECT_TRUE(close());
}

TEST_F(WindowCloseTest, CancelKeepsTheWindowAndTheNextCloseAsksAgain)
{
    settings->toggleAutoBackup(false);
    answerExitDialog(false);
    EXPECT_FALSE(close());
    ASSERT_TRUE(runFlowToItsEnd());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].arguments.value("backupDisabled"), true);
    EXPECT_TRUE(backupFiles().isEmpty());

    answerExitDialog(true);
    EXPECT_FALSE(close());
    ASSERT_TRUE(runFlowToItsEnd());
    EXPECT_EQ(dialogs.shown.size(), 2);
    EXPECT_TRUE(close());
}

// The desktop's close reaches the window's platform side first, as a click on the close button
// does. Qt takes a close that comes while an earlier one is still being handled for done: were the
// exit dialog asked from inside the first close, a second click would close the window at once,
// with no answer and no backup.
TEST_F(WindowCloseTest, ASecondCloseWhileTheExitDialogIsOpenKeepsTheWindow)
{
    settings->toggleAutoBackup(false);
    answerExitDialog(false);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    std::optional<bool> secondClosed;
    dialogs.onShow = [&](const QString &kind) {
        if (kind == HomeController::exitDialogKind)
            secondClosed = close();
    };
    EXPECT_FALSE(close());
    QElapsedTimer timer;
    timer.start();
    while (dialogs.shown.isEmpty() && timer.elapsed() < 15'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(runFlowToItsEnd());
    QGuiApplication::setQuitOnLastWindowClosed(true);

    ASSERT_EQ(dialogs.shown.size(), 1);
    ASSERT_TRUE(secondClosed.has_value());
    EXPECT_FALSE(*secondClosed);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowHandle() && window.windowHandle()->handle());
}

// On another tab a back press only returns to the first; the window's close leaves from there too.
TEST_F(WindowCloseTest, OnAnotherTabStillRunsTheExitFlow)
{
    home->setCurrentIndex(2);
    answerExitDialog(true);
    EXPECT_FALSE(close());
    ASSERT_TRUE(runFlowToItsEnd());
    EXPECT_EQ(backupFiles().size(), 1);
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(home->currentIndex(), 2);
    EXPECT_TRUE(close());
}

// A start-up measurement quits after its first frame, and Qt turns the end of the desktop session
// into a quit: the application's Quit event, on which QApplication closes every window. Waiting
// there for an answer would keep the process, and the desktop's logout, waiting.
TEST_F(WindowCloseTest, AQuitClosesAtOnceWithoutTheExitFlow)
{
    // The Quit as the application's event filters see it; handled, it would also end this process's
    // event loops, so what QApplication does with it next is done here by hand.
    QEvent quit(QEvent::Quit);
    static_cast<QObject &>(window).eventFilter(QCoreApplication::instance(), &quit);
    QApplication::closeAllWindows();
    EXPECT_FALSE(window.isVisible());

    EXPECT_FALSE(home->isExitDialogShowing());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(backupFiles().isEmpty());

    // Any other close is the user's.
    window.show();
    processEvents();
    answerExitDialog(false);
    EXPECT_FALSE(close());
    ASSERT_TRUE(runFlowToItsEnd());
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(WindowCloseTest, WithoutTheHomePageClosesAtOnce)
{
    registry().remove<HomeController>();
    EXPECT_TRUE(close());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(backupFiles().isEmpty());
}

} // namespace
