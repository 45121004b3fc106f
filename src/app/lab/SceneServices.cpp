/*
 * Keeps the one shared table of scene hooks.
 */
#include "app/lab/SceneServices.h"

namespace vornik {

SceneServices &sceneServices()
{
    // Built on the first call, with both entries empty.
    static SceneServices services;
    return services;
}

} // namespace vornik
