/*
 * Checks the route table and the page navigator over a stacked widget. Every named route opens its
 * screen class, and unknown names land on a not-found page. Push, replace and back keep the stack
 * and the widgets in step. A page's controllers live and die with that page, while permanent and
 * initial ones stay. A page that throws while being built leaves the stack and registry as they
 * were and reports its message as an error notice. A page implementing the back-request interface
 * is asked before the user's back action closes it, but not before a back made in code.
 */
#include "account/ui/password_screens.h"
#include "app/app_routes.h"
#include "app/page_navigator.h"
#include "shell/ui/home_screen.h"
#include "shell/ui/not_found_screen.h"
#include "shell/ui/placeholder_page.h"
#include "shell/ui/splash_screen.h"
#include "support/navigator_fixture.h"

#include <QLabel>
#include <QStackedWidget>

namespace {

using AppRoutesTest = RoutesTest;

struct RouteCase
{
    const char *route;
    const char *pageClass;
    const char *title; // placeholder pages only
};

class EveryRouteTest : public AppRoutesTest, public ::testing::WithParamInterface<RouteCase>
{
};

TEST_P(EveryRouteTest, OpensItsPage)
{
    const auto &c = GetParam();
    // offAllNamed clears the stack first, so each case starts from its route alone.
    pages->offAllNamed(c.route);
    EXPECT_EQ(pages->currentRoute(), c.route);
    QWidget *page = pages->currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(stack.currentWidget(), page);
    EXPECT_STREQ(page->metaObject()->className(), c.pageClass);
    // Only placeholder pages with a non-empty expected title get a title check.
    if (auto *placeholder = qobject_cast<PlaceholderPage *>(page); placeholder && *c.title) {
        EXPECT_EQ(placeholder->title(), c.title);
    }
    EXPECT_TRUE(notices.notices.isEmpty());
}

// These rows cover twenty of the table's routes. The sale, purchase and return list routes are
// checked by name only, in the next test.
INSTANTIATE_TEST_SUITE_P(
    Table, EveryRouteTest,
    ::testing::Values(
        RouteCase{"/", "HomeScreen", ""}, RouteCase{"/splash", "SplashScreen", ""},
        RouteCase{"/settings", "SettingsScreen", ""}, RouteCase{"/login", "LoginScreen", ""},
        RouteCase{"/change-password", "ChangePasswordScreen", ""},
        RouteCase{"/forgot-password", "ForgotPasswordScreen", ""},
        RouteCase{"/reset-password", "ResetPasswordScreen", ""}, RouteCase{"/register", "RegisterScreen", ""},
        RouteCase{"/beforeLogin", "BeforeLoginScreen", ""}, RouteCase{"/verify-otp", "VerifyOtpScreen", ""},
        RouteCase{"/profile", "ProfileScreen", ""}, RouteCase{"/auto-restore", "AutoRestoreScreen", ""},
        RouteCase{"/invoice-settings", "InvoiceSettingsScreen", ""},
        RouteCase{"/products", "ProductsListScreen", ""}, RouteCase{"/add-product", "AddProductScreen", ""},
        RouteCase{"/low-stock", "LowStockAlertScreen", ""}, RouteCase{"/parties", "PartiesListScreen", ""},
        RouteCase{"/add-party", "AddPartyScreen", ""}, RouteCase{"/add-sale", "AddSaleScreen", ""},
        RouteCase{"/add-purchase", "AddPurchaseScreen", ""}));

TEST_F(AppRoutesTest, TheTableHasItsRoutesInOrder)
{
    QStringList names;
    for (const Route &route : AppRoutes::pages())
        names << route.name;
    EXPECT_EQ(names, (QStringList{"/",
                                  "/splash",
                                  "/settings",
                                  "/login",
                                  "/change-password",
                                  "/forgot-password",
                                  "/reset-password",
                                  "/register",
                                  "/beforeLogin",
                                  "/verify-otp",
                                  "/profile",
                                  "/auto-restore",
                                  "/invoice-settings",
                                  "/all-sales",
                                  "/all-purchases",
                                  "/all-returns",
                                  "/sale-return",
                                  "/purchase-return",
                                  "/products",
                                  "/add-product",
                                  "/low-stock",
                                  "/parties",
                                  "/add-party",
                                  "/add-sale",
                                  "/add-purchase"}));
}

TEST_F(AppRoutesTest, AnUnknownRouteShowsPageNotFound)
{
    pages->offAllNamed("/");
    // An unknown name is pushed as the not-found route above the current page instead of replacing
    // it.
    pages->toNamed("/no-such-page");
    EXPECT_EQ(pages->currentRoute(), "/page-not-found");
    auto *page = qobject_cast<NotFoundScreen *>(pages->currentPage());
    ASSERT_NE(page, nullptr);
    auto *text = page->findChild<QLabel *>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Page Not Found");
    // The message text must be selectable with the mouse.
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(pages->stack(), (QStringList{"/", "/page-not-found"}));
}

TEST_F(AppRoutesTest, ChangePasswordReadsIsGoogleUserFromItsArguments)
{
    // Only an explicit true isGoogleUser sets the flag; missing, unrelated or false arguments
    // leave it false. The navigator keeps the exact map it was given.
    const QList<std::pair<QVariantMap, bool>> cases = {
        {{}, false},
        {{{"email", "a@b.c"}}, false},
        {{{"isGoogleUser", true}}, true},
        {{{"isGoogleUser", false}}, false},
    };
    for (const auto &[arguments, expected] : cases) {
        pages->toNamed("/change-password", arguments);
        auto *page = qobject_cast<ChangePasswordScreen *>(pages->currentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->isGoogleUser(), expected) << arguments.keys().join(",").toStdString();
        EXPECT_EQ(pages->arguments(), arguments);
    }
}

TEST_F(AppRoutesTest, PushReplaceAndBack)
{
    pages->offAllNamed("/");
    pages->toNamed("/settings");
    pages->toNamed("/forgot-password");
    // offNamed replaces the top page, so forgot-password gives way to login.
    pages->offNamed("/login");
    EXPECT_EQ(pages->stack(), (QStringList{"/", "/settings", "/login"}));
    pages->back();
    pages->back();
    EXPECT_EQ(pages->currentRoute(), "/");
    // Back on the last page does nothing: one route and one widget remain.
    pages->back();
    EXPECT_EQ(pages->stack(), QStringList{"/"});
    EXPECT_EQ(stack.count(), 1);
    // push takes a name and a builder directly, outside the route table.
    pages->push("trash", [] { return new QWidget; });
    EXPECT_EQ(pages->currentRoute(), "trash");
}

// Controllers of the tests' own pages.
class PageController : public Controller
{
    Q_OBJECT
};
// The test route registers this one as permanent, so it outlives the page that made it.
class KeptController : public Controller
{
    Q_OBJECT
};

TEST_F(AppRoutesTest, PageControllersGoWithTheirPageAndPermanentOnesStay)
{
    // Test routes replace the app table. The builder registers a page controller and a permanent
    // one while the page is being built, which ties the first to this page.
    pages->setRoutes({{"/page",
                       [] {
                           ControllerRegistry::instance().put<PageController>();
                           ControllerRegistry::instance().put<KeptController>(true);
                           return new QWidget;
                       }},
                      {"/other", [] { return new QWidget; }}},
                     &AppRoutes::notFoundPage);
    pages->offAllNamed("/page");
    QPointer<PageController> first = registry().find<PageController>();
    pages->offAllNamed("/other");
    EXPECT_FALSE(registry().isRegistered<PageController>());
    // The closed page is deleted later; its controller goes with it.
    EXPECT_FALSE(first.isNull());
    // Once pending events run, the deferred deletion of the page takes its controller with it.
    processEvents();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(registry().isRegistered<KeptController>());
    // A new page of the same kind makes a fresh controller.
    pages->offAllNamed("/page");
    // Reopening the route while it is current: closing the old page must not unregister the new
    // page's controller.
    pages->offAllNamed("/page");
    EXPECT_TRUE(registry().isRegistered<PageController>());
    // The initial registrations belong to no page.
    for (const char *name :
         {"ConnectivityController", "OnlineBackupService", "CalculatorController", "PurchaseSalesController",
          "SettingsController", "UnifiedImportExportController", "AuthController"})
        EXPECT_TRUE(registry().registeredNames().contains(name)) << name;
}

TEST_F(AppRoutesTest, APageAboveThatAlsoAsksForAControllerLeavesItWithItsOwnerPage)
{
    pages->setRoutes({{"/page",
                       [] {
                           ControllerRegistry::instance().put<PageController>();
                           return new QWidget;
                       }}},
                     &AppRoutes::notFoundPage);
    pages->offAllNamed("/page");
    PageController *lower = registry().find<PageController>();
    pages->toNamed("/page");
    // Closing the upper page leaves the lower page's controller registered as the same object.
    pages->back();
    EXPECT_EQ(registry().tryFind<PageController>(), lower);
}

TEST_F(AppRoutesTest, APageThatFailsToBuildLeavesThePagesAsTheyWere)
{
    pages->setRoutes({{"/", [] { return new QWidget; }},
                      {"/broken",
                       []() -> QWidget * {
                           ControllerRegistry::instance().put<PageController>();
                           // The controller registered before the throw is removed again, and the
                           // exception's message becomes the error notice.
                           throw std::runtime_error("Database is locked");
                       }}},
                     &AppRoutes::notFoundPage);
    pages->offAllNamed("/");
    pages->toNamed("/broken");
    EXPECT_EQ(pages->stack(), QStringList{"/"});
    EXPECT_FALSE(registry().isRegistered<PageController>());
    EXPECT_EQ(notices.errors(), QStringList{"Database is locked"});
}

} // namespace

#include "app_routes_test.moc"

namespace {

// A page that counts back requests and refuses them while keep is true.
class GuardedPage : public QWidget, public BackRequestHandler
{
public:
    bool handleBackRequest() override
    {
        ++asked;
        return keep;
    }
    int asked = 0;
    bool keep = true;
};

TEST_F(AppRoutesTest, TheUsersBackActionAsksAGuardedPageFirst)
{
    GuardedPage *guarded = nullptr;
    pages->offAllNamed("/");
    pages->push("guarded", [&] { return guarded = new GuardedPage; });
    // requestBack is the user's action. It asks the page, which refuses, so the route stays.
    pages->requestBack();
    EXPECT_EQ(guarded->asked, 1);
    EXPECT_EQ(pages->currentRoute(), "guarded");
    guarded->keep = false;
    pages->requestBack();
    EXPECT_EQ(pages->currentRoute(), "/");
    // Code that closes a page is not asked.
    pages->push("guarded", [&] { return guarded = new GuardedPage; });
    pages->back();
    EXPECT_EQ(pages->currentRoute(), "/");
}

} // namespace
