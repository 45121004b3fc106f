/*
 * Builds the process-wide table of launcher services on first use and hands out that one table by
 * reference, so an entry assigned later replaces the built-in one for every caller. Entries not
 * filled here stay empty.
 */
#include "app/launcher/LauncherServices.h"

#include "action/Action.h"
#include "action/FolivantActionPerformer.h"
#include "app/launcher/AppLauncher.h"
#include "app/launcher/LauncherFileTools.h"
#include "action/jovComboAction.h"
#include "jovTools/xml/jovXMLElement.h"

#include <memory>

namespace vornik {

namespace {

int performWithCoursePerformer(Action *action)
{
    FolivantActionPerformer performer;
    // Asked before performing, so that a null action or a missing handler answers kNotAvailable
    // (-1) without the performer being run.
    if (!action || !performer.hasHandler(action->getName()))
        return LauncherServices::kNotAvailable;
    return performer.performAction(action);
}

bool loadComboActionsFromFile(const jovTools::jovString &path)
{
    // The element tree lives only until this function returns; loadComboActions works on a bare
    // pointer to it.
    std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromFile(path, false, true));
    if (!root)
        return false;
    jovTools::jovComboAction::loadComboActions(root.get(), path);
    return true;
}

LauncherServices makeDefaults()
{
    LauncherServices services;
    services.transformXslt = transformXmlFile;
    services.copyDirectory = copyFolderFiltered;
    services.performCourseAction = performWithCoursePerformer;
    services.loadComboFile = loadComboActionsFromFile;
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
