// "runsimulation": runs, stops, steps or resets a model through the
// application object's run control.
#include "action/Commands.h"
#include "app/models/ModelCommandSupport.h"
#include "app/models/ModelCommandViews.h"
#include "app/runtime/VornikApp.h"
#include "model/core/VisibleModel.h"

namespace vornik {
namespace modelcommands {

namespace {

// The smallest timestep above the current one whose remainder on division by
// the divisor is the start step; -1 when no such step can be found.
long long pauseStepForDivisor(long long current, long long divisor, long long start)
{
    // A start step of divisor or more can never be a remainder, so divisor 5 with start 5 gives
    // -1. The check also keeps a zero divisor out of the modulo below.
    if (divisor < 1 || start < 0 || start >= divisor)
        return -1;
    const long long next = current + 1;
    // With current 10, divisor 5 and start 2, next is 11 and (2 - 11) % 5 is -4, as the C++
    // remainder takes the sign of the dividend. Adding 5 makes the offset 1 and the result 12.
    long long offset = (start - next) % divisor;
    if (offset < 0)
        offset += divisor;
    return next + offset;
}

// Answers 0 once the request has been passed to the application object, and 1 for a missing model,
// a refused pause step or an unknown mode.
int runSimulation(Action *action)
{
    VornikApp *app = VornikApp::app;
    const jovString mode = arg(action, "mode");
    ZylModel::VisibleModel *model = app ? app->getModel(arg(action, "model")) : nullptr;
    if (!model)
        return 1;
    ModelCommandViews *views = ModelCommandViews::instance();
    if (!(mode == "stop") && views->infoWindowsOpen())
        views->closeAllInfoWindows();

    if (mode == "run") {
        const jovString untilStep = arg(action, "untilstep");
        const jovString untilDiv = arg(action, "untildiv");
        const jovString startStep = arg(action, "startstep");
        const int current = model->getGlobalTimestep();
        // A given untilstep wins over untildiv. The pause step is set before the run starts, and a
        // refused one returns without starting the run.
        if (!untilStep.IsEmpty()) {
            const int until = toInt(untilStep);
            if (until <= current)
                return 1;
            app->setPauseStep(model, until);
        } else if (!untilDiv.IsEmpty()) {
            const long long pause = pauseStepForDivisor(current, toInt(untilDiv), toInt(startStep));
            // The sum is made in long long, so a step beyond the int range is caught here, before
            // the narrowing cast.
            if (pause < 0 || pause > std::numeric_limits<int>::max())
                return 1;
            app->setPauseStep(model, int(pause));
        }
        app->runSimulation(model);
        return 0;
    }
    if (mode == "stop") {
        app->stopSimulation(model);
        return 0;
    }
    if (mode == "step") {
        const jovString count = arg(action, "stepcount");
        const jovString forceStop = arg(action, "forcestop");
        const int steps = count.IsEmpty() ? 1 : toInt(count);
        // An omitted forcestop counts as true, just as an omitted stepcount counts as one step.
        app->stepSimulation(model, steps, forceStop.IsEmpty() ? true : startsWithT(forceStop));
        return 0;
    }
    if (mode == "reset") {
        app->resetSimulation(model);
        return 0;
    }
    return 1;
}

} // namespace

void registerRunCommands()
{
    Commands::add({{"runsimulation", &runSimulation}});
}

} // namespace modelcommands
} // namespace vornik
