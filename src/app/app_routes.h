#pragma once

#include "app/page_navigator.h"

// The table of named routes, in order, and the page of names that are not in it.
struct AppRoutes
{
    static QList<Route> pages();
    static QWidget *notFoundPage();
};
