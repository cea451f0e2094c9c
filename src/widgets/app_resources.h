#pragma once

// Registers the application's compiled-in assets (logos, icons). The widget library is static, so
// its resource data is only linked in through this call; every user of ":/..." paths calls it.
void initAppResources();
