#pragma once

#include <QObject>
#include <QString>
#include <memory>

class MainWindow;
class PageNavigator;
class SnackBarNotices;
class WidgetDialogs;
class SettingsPreferences;
class KeychainSecureStore;
class CachedSecureStore;
class NetworkConnectivityMonitor;
class DesktopLauncher;
class WidgetFileDialogs;
class SystemClock;
class ThemeController;
class NavigatorInvoiceOpener;

// The root application object: installs the real ports, registers the theme controller, builds
// the main window with the route table, runs the initial registrations and opens the first page.
// The theme follows ThemeController::isDarkMode while pages stay as they are.
class Application : public QObject
{
    Q_OBJECT

public:
    // `installSystemPorts` false keeps the clock, preferences, secure store, connectivity monitor
    // and launcher that are installed already (tests install recorders).
    explicit Application(bool installSystemPorts = true);
    ~Application() override;

    // Shows the window at `initialRoute` ("/splash" normally).
    void start(const QString &initialRoute = QStringLiteral("/splash"));

    MainWindow *window() const { return m_window.get(); }
    PageNavigator *navigator() const { return m_navigator; }

private:
    void applyTheme(bool dark);

    std::unique_ptr<SystemClock> m_clock;
    std::unique_ptr<SettingsPreferences> m_preferences;
    std::unique_ptr<KeychainSecureStore> m_keychain;
    std::unique_ptr<CachedSecureStore> m_secureStore;
    std::unique_ptr<NetworkConnectivityMonitor> m_connectivity;
    std::unique_ptr<DesktopLauncher> m_launcher;
    std::unique_ptr<MainWindow> m_window;
    PageNavigator *m_navigator = nullptr;
    std::unique_ptr<SnackBarNotices> m_notices;
    std::unique_ptr<WidgetDialogs> m_dialogs;
    std::unique_ptr<WidgetFileDialogs> m_fileDialogs;
    std::unique_ptr<NavigatorInvoiceOpener> m_invoiceOpener;
    ThemeController *m_theme = nullptr;
    bool m_platformDark = false;
};
