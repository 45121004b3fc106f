// The step clock of the application object: each tick runs the due actions and
// hands every idle running model, once its interval has passed, to a thread of
// the global pool; the end of each step is delivered back on the main thread.
// Also the run control of the models.
#include "app/runtime/VornikApp.h"

#include "app/runtime/AppServices.h"
#include "app/models/SimulationInfo.h"
#include "action/ActionManager.h"
#include "data/DoStepper.h"
#include "app/models/ModelSlotProxy.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/events/jovStopwatch.h"
#include "jovTools/events/jovTimer.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/EngineLimits.h"
#include "model/core/VisibleModel.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using jovTools::jovString;
using ZylModel::VisibleModel;

namespace vornik {

namespace {

// Runs on a pooled thread: one step of the model. The processing flag is
// cleared however the step ends, so the model is never left marked busy.
VisibleModel *stepOnWorker(VisibleModel *model)
{
    try {
        model->doStep();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Model step ended by an exception: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Model step ended by an exception\n");
    }
    model->setIsProcessingStep(false);
    return model;
}

int timestepOf(VisibleModel *model, int none)
{
    ZylModel::VisibleSimulationData *data = model->getVisibleSimulationData();
    return data ? data->getGlobalTimestep() : none;
}

void setSimulationRunning(bool running)
{
    jovTools::jovDataHolder::setDataHolderValue("SimulationRunning", running ? "true" : "false", "");
}

} // namespace

void VornikApp::onStepTimer()
{
    doStep(false);
    // Nothing left to do: the clock sleeps until an action waits or a model runs.
    if (!stepClockNeeded() && mStepTimer)
        mStepTimer->stop();
}

bool VornikApp::stepClockNeeded() const
{
    if (mQuitting)
        return false;
    if (ActionManager *manager = ActionManager::instance()) {
        if (manager->isPending())
            return true;
    }
    for (const auto &entry : mSimulationInfo) {
        if (entry.second->running == 1)
            return true;
    }
    return false;
}

void VornikApp::wakeStepClock()
{
    if (mQuitting || !mStepTimer || mStepTimer->isRunning())
        return;
    mStepTimer->start(1, false);
}

void VornikApp::doStep(bool force)
{
    const bool ran = ActionManager::FlushAllQueues();
    // An action of the flush may have quit the program: nothing more then.
    if (mQuitting)
        return;
    if (ran)
        DoStepper::UpdateDoSteppers(nullptr, nullptr);

    const std::vector<VisibleModel *> models = getModels("ALL_MODELS");
    for (VisibleModel *model : models) {
        if (model->isProcessingStep() || getModelState(model) != ModelState::Idle)
            continue;
        jovTools::jovStopwatch *stopwatch = getStopwatch(model);
        SimulationInfo *info = getSimulationInfo(model);
        ModelSlotProxy *proxy = getSlotProxy(model);
        if (!stopwatch || !info || !proxy)
            continue;
        if (stopwatch->getElapsedMillis() < mIdealStepInterval)
            continue;
        stopwatch->reset();
        if (info->running != 1 && !force)
            continue;
        // The day counts no further: the run stops there and says so.
        if (timestepOf(model, 0) >= ZylModel::kLastTimestep) {
            stopSimulation(model);
            jovTools::jovPrompt::alert("Error", "The run of " + model->getModelName() + " has reached day "
                                                    + jovString::stringFromInt(ZylModel::kLastTimestep)
                                                    + ", the last a run counts to: it stops there.");
            continue;
        }
        setModelState(model, ModelState::Stepping);
        model->setIsProcessingStep(true);
        proxy->watcher()->setFuture(QtConcurrent::run(&stepOnWorker, model));
    }
}

void VornikApp::postModelStep(VisibleModel *model)
{
    if (mQuitting || !model)
        return;
    // One delivery per step handed out; a step delivered early (a reset waits
    // for it) is not delivered again.
    if (!getSimulationInfo(model) || getModelState(model) != ModelState::Stepping)
        return;

    model->broadcastCollectedEvents();
    // A listener may have taken the model out of the registry meanwhile.
    SimulationInfo *info = getSimulationInfo(model);
    if (!info)
        return;
    setModelState(model, ModelState::Finishing);

    const int timestep = timestepOf(model, 0);
    if (info->pauseStep >= 0 && timestep >= info->pauseStep)
        stopSimulation(model);
    setModelState(model, ModelState::Idle);
    if (!getSimulationInfo(model))
        return;

    DoStepper::UpdateDoSteppers(model, nullptr);
    if (!getSimulationInfo(model))
        return;
    broadcastModelEvent("ModelStepFinished", model, jovTools::BROADCAST_ALL);
    broadcastModelEvent(jovString("TimestepFinished-") + jovString::stringFromInt(timestep), model,
                        jovTools::BROADCAST_REGISTERED);
}

void VornikApp::broadcastModelEvent(const jovString &event, VisibleModel *model, int target)
{
    const jovString name = model->getModelName();
    jovTools::Broadcaster broadcaster{jovTools::BroadcastTarget(target)};
    broadcaster.broadcast(event, name, {{"Model", name}}, jovTools::BroadcastTarget(target));
}

void VornikApp::waitForRunningStep(VisibleModel *model)
{
    if (getModelState(model) != ModelState::Stepping)
        return;
    ModelSlotProxy *proxy = getSlotProxy(model);
    if (!proxy)
        return;
    proxy->watcher()->waitForFinished();
    // The watcher's report of the finished step is waiting in the event queue;
    // deliver it now so the step's events come before what follows.
    QCoreApplication::sendPostedEvents(proxy->watcher(), QEvent::FutureCallOut);
}

// ---------------------------------------------------------------------------
// run control

void VornikApp::runSimulation(VisibleModel *model)
{
    if (!model)
        return;
    if (SimulationInfo *info = getSimulationInfo(model)) {
        info->running = 1;
        setSimulationRunning(true);
        wakeStepClock();
    }
    if (jovTools::jovStopwatch *stopwatch = getStopwatch(model))
        stopwatch->reset();
    broadcastModelEvent("SimulationStarted", model, jovTools::BROADCAST_ALL);
}

void VornikApp::stepSimulation(VisibleModel *model, int steps, bool forceStop)
{
    if (!model)
        return;
    SimulationInfo *info = getSimulationInfo(model);
    if (info) {
        const int current = timestepOf(model, -1);
        // Counted wide, and kept to the integer's range: a day near the last
        // and a large count of steps never overflow.
        if (forceStop || info->running == 1) {
            const long long pause = (long long)steps + (info->pauseStep >= 0 ? info->pauseStep : current);
            info->pauseStep = int(std::max<long long>(std::min<long long>(pause, std::numeric_limits<int>::max()),
                                                      std::numeric_limits<int>::min()));
        }
        info->running = 1;
        setSimulationRunning(true);
        wakeStepClock();
    }
    broadcastModelEvent("SimulationStarted", model, jovTools::BROADCAST_ALL);
    if (jovTools::jovStopwatch *stopwatch = getStopwatch(model))
        stopwatch->reset();
}

void VornikApp::stopSimulation(VisibleModel *model)
{
    if (!model)
        return;
    if (SimulationInfo *info = getSimulationInfo(model)) {
        info->running = 0;
        info->pauseStep = -1;
        setSimulationRunning(false);
    }
    broadcastModelEvent("SimulationStopped", model, jovTools::BROADCAST_ALL);
}

void VornikApp::setPauseStep(VisibleModel *model, int step)
{
    if (!model)
        return;
    if (SimulationInfo *info = getSimulationInfo(model))
        info->pauseStep = step;
}

void VornikApp::resetSimulation(VisibleModel *model)
{
    if (!model || !getSimulationInfo(model))
        return;
    if (jovTools::programkeys::flag("confirm.reset")
        && !jovTools::jovPrompt::askYesNoQuestion("Reset?", "Are you sure you want to reset?", true))
        return;

    stopSimulation(model);
    // The model must not be reset while its step runs on a worker.
    waitForRunningStep(model);
    if (!getSimulationInfo(model))
        return;
    model->reset();
    DoStepper::ResetDoSteppersWithModel(model);
    AppServices &services = appServices();
    if (services.setGraphResetInProgress)
        services.setGraphResetInProgress(true);
    broadcastModelEvent("SimulationReset", model, jovTools::BROADCAST_ALL);
    ActionManager::PerformAction(ActionText("updatedosteppers").arg("model", model->getModelName()), model, false,
                                 ActionOrigin::Program);
    if (services.setGraphResetInProgress)
        services.setGraphResetInProgress(false);
}

void VornikApp::configureTimerValues(jovTools::jovXMLElement *element)
{
    if (!element)
        return;
    jovTools::jovXMLElement *interval = element->getFirstChild("IdealStepInterval", "", "", false, false);
    if (!interval) {
        mIdealStepInterval = 1;
        return;
    }
    const double milliseconds = std::trunc(interval->getValue().ToDouble() * 1000.0);
    const double limit = double(std::numeric_limits<int>::max());
    mIdealStepInterval = int(std::min(std::fabs(milliseconds), limit));
}

void VornikApp::setIdealStepInterval(int milliseconds)
{
    mIdealStepInterval = milliseconds;
}

// ---------------------------------------------------------------------------
// run information of the registered models

void VornikApp::addSupportForModel(VisibleModel *model)
{
    if (!model)
        return;
    if (!mSimulationInfo.count(model))
        mSimulationInfo[model] = new SimulationInfo();
    if (!mStopwatches.count(model))
        mStopwatches[model] = new jovTools::jovStopwatch();
}

void VornikApp::removeSupportForModel(VisibleModel *model)
{
    auto info = mSimulationInfo.find(model);
    if (info != mSimulationInfo.end()) {
        delete info->second;
        mSimulationInfo.erase(info);
    }
    auto stopwatch = mStopwatches.find(model);
    if (stopwatch != mStopwatches.end()) {
        delete stopwatch->second;
        mStopwatches.erase(stopwatch);
    }
}

SimulationInfo *VornikApp::getSimulationInfo(VisibleModel *model) const
{
    auto it = mSimulationInfo.find(model);
    return it == mSimulationInfo.end() ? nullptr : it->second;
}

jovTools::jovStopwatch *VornikApp::getStopwatch(VisibleModel *model) const
{
    auto it = mStopwatches.find(model);
    return it == mStopwatches.end() ? nullptr : it->second;
}

} // namespace vornik
