/*
 * Tests that starting Application registers its controllers in a fixed order, shows the splash and
 * leaves it on its own, reads nothing from the keychain before the first page, and applies the
 * theme to the application-wide palette both at start and live. Each test builds an Application
 * with false and, unless it checks the constructor alone, calls start, optionally with a route. It
 * then inspects the registry, the navigator's stack and the palette, and moves the shared clock
 * forward so the splash can decide where to go.
 */
#include "app/application.h"
#include "app/page_navigator.h"
#include "core/app_colors.h"
#include "core/first_frame_loads.h"
#include "core/memory_secure_store.h"
#include "services/theme_controller.h"
#include "shell/ui/main_window.h"
#include "support/database_fixture.h"

#include <QApplication>
#include <QStackedWidget>

namespace {

class ApplicationTest : public FreshBookTest
{
protected:
    // The theme writes the style sheet and palette of the whole application, so both are reset
    // before the base teardown; otherwise a dark theme set by one test would colour the next.
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
        FreshBookTest::TearDown();
    }
};

TEST_F(ApplicationTest, RegistersTheThemeThenTheSevenInitialControllersInOrderAndOpensTheSplash)
{
    Application app(false);
    app.start();
    EXPECT_EQ(registry().registeredNames(),
              (QStringList{"ThemeController", "ConnectivityController", "OnlineBackupService",
                           "CalculatorController", "PurchaseSalesController", "SettingsController",
                           "UnifiedImportExportController", "AuthController"}));
    for (const char *permanent :
         {"ThemeController", "ConnectivityController", "OnlineBackupService", "CalculatorController"})
        EXPECT_TRUE(registry().registeredNames().contains(permanent));
    EXPECT_TRUE(registry().isPermanent<ThemeController>());
    EXPECT_EQ(Ports::navigator().currentRoute(), "/splash");
    EXPECT_EQ(app.window()->windowTitle(), "Tolven");

    // The splash moves on by itself.
    clock.advance(1300);
    // Once the clock is 1300 past start, the stack holds /beforeLogin alone, so the splash is not
    // kept beneath it.
    EXPECT_EQ(Ports::navigator().stack(), QStringList{"/beforeLogin"});
}

// Each keychain read waits out a D-Bus round trip: the window's first page must not wait for one,
// and the splash still decides by what the keychain holds.
TEST_F(ApplicationTest, NothingReadsTheKeychainBeforeTheFirstPage)
{
    // Counts every read that goes through the store, so the test can tell whether any read
    // happened before the first page.
    struct CountingStore : MemorySecureStore
    {
        std::optional<QString> read(const QString &key) override
        {
            ++reads;
            return MemorySecureStore::read(key);
        }
        int reads = 0;
    } store;
    Ports::setSecureStore(&store);
    // As the application's main() has it until the first page past the splash is painted.
    FirstFrameLoads::hold();
    // The destructor releases the hold and drains events even when an assertion ends the test
    // early, so a held FirstFrameLoads does not carry into later tests.
    struct ReleaseAtEnd
    {
        ~ReleaseAtEnd()
        {
            FirstFrameLoads::release();
            QCoreApplication::processEvents();
        }
    } releaseAtEnd;

    Application app(false);
    app.start();
    QCoreApplication::processEvents();
    // With loads held, start and one pass of events must leave the keychain untouched.
    EXPECT_EQ(store.reads, 0);

    clock.advance(1300);
    EXPECT_EQ(Ports::navigator().stack(), QStringList{"/beforeLogin"});
    // Deciding where the splash goes reads the keychain at least once.
    EXPECT_GT(store.reads, 0);
}

TEST_F(ApplicationTest, TheThemeSwitchesLiveWithoutLeavingThePage)
{
    Application app(false);
    app.start("/settings");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppColors::wBackground);
    // Kept so the test can show that the theme switch restyles the page in place rather than
    // building a new one.
    QWidget *page = app.window()->pageStack()->currentWidget();

    registry().find<ThemeController>()->setThemeMode(ThemeMode::Dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppColors::bBackground);
    EXPECT_EQ(app.window()->pageStack()->currentWidget(), page);
    EXPECT_EQ(Ports::navigator().stack(), QStringList{"/settings"});
    // The live switch is also saved as the boolean isDarkMode preference.
    EXPECT_EQ(preferences.getBool("isDarkMode"), true);
}

TEST_F(ApplicationTest, AStoredDarkModeIsAppliedAtStart)
{
    // The stored mode is written before construction, and the palette is checked without start
    // being called, so the constructor alone applies it.
    preferences.setString("themeMode", "ThemeMode.dark");
    Application app(false);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppColors::bBackground);
}

} // namespace
