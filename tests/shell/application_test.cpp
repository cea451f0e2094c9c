/*
 * Starts the application object against recording ports and a temporary documents folder. It
 * checks the start-up registrations, the splash timing and that theme changes repaint the palette
 * live. The database singleton is reset before and after each test. Teardown clears the global
 * stylesheet and palette, since a started application applies both process-wide and they would
 * otherwise carry into later tests.
 */
#include "app/application.h"
#include "app/page_navigator.h"
#include "db/app_database.h"
#include "shell/app_colors.h"
#include "shell/theme_controller.h"
#include "shell/ui/main_window.h"
#include "support/recording_ports.h"
#include "support/temp_documents.h"

#include <QApplication>
#include <QStackedWidget>

namespace {

class ApplicationTest : public PortsTest
{
protected:
    void SetUp() override
    {
        // Reset first, so nothing an earlier test opened is visible once the ports are set up.
        AppDatabase::resetForTesting();
        PortsTest::SetUp();
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
        PortsTest::TearDown();
        AppDatabase::resetForTesting();
    }

    TempDocumentsFolder documents;
};

TEST_F(ApplicationTest, RegistersTheThemeThenTheSevenInitialControllersInOrderAndOpensTheSplash)
{
    Application app(false);
    app.start();
    // The registry keeps registration order: the theme first, then the seven start-up controllers.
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
    // After 1300 ms on the fake clock, the splash has handed over to the before-login page, which
    // is now the only route on the stack.
    EXPECT_EQ(Ports::navigator().stack(), QStringList{"/beforeLogin"});
}

TEST_F(ApplicationTest, TheThemeSwitchesLiveWithoutLeavingThePage)
{
    Application app(false);
    app.start("/settings");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppColors::wBackground);
    // Kept so the test can show that the theme change reuses this same page widget instead of
    // rebuilding it.
    QWidget *page = app.window()->pageStack()->currentWidget();

    registry().find<ThemeController>()->setThemeMode(ThemeMode::Dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppColors::bBackground);
    EXPECT_EQ(app.window()->pageStack()->currentWidget(), page);
    EXPECT_EQ(Ports::navigator().stack(), QStringList{"/settings"});
    EXPECT_EQ(preferences.getBool("isDarkMode"), true);
}

TEST_F(ApplicationTest, AStoredDarkModeIsAppliedAtStart)
{
    // The stored mode is read while the application is constructed, so the dark palette is in
    // place before start is ever called.
    preferences.setString("themeMode", "ThemeMode.dark");
    Application app(false);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppColors::bBackground);
}

} // namespace
