#include "data/DataCommands.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "data/ChartDataOwner.h"
#include "data/DoStepper.h"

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
        }},
    });
}

} // namespace vornik
