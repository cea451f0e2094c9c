#pragma once

// The controllers registered before the first page, in their order; run once at start-up.
struct StateHolderBinder
{
    static void dependencies();
    // The reactions across books and services: the ordered reloads after a bulk rewrite
    // (BookReloader) and the automatic upload after a book entry. Once per process; dependencies()
    // runs it.
    static void crossBindings();
};
