// The long reads of the start-up wait until the first page past the splash is shown, and then start
// whatever that page is; a list that paints all of itself leaves the window nothing to paint.

#include "app/app_routes.h"
#include "app/first_page_loads.h"
#include "app/initial_bindings.h"
#include "app/page_navigator.h"
#include "core/first_frame_loads.h"
#include "shell/ui/main_window.h"
#include "support/database_fixture.h"

namespace {

class FirstPageLoadsTest : public FreshBookTest
{
protected:
    void SetUp() override
    {
        FreshBookTest::SetUp();
        pages = std::make_unique<PageNavigator>(window.pageStack());
        pages->setRoutes(AppRoutes::pages(), &AppRoutes::notFoundPage);
        Ports::setNavigator(pages.get());
        StateHolderBinder::dependencies();
    }
    void TearDown() override
    {
        // Whatever the test saw, the loads of the next test run at once.
        FirstFrameLoads::release();
        pages.reset();
        FreshBookTest::TearDown();
    }

    MainWindow window;
    std::unique_ptr<PageNavigator> pages;
};

TEST_F(FirstPageLoadsTest, HeldLoadsStartOnTheFirstTurnAfterTheFirstPageIsShown)
{
    for (const QString &route : {QStringLiteral("/low-stock"), QStringLiteral("/products")}) {
        SCOPED_TRACE(route.toStdString());
        FirstFrameLoads::hold();
        auto *release = new FirstPageLoads(pages.get(), &window);
        bool loaded = false;
        FirstFrameLoads::run(&window, [&loaded] { loaded = true; });

        // As the application starts: the first page, then the window.
        pages->offAllNamed(route);
        processEvents();
        EXPECT_FALSE(loaded);
        window.show();
        EXPECT_FALSE(loaded);
        for (int turn = 0; turn < 5 && !loaded; ++turn)
            processEvents();
        EXPECT_TRUE(loaded);
        EXPECT_FALSE(FirstFrameLoads::isHeld());

        window.hide();
        delete release;
    }
}

TEST_F(FirstPageLoadsTest, TheSplashHoldsThemUntilThePageAfterIt)
{
    FirstFrameLoads::hold();
    new FirstPageLoads(pages.get(), &window);
    bool loaded = false;
    FirstFrameLoads::run(&window, [&loaded] { loaded = true; });
    pages->offAllNamed(QStringLiteral("/splash"));
    window.show();
    for (int turn = 0; turn < 5; ++turn)
        processEvents();
    EXPECT_FALSE(loaded);

    pages->offAllNamed(QStringLiteral("/products"));
    for (int turn = 0; turn < 5 && !loaded; ++turn)
        processEvents();
    EXPECT_TRUE(loaded);
}

} // namespace
