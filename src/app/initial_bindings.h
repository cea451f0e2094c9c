#pragma once

// The controllers registered before the first page, in their order; run once at start-up.
struct StateHolderBinder
{
    static void dependencies();
};
