#include "app/application.h"

#include "app/app_controllers.h"
#include "app/app_routes.h"
#include "app/desktop_launcher.h"
#include "app/initial_bindings.h"
#include "app/keychain_secure_store.h"
#include "app/network_connectivity_monitor.h"
#include "app/page_navigator.h"
#include "app/settings_preferences.h"
#include "app/snack_bar_notices.h"
#include "app/widget_dialogs.h"
#include "app/widget_file_dialogs.h"
#include "backup/ui/backup_dialogs.h"
#include "backup/unified_import_export_controller.h"
#include "core/cached_secure_store.h"
#include "core/controller_registry.h"
#include "core/first_frame_loads.h"
#include "core/system_clock.h"
#include "core/worker_thread.h"
#include "invoice/invoice_sample.h"
#include "invoice/ui/invoice_view_screen.h"
#include "services/calculator_controller.h"
#include "services/theme_controller.h"
#include "shell/home_controller.h"
#include "shell/ui/main_window.h"
#include "widgets/app_theme.h"

#include <QApplication>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStackedWidget>

Application::Application(bool installSystemPorts)
{
    // The platform's own brightness, read before our palette replaces it.
    m_platformDark = QApplication::palette().color(QPalette::Window).lightness() < 128;

    if (installSystemPorts) {
        m_clock = std::make_unique<SystemClock>();
        m_preferences = std::make_unique<SettingsPreferences>();
        m_keychain = std::make_unique<KeychainSecureStore>();
        // Each keychain call waits out a D-Bus round trip; the start-up alone asks for the sign-in
        // several times.
        m_secureStore = std::make_unique<CachedSecureStore>(*m_keychain);
        m_connectivity = std::make_unique<NetworkConnectivityMonitor>();
        m_launcher = std::make_unique<DesktopLauncher>();
        Ports::setClock(m_clock.get());
        Ports::setPreferences(m_preferences.get());
        Ports::setSecureStore(m_secureStore.get());
        Ports::setConnectivity(m_connectivity.get());
        Ports::setLauncher(m_launcher.get());
    }

    m_window = std::make_unique<MainWindow>();
    m_window->followHome([] { return ControllerRegistry::instance().tryFind<HomeController>(); });
    m_navigator = new PageNavigator(m_window->pageStack(), this);
    m_navigator->setRoutes(AppRoutes::pages(), &AppRoutes::notFoundPage);
    m_notices =
        std::make_unique<SnackBarNotices>(m_window->pageArea(), [] { return ThemeShades::current().dark; });
    m_dialogs = std::make_unique<WidgetDialogs>(m_window->pageArea());
    m_fileDialogs = std::make_unique<WidgetFileDialogs>(m_window.get());
    m_invoiceOpener = std::make_unique<NavigatorInvoiceOpener>();
    connect(m_window.get(), &MainWindow::backRequested, m_navigator, &PageNavigator::requestBack);
    Ports::setNavigator(m_navigator);
    Ports::setNotices(m_notices.get());
    Ports::setDialogs(m_dialogs.get());
    Ports::setFileDialogs(m_fileDialogs.get());
    Ports::setInvoiceOpener(m_invoiceOpener.get());

    // Light until the stored mode says otherwise.
    applyTheme(false);
    m_theme = ControllerRegistry::instance().put<ThemeController>(
        [this] { return new ThemeController([this] { return m_platformDark; }); }, true);
    applyTheme(m_theme->isDarkMode());
    connect(m_theme, &ThemeController::isDarkModeChanged, this, &Application::applyTheme);
}

Application::~Application()
{
    // Pages and their controllers go before the ports they use.
    m_window.reset();
    ControllerRegistry::instance().resetForTesting();
    Ports::resetAll();
}

void Application::applyTheme(bool dark)
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        AppTheme::apply(*app, dark);
}

void Application::start(const QString &initialRoute)
{
    StateHolderBinder::dependencies();
    m_window->attachCalculator(AppControllers::calculator());
    BackupDialogs::registerKinds(*AppControllers::importExport());
    m_navigator->offAllNamed(initialRoute);
    m_window->show();
    // The first https address fetched (the invoice's logo, the account service) would load the TLS
    // library on this thread, tens of milliseconds while the window waits: a worker loads it once
    // the first page is on screen.
    FirstFrameLoads::runAfterPaint(this, [] {
        QCoro::Task<> loading = runOnWorkerThread([] {
            QSslSocket::supportsSsl();
            QSslConfiguration::defaultConfiguration();
        });
    });
    // Likewise the invoice page's fonts, which the first invoice shown (right after the first sale)
    // would otherwise look up and load while the user waits: a sample invoice is laid out once the
    // book has loaded. Fonts are kept per thread, so this runs on this one.
    FirstFrameLoads::runAfterPaint(this, [] {
        InvoicePageLayout(InvoiceSample::data(0.0, QDate::currentDate()),
                          InvoiceCompany::fromSettings(std::nullopt))
            .paginate();
    });
}
