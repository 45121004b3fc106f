#include "app/runtime/ViewToolkitConnection.h"

#include "action/ActionManager.h"
#include "app/lab/LabParts.h"
#include "app/runtime/QuitReleases.h"
#include "data/ModelDirectory.h"
#include "jovTools/ui/jovViewCover.h"
#include "jovTools/ui/jovViewRenderer.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/ui/jovWidgetToolkit.h"
#include "model/core/VisibleModel.h"

namespace vornik {

void installViewToolkit()
{
    using jovTools::jovString;
    using jovTools::jovViewable;

    jovTools::jovWidgetToolkit::install();

    jovTools::jovViewableServices &services = jovViewable::services();
    // The lab window's own controls.
    services.performAction = [](const jovString &action, ActionQueueKey *model, const jovString &place) {
        return ActionManager::PerformAction(action, dynamic_cast<ZylModel::VisibleModel *>(model), false,
                                            ActionOrigin::View, place);
    };
    services.findModel = [](const jovString &id) -> ActionQueueKey * { return ModelDirectory::find(id); };
    // Pages read from an archive may come from anyone, and actions a page
    // gave to the window's controls are the page's: they are refused what a
    // page's are.
    services.performOutsideAction = [](const jovString &action, ActionQueueKey *model, const jovString &place) {
        return ActionManager::PerformAction(action, dynamic_cast<ZylModel::VisibleModel *>(model), false,
                                            ActionOrigin::Page, place);
    };

    LabParts::add({laborder::ViewRegistry, "view registry", true,
                   [](LabContext &) { jovViewable::clearViewables(); }, {}});
    QuitReleases::add(quitorder::LayoutDialog, "layout dialog", [] { jovTools::jovLayoutDialog::releaseLayoutDialog(); });
    QuitReleases::add(quitorder::ViewRendererFactory, "view renderer factory",
                      [] { jovTools::jovViewRendererFactory::deleteFactory(); });
}

} // namespace vornik
