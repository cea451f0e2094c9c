/*
 * Registers the assets resource once; later calls reuse the initialized static.
 */
#include "widgets/app_resources.h"

#include <QtGlobal>

void initAppResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(assets);
        return true;
    }();
    Q_UNUSED(done);
}
