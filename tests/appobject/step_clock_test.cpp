// The step clock and run control: running, stepping to a pause step,
// stopping, resetting, the order of the announced events, one step at a time
// per model, and what happens once the program quits.
#include "AppTestSupport.h"

#include "app/models/ModelSlotProxy.h"
#include "app/models/SimulationInfo.h"
#include "jovTools/events/jovStopwatch.h"
#include "action/ActionManager.h"
#include "jovTools/events/jovTimer.h"
#include "jovTools/xml/jovXMLElement.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/base/jovPrompt.h"
#include "model/core/EngineLimits.h"
#include "model/core/Model.h"
#include "model/core/SimulationSite.h"
#include "model/core/StepStop.h"
#include "model/organism/SpeciesImp.h"
#include "model/rule/BehaviorRule.h"

#include <QFutureWatcher>
#include <QWidget>

#include <limits>
#include <stdexcept>

using namespace apptest;
using vornik::ModelState;
using vornik::SimulationInfo;

namespace {

// A model whose first step fails with an exception.
class FailingOnceModel : public CountingModel
{
public:
    VisibleModel *doStep() override
    {
        // Counts calls, while steps in the base class moves only when a call gets past the
        // exception: once steps is 3, attempts is 4.
        if (++attempts == 1)
            throw std::runtime_error("site rule failed");
        return CountingModel::doStep();
    }
    std::atomic<int> attempts{0};
};

// Takes the model out of the registry when its step's event is replayed.
class DeletingListener : public jovTools::Listener
{
public:
    // Listens to the step events of all models and removes the one named by mId whichever model
    // sent the event. Only the pointer to the name is kept, so the name must outlive the listener;
    // the tests pass a literal.
    DeletingListener(vornik::VornikApp *app, const char *id) : jovTools::Listener(nullptr), mApp(app), mId(id)
    {
        registerAsListener("StepEvent", "ALL_MODELS");
    }
    void listen(ListenerEvent, void *) override { mApp->deleteModel(mId); }

private:
    vornik::VornikApp *mApp;
    const char *mId;
};

// A behaviour rule counting its turns, whose first turn is long: it lasts
// until running steps are told to stop (or a generous while has passed).
class LongFirstTurn : public ZylModel::BehaviorRule
{
public:
    bool doRule(ZylModel::Individual *, ZylModel::SimulationSite *) override
    {
        // Turns after the first return at once, so a step that wrongly went on would push the
        // counter far above one in a moment.
        if (++turns == 1) {
            QDeadlineTimer deadline(10000);
            while (!ZylModel::runningStepsStopped() && !deadline.hasExpired())
                QThread::msleep(1);
        }
        return true;
    }
    std::atomic<int> turns{0};
};

class AppStepClock : public AppFixture
{
protected:
    // Registers a new counting model under the given id. The delay is how long each step takes,
    // and withRun set to false gives a model without a run, whose timestep cannot be read.
    CountingModel *addModel(const char *id, int stepMillis = 0, bool withRun = true)
    {
        auto *model = new CountingModel(stepMillis, withRun);
        (*app)->addModel(id, model, false);
        return model;
    }

    // Gives true or false once a registered model has been started or stopped, and an empty string
    // while nothing has set the holder.
    std::string running() const
    {
        return str(jovTools::jovDataHolder::getDataHolderValue("SimulationRunning", ""));
    }
};

TEST_F(AppStepClock, RegisteredModelGetsStoppedRecordAndLosesItWhenDeleted)
{
    start();
    auto *model = addModel("pond");
    SimulationInfo *info = (*app)->getSimulationInfo(model);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->running, 0);
    // A pause step of -1 means that none is set.
    EXPECT_EQ(info->pauseStep, -1);
    EXPECT_NE((*app)->getStopwatch(model), nullptr);

    (*app)->deleteModel("pond");
    // The pointer serves only as a lookup key from here on; the test does not read the model after
    // its deletion.
    EXPECT_EQ((*app)->getSimulationInfo(model), nullptr);
    EXPECT_EQ((*app)->getStopwatch(model), nullptr);
}

TEST_F(AppStepClock, RunStepsOnWorkersUntilStopped)
{
    start();
    auto *model = addModel("pond");
    EventLog log({"SimulationStarted", "SimulationStopped"});

    (*app)->runSimulation(model);
    EXPECT_EQ(running(), "true");
    ASSERT_TRUE(pumpUntil([&] { return model->steps >= 5; }));
    EXPECT_FALSE(model->ranOnMainThread);

    (*app)->stopSimulation(model);
    EXPECT_EQ(running(), "false");
    // Stopping only prevents further steps. One that is already on a worker may still finish, so
    // the count is read after the model is idle; reading it earlier could miss that last step.
    ASSERT_TRUE(pumpUntil([&] { return (*app)->getModelState(model) == ModelState::Idle; }));
    const int stepsAtStop = model->steps;
    pumpFor(60);
    EXPECT_EQ(model->steps, stepsAtStop);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"simulationstarted:pond", "simulationstopped:pond"}));
}

TEST_F(AppStepClock, StepToPauseStepAnnouncesEventsInOrder)
{
    start();
    auto *model = addModel("pond");
    // Names are subscribed for five timesteps although three are expected, so that a step too many
    // would appear in the log.
    std::vector<std::string> names = {"SimulationStarted", "SimulationStopped", "ModelStepFinished", "StepEvent"};
    for (const std::string &name : timestepNames(5))
        names.push_back(name);
    EventLog log(names);

    (*app)->stepSimulation(model, 3, true);
    EXPECT_EQ((*app)->getSimulationInfo(model)->pauseStep, 3);
    ASSERT_TRUE(pumpUntil([&] { return (*app)->getSimulationInfo(model)->running == 0; }));
    // The record shows the stop before the last announcements are necessarily through, and any
    // surplus step needs time to show up, so events are processed a little longer before the log
    // is compared.
    pumpFor(60);

    EXPECT_EQ(model->steps, 3);
    EXPECT_EQ(running(), "false");
    EXPECT_EQ((*app)->getSimulationInfo(model)->pauseStep, -1);
    // For each step the events recorded during it come first, then the general announcement, then
    // the numbered one. On the last step the stop is announced between the replayed event and
    // those two.
    const std::vector<std::string> expected = {
        "simulationstarted:pond",
        "stepevent#1", "modelstepfinished:pond", "timestepfinished-1:pond",
        "stepevent#2", "modelstepfinished:pond", "timestepfinished-2:pond",
        "stepevent#3", "simulationstopped:pond", "modelstepfinished:pond", "timestepfinished-3:pond",
    };
    EXPECT_EQ(log.entries, expected);
}

TEST_F(AppStepClock, PauseStepArithmeticOfStepSimulation)
{
    struct Case
    {
        const char *what;
        bool running;
        int pauseStep;
        int timestep;
        int steps;
        bool forceStop;
        int expectedPause;
    };
    // A pause step already set is moved on by the given steps: 20 + 5 = 25, and 30 + 5 = 35.
    // Without one, a running or force-stopped model counts from its timestep: 7 + 2 = 9, and 10 +
    // 5 = 15. A stopped model without force stop keeps -1. Sums above the largest int, such as
    // that value minus 3 plus 10, stay at the largest int.
    const Case cases[] = {
        {"stopped, no pause step, force stop", false, -1, 10, 5, true, 15},
        {"running with a pause step moves it on", true, 20, 12, 5, false, 25},
        {"running without pause step counts from now", true, -1, 7, 2, false, 9},
        {"stopped without force stop runs on", false, -1, 10, 5, false, -1},
        {"stopped with a pause step set, force stop", false, 30, 10, 5, true, 35},
        {"a day near the integer's limit stops at the limit", false, -1, std::numeric_limits<int>::max() - 3, 10,
         true, std::numeric_limits<int>::max()},
        {"a pause step near the limit moved on", true, std::numeric_limits<int>::max() - 1, 12,
         std::numeric_limits<int>::max(), false, std::numeric_limits<int>::max()},
    };
    start();
    (*app)->setIdealStepInterval(1000000000); // nothing steps during the test
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto *model = addModel("pond");
        model->run.timestep = c.timestep;
        SimulationInfo *info = (*app)->getSimulationInfo(model);
        // The record is written directly to put the model into the row's state without any start
        // or stop event.
        info->running = c.running ? 1 : 0;
        info->pauseStep = c.pauseStep;
        (*app)->stepSimulation(model, c.steps, c.forceStop);
        EXPECT_EQ(info->running, 1);
        EXPECT_EQ(info->pauseStep, c.expectedPause);
        EXPECT_EQ(running(), "true");
        (*app)->deleteModel("pond");
    }
}

// A run that reaches the last day a run counts to stops there with one
// alert; its day never goes past it.
TEST_F(AppStepClock, RunStopsAtTheLastDayAndSaysSo)
{
    RecordedAlerts alerts;
    start();
    jovTools::jovPromptSink *before = jovTools::jovPrompt::sink();
    jovTools::jovPrompt::setSink(&alerts);
    (*app)->setIdealStepInterval(0);
    auto *model = addModel("pond");
    // Starting two days below the limit leaves room for exactly two steps.
    model->run.timestep = ZylModel::kLastTimestep - 2;
    (*app)->runSimulation(model);
    const bool stopped = pumpUntil([&] { return (*app)->getSimulationInfo(model)->running == 0; });
    pumpFor(60);
    // The sink points to a local object, so the old one is put back before the first ASSERT, which
    // could leave the function early and leave the pointer dangling.
    jovTools::jovPrompt::setSink(before);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(model->steps, 2);
    EXPECT_EQ(model->run.timestep, ZylModel::kLastTimestep);
    EXPECT_EQ(running(), "false");
    // Comparing the whole list also proves that the alert came once, although the clock kept
    // ticking after the stop.
    EXPECT_EQ(alerts.said, std::vector<std::string>{"Error: The run of pond has reached day 1000000000, the last a "
                                                    "run counts to: it stops there."});
}

TEST_F(AppStepClock, ModelWithoutRunAnnouncesTimestepZero)
{
    start();
    auto *model = addModel("bare", 0, false);
    EventLog log({"ModelStepFinished", "TimestepFinished-0"});
    (*app)->stepSimulation(model, 1, true); // pause step 1 + (-1) = 0: stops after its first step
    ASSERT_TRUE(pumpUntil([&] { return log.entries.size() >= 2; }));
    pumpFor(30);
    EXPECT_EQ(model->steps, 1);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"modelstepfinished:bare", "timestepfinished-0:bare"}));
}

TEST_F(AppStepClock, StepsOfOneModelNeverOverlap)
{
    start();
    (*app)->setIdealStepInterval(0);
    // A step of 4 ms outlasts the clock's 1 ms tick, and the interval of zero makes each tick want
    // a new step, so ticks keep arriving in the middle of a step. With two models the workers have
    // parallel work, yet each model's highest count of simultaneous steps must stay at one.
    auto *slow = addModel("slow", 4);
    auto *other = addModel("other", 4);
    (*app)->runSimulation(slow);
    (*app)->runSimulation(other);
    // Forced ticks on top of the clock's own try to hand out more steps.
    ASSERT_TRUE(pumpUntil([&] {
        (*app)->doStep(true);
        return slow->steps >= 15 && other->steps >= 15;
    }));
    (*app)->stopSimulation(slow);
    (*app)->stopSimulation(other);
    EXPECT_EQ(slow->maxInStep, 1);
    EXPECT_EQ(other->maxInStep, 1);
}

TEST_F(AppStepClock, IntervalDecidesWhenTheTickHandsOutAStep)
{
    start();
    auto *model = addModel("pond");
    (*app)->setIdealStepInterval(1000000000);
    (*app)->runSimulation(model);
    (*app)->doStep(false);
    // An unforced tick respects the interval, so a running model stays idle until enough time has
    // passed.
    EXPECT_EQ((*app)->getModelState(model), ModelState::Idle);

    (*app)->setIdealStepInterval(0);
    (*app)->doStep(false);
    // No events are processed between the tick and this check. A step already finished on its
    // worker therefore still counts as stepping, because the state changes only when the result is
    // delivered.
    EXPECT_EQ((*app)->getModelState(model), ModelState::Stepping);
    ASSERT_TRUE(pumpUntil([&] { return model->steps >= 1; }));
    (*app)->stopSimulation(model);
}

TEST_F(AppStepClock, ForcedTickStepsStoppedModels)
{
    start();
    (*app)->setIdealStepInterval(0);
    auto *model = addModel("pond");
    (*app)->doStep(true);
    ASSERT_TRUE(pumpUntil([&] { return (*app)->getModelState(model) == ModelState::Idle && model->steps == 1; }));
    // The forced tick gives one step without starting the model, so no further steps follow.
    EXPECT_EQ((*app)->getSimulationInfo(model)->running, 0);
}

TEST_F(AppStepClock, ResetWaitsForTheRunningStepAndComesAfterIt)
{
    start();
    auto *model = addModel("pond", 150);
    std::vector<std::string> names = {"SimulationStopped", "SimulationReset", "ModelStepFinished"};
    EventLog log(names);
    (*app)->runSimulation(model);
    // The step lasts 150 ms. Waiting until the model is inside it makes sure that the reset really
    // meets a running step.
    ASSERT_TRUE(pumpUntil([&] { return model->inStep == 1; }));

    (*app)->resetSimulation(model);
    // Checked without processing events first: resetSimulation() itself waits for the step to end
    // and returns only after the model has been reset.
    EXPECT_EQ(model->resets, 1);
    EXPECT_FALSE(model->resetMetRunningStep);
    EXPECT_EQ(model->run.timestep, 0);
    EXPECT_EQ((*app)->getSimulationInfo(model)->running, 0);
    // The finished step may still have a notice in the event queue; processing events here shows
    // that it is not delivered a second time after the reset.
    pumpFor(80);
    const std::vector<std::string> expected = {"simulationstopped:pond", "modelstepfinished:pond",
                                               "simulationreset:pond"};
    EXPECT_EQ(log.entries, expected); // the step is delivered once, before the reset
    EXPECT_EQ((*app)->getModelState(model), ModelState::Idle);
}

TEST_F(AppStepClock, AFailedStepDoesNotLeaveTheModelBusy)
{
    start();
    auto *model = new FailingOnceModel();
    (*app)->addModel("pond", model, false);
    testing::internal::CaptureStderr();
    (*app)->runSimulation(model);
    // The result is kept in a variable so that the captured error output can be released before
    // any check ends the test. If the exception left the model marked as stepping, no further step
    // would be handed out and the count would never reach three.
    const bool stepped = pumpUntil([&] { return model->steps >= 3; });
    (*app)->stopSimulation(model);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stepped);
    EXPECT_NE(err.find("site rule failed"), std::string::npos) << err;
}

TEST_F(AppStepClock, ModelDeletedWhileItsEventsReplayIsNotAnnounced)
{
    start();
    auto *model = addModel("pond");
    EventLog log({"ModelStepFinished", "SimulationStopped", "TimestepFinished-1"});
    // The listener acts while the events of the first step are replayed, that is, between the step
    // and its announcement. The model is then gone, so neither the step nor a stop may be
    // announced.
    DeletingListener deleter(app->get(), "pond");
    (*app)->runSimulation(model);
    ASSERT_TRUE(pumpUntil([&] { return (*app)->getModel("pond") == nullptr; }));
    pumpFor(40);
    EXPECT_TRUE(log.entries.empty());
    // Deleting takes the model out of the registry but keeps the object, so its counter can still
    // be read here. That holds only until releaseDeletedModels(), which therefore comes last.
    EXPECT_EQ(model->steps, 1);
    (*app)->releaseDeletedModels();
}

TEST_F(AppStepClock, ConfirmedResetWithoutWindowSystemDoesNotReset)
{
    start({{"confirm.reset", "true"}});
    auto *model = addModel("pond");
    (*app)->setIdealStepInterval(1000000000);
    (*app)->runSimulation(model);
    EventLog log({"SimulationReset"});
    (*app)->resetSimulation(model);
    EXPECT_EQ(model->resets, 0);
    // With nobody to ask, the question is answered with no, and a refused reset must leave the run
    // going, not just the data untouched.
    EXPECT_EQ((*app)->getSimulationInfo(model)->running, 1);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("PROMPT_USER_RESPONSE", "")), "no");
}

TEST_F(AppStepClock, NullAndUnknownModelsAreHarmless)
{
    start();
    EventLog log({"SimulationStarted", "SimulationStopped", "SimulationReset"});
    (*app)->runSimulation(nullptr);
    (*app)->stepSimulation(nullptr, 3, true);
    (*app)->stopSimulation(nullptr);
    (*app)->setPauseStep(nullptr, 4);
    (*app)->resetSimulation(nullptr);
    EXPECT_TRUE(log.entries.empty());

    // This model was never registered, so it has no record to start, stop or pause. A start is
    // still announced under the model's own name, but the SimulationRunning holder stays unset.
    CountingModel stranger;
    (*app)->resetSimulation(&stranger);
    (*app)->setPauseStep(&stranger, 4);
    EXPECT_EQ(stranger.resets, 0);
    (*app)->runSimulation(&stranger); // only announces
    EXPECT_EQ(log.entries, std::vector<std::string>{"simulationstarted:ZylTumbal Model"});
    EXPECT_TRUE(str(jovTools::jovDataHolder::getDataHolderValue("SimulationRunning", "")).empty());
}

TEST_F(AppStepClock, SetPauseStepStopsARunningModelThere)
{
    start();
    auto *model = addModel("pond");
    (*app)->setPauseStep(model, 4);
    (*app)->runSimulation(model);
    EXPECT_EQ((*app)->getSimulationInfo(model)->pauseStep, 4); // run keeps the pause step
    ASSERT_TRUE(pumpUntil([&] { return (*app)->getSimulationInfo(model)->running == 0; }));
    pumpFor(30);
    EXPECT_EQ(model->steps, 4);
}

TEST_F(AppStepClock, TimerElementSetsTheIdealInterval)
{
    struct Case
    {
        const char *xml;
        int expected;
    };
    // The element gives seconds, and the interval is their absolute value in whole milliseconds
    // with the rest cut off: -0.05 gives 50, and 0.0019 gives 1. If the entry is missing the
    // interval becomes 1, and the 777 set beforehand does not survive.
    const Case cases[] = {
        {"<Timer><IdealStepInterval>-0.05</IdealStepInterval></Timer>", 50},
        {"<Timer><IdealStepInterval>0.25</IdealStepInterval></Timer>", 250},
        {"<Timer><IdealStepInterval>0.0019</IdealStepInterval></Timer>", 1},
        {"<Timer><IdealStepInterval>0</IdealStepInterval></Timer>", 0},
        {"<Timer><Other>3</Other></Timer>", 1},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        (*app)->setIdealStepInterval(777);
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(c.xml));
        ASSERT_NE(element, nullptr);
        (*app)->configureTimerValues(element.get());
        EXPECT_EQ((*app)->getIdealStepInterval(), c.expected);
    }
    (*app)->setIdealStepInterval(-5); // taken as given
    EXPECT_EQ((*app)->getIdealStepInterval(), -5);
}

TEST_F(AppStepClock, FinishedStepsAreNotDeliveredOnceQuitting)
{
    start();
    auto *model = addModel("pond", 120);
    EventLog log({"ModelStepFinished", "StepEvent"});
    (*app)->runSimulation(model);
    ASSERT_TRUE(pumpUntil([&] { return model->inStep == 1; }));
    (*app)->quitApp();
    // Waits until the worker has really finished, so the empty log means that the result was
    // withheld and not that it was late. The state stays at stepping because the delivery would
    // have changed it.
    ASSERT_TRUE(pumpUntil([&] { return model->inStep == 0 && !model->isProcessingStep(); }));
    pumpFor(60);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ((*app)->getModelState(model), ModelState::Stepping);
}

// Quitting while the step of a large population runs: the windows go at
// once, and the step takes no turn after the one it is in.
TEST_F(AppStepClock, QuittingStopsARunningStepAtItsNextIndividual)
{
    start();
    // A real model is used, because the stop is noticed between the turns of single individuals
    // inside its own step.
    auto *model = new ZylModel::Model;
    ASSERT_NE(model->addSite("Pond", false, jovTools::jovRect(0.0f, 100.0f, 0.0f, 100.0f), -1, false, 0.0f, true),
              nullptr);
    auto *species = static_cast<ZylModel::SpeciesImp *>(model->addSpecies("Duckweed", -1));
    auto *rule = new LongFirstTurn;
    species->setBehaviorRules(rule, nullptr);
    // The site is fetched from the simulation data, so this has to come before the lookup below.
    model->createSimulationData(true);
    ZylModel::SimulationSite *site = model->getVisibleSimulationData()->getSimulationSite("Pond");
    ASSERT_NE(site, nullptr);
    const int population = 50000;
    for (int i = 0; i < population; ++i) {
        // Spreads the individuals over the 100 by 100 site: i % 100 gives x from 0 to 99, and the
        // integer division i / 500 gives y from 0 to 99. For i = 12345 the position is (45, 24).
        jovTools::jovPosition p(float(i % 100), float(i / 500));
        site->createIndividual(species, p, false);
    }
    (*app)->addModel("pond", model, false);
    QWidget *window = (*app)->getMainWindow();
    ASSERT_TRUE(window && window->isVisible());

    (*app)->runSimulation(model);
    ASSERT_TRUE(pumpUntil([&] { return rule->turns > 0; }));
    (*app)->quitApp();
    // Checked without processing events, so the window has to be hidden by quitApp() itself and
    // not after the step has ended.
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return !model->isProcessingStep(); }));
    // One turn out of 50000 was taken, and the timestep is still 0: a step that was broken off
    // does not count as a day.
    EXPECT_EQ(rule->turns, 1);
    EXPECT_EQ(model->getGlobalTimestep(), 0);
}

TEST_F(AppStepClock, ClockSleepsWhileNothingNeedsItAndWakesForWork)
{
    start();
    auto *model = addModel("pond");
    jovTools::jovTimer *clock = (*app)->getStepTimer();
    auto asleep = [&] { return !clock->isRunning(); };

    // Nothing to do after start-up: the first tick puts the clock to sleep.
    ASSERT_TRUE(pumpUntil(asleep)) << "an idle program keeps its 1 ms clock running";
    EXPECT_FALSE((*app)->stepClockNeeded());

    struct Case
    {
        const char *what;
        std::function<void()> begin;
        std::function<bool()> done; // the work the woken clock must finish
    };
    EventLog log({"HeldDone", "TimedDone"});
    auto heard = [&log](const std::string &name) {
        for (const std::string &entry : log.entries) {
            // Compares only the beginning of an entry, since the sender follows the event name
            // after a colon. The names are passed in lower case, as the log stores them.
            if (entry.compare(0, name.size(), name) == 0)
                return true;
        }
        return false;
    };
    const Case cases[] = {
        {"an action held in the queue",
         [] { vornik::ActionManager::PerformAction("action=broadcastmessage*eventid=HeldDone*queue=true", nullptr, false, vornik::ActionOrigin::Program); },
         [&] { return heard("helddone"); }},
        {"a running model",
         [&] { (*app)->runSimulation(model); },
         [&] {
             // This check also acts: a running model would keep the clock awake for good, so it is
             // stopped after three steps to let the row end with the clock asleep.
             if (model->steps < 3)
                 return false;
             (*app)->stopSimulation(model);
             return true;
         }},
        {"a model stepping to its pause step",
         [&] { (*app)->stepSimulation(model, 2, true); },
         [&] { return (*app)->getSimulationInfo(model)->running == 0; }},
        {"an action waiting for a timestep",
         [&] {
             // The earlier rows have already moved the model's day on, so the target is worked out
             // from the current timestep. Two days ahead matches the two steps started right after
             // it.
             vornik::ActionManager::PerformAction(
                 "action=broadcastmessage*eventid=TimedDone*model=pond*timestep="
                     + jovString::stringFromInt(model->run.timestep + 2),
                 nullptr, false, vornik::ActionOrigin::Program);
             (*app)->stepSimulation(model, 2, true);
         },
         [&] { return heard("timeddone"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(asleep());
        c.begin();
        // Checked before any events are processed: the request itself must wake the clock, since a
        // sleeping clock has no tick that could notice new work.
        EXPECT_TRUE(clock->isRunning());
        EXPECT_TRUE((*app)->stepClockNeeded());
        ASSERT_TRUE(pumpUntil(c.done));
        ASSERT_TRUE(pumpUntil(asleep)) << "the clock runs on after the work is done";
        EXPECT_EQ(clock->qtTimer.interval(), 1);
    }

    // Once quitting, nothing wakes it.
    (*app)->quitApp();
    (*app)->runSimulation(model);
    // After quitting, even a direct request to run a model must leave the clock stopped.
    EXPECT_FALSE(clock->isRunning());
}

} // namespace
