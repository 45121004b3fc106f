/*
 * Provides one set of launcher services for the whole program, filled with default functions on
 * the first call. Callers get a reference to the shared object, so a function replaced there is
 * replaced for everyone.
 */
#include "app/LauncherServices.h"

#include "action/Action.h"
#include "action/FolivantActionPerformer.h"
#include "app/AppLauncher.h"
#include "app/LauncherFileTools.h"

namespace vornik {

namespace {

int performWithCoursePerformer(Action *action)
{
    FolivantActionPerformer performer;
    // The handler check lets a caller tell an action this performer does not know, or a null one,
    // from the result of an action that ran.
    if (!action || !performer.hasHandler(action->getName()))
        return LauncherServices::kNotAvailable;
    return performer.performAction(action);
}

LauncherServices makeDefaults()
{
    LauncherServices services;
    services.transformXslt = transformXmlFile;
    services.copyDirectory = copyFolderFiltered;
    services.performCourseAction = performWithCoursePerformer;
    services.windowProgram = AppLauncher::runWindowProgram;
    return services;
}

} // namespace

LauncherServices &launcherServices()
{
    static LauncherServices services = makeDefaults();
    return services;
}

} // namespace vornik
