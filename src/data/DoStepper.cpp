/*
 * Keeps a registry of the steppers and runs the passes that update and redraw them. A stepper
 * enters the registry under the empty id when constructed, moves to its real id when configured,
 * and leaves on destruction. An update pass asks checkModelStateAndTimestep whether the stepper
 * may take new data, records the timestep and model it updated from, and redraws it in either
 * case.
 */
#include "data/DoStepper.h"

#include "data/ModelUser.h"
#include "model/core/VisibleModel.h"
#include "action/ActionManager.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/xml/jovXMLElement.h"

#include <vector>

using jovTools::jovString;

namespace vornik {

// A multimap, because steppers without an id all share the empty key.
std::multimap<jovString, DoStepper *> &DoStepper::registry()
{
    static std::multimap<jovString, DoStepper *> steppers;
    return steppers;
}

void DoStepper::removeFromRegistry(DoStepper *stepper)
{
    auto &steppers = registry();
    for (auto it = steppers.begin(); it != steppers.end(); ++it) {
        if (it->second == stepper) {
            steppers.erase(it);
            return;
        }
    }
}

DoStepper::DoStepper(ModelUser *modelUser) : StatOwner(nullptr), TimestepFilter(nullptr), mModelUser(modelUser)
{
    for (const auto &entry : registry()) {
        if (entry.second == this)
            return;
    }
    registry().emplace(jovString(), this);
}

DoStepper::~DoStepper()
{
    removeFromRegistry(this);
}

// The old entry goes first, so that a stepper is not listed twice; an empty id leaves the present
// entry alone.
void DoStepper::setDoStepperId(const jovString &id)
{
    if (id.IsEmpty())
        return;
    removeFromRegistry(this);
    registry().emplace(id, this);
}

void DoStepper::configureWithXML(const jovString &id, jovTools::jovXMLElement *element)
{
    setDoStepperId(id);
    if (!element)
        return;
    loadStats(element);
    TimestepFilter::configureWithXML(element);
    if (jovTools::jovXMLElement *validSteps = element->getFirstChild("ValidSteps", "", "", false, false)) {
        for (jovTools::jovXMLElement *step : validSteps->getAllChildren()) {
            if (step->getName() == "Step")
                addValidTimestep(static_cast<int>(step->getIntValue(false)));
        }
    }
}

ZylModel::VisibleModel *DoStepper::getDoStepperModel() const
{
    return mModelUser ? mModelUser->getModel() : nullptr;
}

bool DoStepper::checkModelStateAndTimestep(int *timestepOut)
{
    ZylModel::VisibleModel *model = getDoStepperModel();
    if (!model || model->isProcessingStep())
        return false;
    const int timestep = model->getGlobalTimestep();
    // Stored before the filter is asked, so the caller may get a timestep along with false; with
    // no model or a busy one it is left untouched.
    if (timestepOut)
        *timestepOut = timestep;
    if (!isValidTimestep(timestep))
        return false;
    // After an update at timestep 100, a once-per-timestep stepper is refused at 100 with the same
    // model, but accepted at 101 or with another model.
    return !(mOncePerTimestep && timestep == mLastUpdatedTimestep && model == mLastUpdatedModel);
}

void DoStepper::UpdateDoSteppers(ZylModel::VisibleModel *model, DoStepper *skip)
{
    // Updating may create or destroy steppers; walk a copy and skip those gone meanwhile.
    std::vector<DoStepper *> steppers;
    for (const auto &entry : registry())
        steppers.push_back(entry.second);
    for (DoStepper *stepper : steppers) {
        if (stepper == skip)
            continue;
        bool stillRegistered = false;
        // Compares pointers only, so a stepper destroyed by an earlier update is never read
        // through.
        for (const auto &entry : registry()) {
            if (entry.second == stepper) {
                stillRegistered = true;
                break;
            }
        }
        if (!stillRegistered)
            continue;
        if (model && stepper->getDoStepperModel() != model)
            continue;
        int timestep = -1;
        if (stepper->checkModelStateAndTimestep(&timestep)) {
            // Read before the update, which could itself change the model the stepper uses.
            const ZylModel::VisibleModel *updatedFrom = stepper->getDoStepperModel();
            stepper->updateDoStepper();
            stepper->mLastUpdatedTimestep = timestep;
            stepper->mLastUpdatedModel = updatedFrom;
        }
        stepper->redrawDoStepper();
    }
}

void DoStepper::RedrawDoSteppers()
{
    std::vector<DoStepper *> steppers;
    for (const auto &entry : registry())
        steppers.push_back(entry.second);
    for (DoStepper *stepper : steppers)
        stepper->redrawDoStepper();
}

void DoStepper::UpdateDoStepperWithId(const jovString &id, ActionQueue *queue)
{
    if (id.IsEmpty())
        return;
    // With a queue, the work is put off as an action; when that action runs, it calls back here
    // without a queue.
    if (queue) {
        ActionManager::PutActionInQueue(ActionText("updatedosteppers").arg("stepper", id), queue, false,
                                        ActionOrigin::Program);
        return;
    }
    DoStepper *stepper = GetDoStepperWithId(id);
    if (!stepper)
        return;
    // A stepper that may not update now is repainted from the data it already holds.
    if (stepper->checkModelStateAndTimestep(nullptr))
        stepper->updateDoStepper();
    else
        stepper->redrawDoStepper();
}

DoStepper *DoStepper::GetDoStepperWithId(const jovString &id)
{
    if (id.IsEmpty())
        return nullptr;
    // lower_bound gives the first key not less than the id, so the key must still be compared.
    // Among steppers sharing an id, the one registered first is returned.
    auto it = registry().lower_bound(id);
    return (it == registry().end() || !(it->first == id)) ? nullptr : it->second;
}

void DoStepper::ResetDoSteppersWithModel(ZylModel::VisibleModel *model)
{
    for (auto &entry : registry()) {
        // Forgetting the timestep lets once-per-timestep steppers update again at the step they
        // last saw; a null model resets them all.
        if (!model || entry.second->getDoStepperModel() == model)
            entry.second->mLastUpdatedTimestep = -1;
    }
}

void DoStepper::DisableAllDoSteppers()
{
    // Drops the entries without deleting the steppers; later passes skip them unless they are
    // registered again.
    registry().clear();
}

} // namespace vornik
