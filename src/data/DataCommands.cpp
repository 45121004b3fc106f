#include "data/DataCommands.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "data/ChartDataOwner.h"
#include "data/DoStepper.h"
#include "data/ModelUser.h"
#include "jovTools/ui/jovViewable.h"

namespace vornik {

void registerDataCommands()
{
    Commands::add({
        // Chooses the data sets that a chart series or table exports.
        {"selectdata", [](Action *action) {
            ChartDataOwner *owner = ChartDataOwner::getChartDataOwner(action->getArgumentValue("source", true));
            if (!owner)
                return 1;
            owner->setDataSelections(action->getArgumentValue("selections", true));
            return 0;
        }},
        // Updates or redraws the do-steppers: all of them, those of one model, or one by id.
        {"updatedosteppers", [](Action *action) {
            const jovTools::jovString redrawOnly = action->getArgumentValue("redrawonly", true);
            if (redrawOnly.GetChar(0) == 'T' || redrawOnly.GetChar(0) == 't') {
                DoStepper::RedrawDoSteppers();
                return 0;
            }
            const jovTools::jovString stepper = action->getArgumentValue("stepper", true);
            if (!stepper.IsEmpty()) {
                DoStepper::UpdateDoStepperWithId(stepper, nullptr);
                return 0;
            }
            ZylModel::VisibleModel *model = nullptr;
            const jovTools::jovString modelId = action->getArgumentValue("model", true);
            if (!modelId.IsEmpty() && ActionManager::host())
                model = ActionManager::host()->getModel(modelId);
            DoStepper::UpdateDoSteppers(model, DoStepper::GetDoStepperWithId(action->getArgumentValue("ignored", true)));
            return 0;
        },
         // A redraw never waits for a stepping model; an update waits for the
         // model of the view "stepper" names (the caller's without one).
         [](Action *action, ZylModel::VisibleModel *callerModel) -> ZylModel::VisibleModel * {
             if (action->getArgumentValue("redrawonly", true).ToBool())
                 return nullptr;
             const jovTools::jovString stepper = action->getArgumentValue("stepper", true);
             if (stepper.IsEmpty())
                 return callerModel;
             auto *user = dynamic_cast<ModelUser *>(jovTools::jovViewable::getViewableForId(stepper));
             return user ? user->getModel() : nullptr;
         }},
    });
}

} // namespace vornik
