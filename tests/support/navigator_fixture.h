#pragma once

#include "app/app_routes.h"
#include "app/initial_bindings.h"
#include "app/page_navigator.h"
#include "shell/ui/home_screen.h"
#include "support/database_fixture.h"

#include <QPushButton>
#include <QStackedWidget>
#include <memory>

// The real navigator and route table over a page stack, after the initial registrations (whose
// first loads open a database in a temporary documents folder).
class RoutesTest : public FreshBookTest
{
protected:
    void SetUp() override
    {
        FreshBookTest::SetUp();
        pages = std::make_unique<PageNavigator>(&stack);
        pages->setRoutes(AppRoutes::pages(), &AppRoutes::notFoundPage);
        Ports::setNavigator(pages.get());
        StateHolderBinder::dependencies();
    }
    void TearDown() override
    {
        pages.reset();
        FreshBookTest::TearDown();
    }

    QStackedWidget stack;
    std::unique_ptr<PageNavigator> pages;
};

// The routes over a shown page stack, opened on the home page. Pages go the way they go in the
// application: a closed page is deleted later, while its screen below is shown again.
class NavigatorTest : public RoutesTest
{
protected:
    void SetUp() override
    {
        RoutesTest::SetUp();
        stack.resize(420, 760);
        stack.show();
        pages->offAllNamed(QStringLiteral("/"));
        settle();
    }
    void TearDown() override
    {
        pages->offAllNamed(QStringLiteral("/page-not-found"));
        settle();
        RoutesTest::TearDown();
    }

    // Runs what the event loop would run after a user action: deferred deletes and posted calls.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            processEvents();
    }

    template <class T> T *current() { return qobject_cast<T *>(pages->currentPage()); }
    // Shows a tab of the home page as a click on its button does.
    void openTab(int index)
    {
        if (auto *home = current<HomeScreen>(); home && home->tabButton(index))
            home->tabButton(index)->click();
        settle();
    }
    template <class T> T *onHome() { return pages->currentPage()->findChild<T *>(); }
};
