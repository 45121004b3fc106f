// The model performer's dispatch and model choice, and "runsimulation": the
// model is found first (none: 1; stepping: 2), "default..." names the default
// model in any case, actions for a stepping model wait for its step, and run
// modes set the run record as the run buttons expect.
#include "ModelActionTestSupport.h"

#include "action/Commands.h"
#include "app/models/SimulationInfo.h"
#include "model/param/ScalarParameters.h"

using namespace modelactiontest;

namespace {

// Adds nothing to the shared fixture; the separate type only gives these tests their own suite.
class ModelDispatch : public ModelActionFixture
{
};

TEST_F(ModelDispatch, ModelIsFoundByIdOrDefaultBeforeTheName)
{
    // The stub is handed to the registry and not deleted here. Adding it leaves "pond" the
    // default, as the row without a model argument shows.
    auto *other = new StubModel();
    (*app)->addModel("lake", other, false);
    // Each row states the selection of both models, so a command that also touched the wrong one
    // fails too.
    struct Case
    {
        const char *text;
        int result;
        std::string pondSelected;
        std::string lakeSelected;
    } cases[] = {
        {"action=setselectedsite*site=B", 0, "B", "A"},
        {"action=setselectedsite*site=B*model=lake", 0, "A", "B"},
        {"action=setselectedsite*site=B*model=Default2", 0, "B", "A"},
        {"action=setselectedsite*site=B*model=DEFAULT", 0, "B", "A"},
        {"action=setselectedsite*site=B*model=nobody", 1, "A", "A"},
    };
    for (const Case &c : cases) {
        // Both stubs live through all rows. Without this reset the "nobody" row would still see
        // the "B" that the DEFAULT row left in pond.
        model->selected = "A";
        other->selected = "A";
        EXPECT_EQ(perform(c.text), c.result) << c.text;
        EXPECT_EQ(str(model->selected), c.pondSelected) << c.text;
        EXPECT_EQ(str(other->selected), c.lakeSelected) << c.text;
    }
    // A name with a capital letter reaches no performer.
    EXPECT_EQ(perform("action=SetSelectedSite*site=B"), vornik::ActionManager::NoPerformer);
}

TEST_F(ModelDispatch, SteppingModelIsLeftAloneAndModelChoiceFollowsTheModelArgument)
{
    model->setIsProcessingStep(true);
    EXPECT_EQ(performDirectly("action=setselectedsite*site=B"), 2);
    EXPECT_EQ(str(model->selected), "A");
    model->setIsProcessingStep(false);
    // With the step flag cleared, the result 2 gives way to 1 for a model that is not registered.
    EXPECT_EQ(performDirectly("action=setselectedsite*site=B*model=nobody"), 1);

    auto *other = new StubModel();
    (*app)->addModel("lake", other, false);
    // The performer is asked for its choice only and nothing is run, so the actions need no
    // parameterid or value.
    vornik::ActionPerformer *performer = vornik::ActionManager::instance()->getPerformerForName("setparameter");
    std::unique_ptr<vornik::Action> named(vornik::Action::actionFromUrl("action=setparameter*model=lake"));
    std::unique_ptr<vornik::Action> unnamed(vornik::Action::actionFromUrl("action=setparameter*model=nobody"));
    EXPECT_EQ(performer->getModelForAction(named.get(), model), other);
    // Unlike the dispatch, which answers 1 for an unknown model, this choice falls back to the
    // model passed in, even when that is null.
    EXPECT_EQ(performer->getModelForAction(unnamed.get(), model), model);
    EXPECT_EQ(performer->getModelForAction(unnamed.get(), nullptr), nullptr);
}

TEST_F(ModelDispatch, SetParameterOnASteppingModelWaitsAndLandsAfterTheStep)
{
    ZylModel::IntParameter count("count", 4);
    // The stub keeps the address of this local, so the entry is cleared before the test returns.
    model->values["count"] = &count;
    // The step must last long enough for the pump to catch it in progress and for the action to
    // arrive during it.
    model->stepMillis = 150;
    (*app)->stepSimulation(model, 1, true);
    ASSERT_TRUE(apptest::pumpUntil([&] { return model->isProcessingStep(); }));

    EXPECT_EQ(perform("action=setparameter*parameterid=count*value=9"), vornik::ActionManager::Queued);
    // Queued means nothing is written yet: the value stays 4 until events are pumped below.
    EXPECT_EQ(count.getInt(), 4);
    ASSERT_TRUE(apptest::pumpUntil([&] { return count.getInt() == 9; }));
    EXPECT_EQ(model->steps, 1);
    model->values.clear();
}

TEST(ModelCommandRows, RunSimulationKeepsHandlerAndModelChoiceWhateverTheOrder)
{
    // The action manager registers the model choice, the model commands the
    // handler; either may come first.
    vornik::registerModelCommands();
    vornik::registerActionCommands();
    const vornik::Command *row = vornik::Commands::find("runsimulation");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(bool(row->handler));
    EXPECT_TRUE(bool(row->modelChoice));
    // A second registration covers the other order: here the handler is set on a row that already
    // has its model choice, which must survive.
    vornik::registerModelCommands();
    row = vornik::Commands::find("runsimulation");
    EXPECT_TRUE(bool(row->handler));
    EXPECT_TRUE(bool(row->modelChoice));
}

// Reads the outcome of "runsimulation" from the run record of the fixture's model.
class RunSimulation : public ModelActionFixture
{
protected:
    vornik::SimulationInfo *info() { return (*app)->getSimulationInfo(model); }
};

TEST_F(RunSimulation, RunUntilDivisorOrStepSetsThePauseStep)
{
    // A divisor pauses at the next matching step after the current one: with 10, step 25 gives 30,
    // and 30 gives 40, not itself. startstep=3 shifts the series to 13, 23, 33, so 25 gives 33. An
    // untilstep must lie past the current step: at 5, 8 is taken and 5 refused.
    struct Case
    {
        int timestep;
        const char *args;
        int result;
        // -1 stands for no pause step, which refused rows must leave in place.
        int pauseStep;
    } cases[] = {
        {25, "*untildiv=10", 0, 30},
        {25, "*untildiv=10*startstep=3", 0, 33},
        {30, "*untildiv=10", 0, 40},
        {5, "*untilstep=5", 1, -1},
        {5, "*untilstep=8", 0, 8},
        {0, "*untilstep=abc", 1, -1},
        // a divisor or start step no timestep can meet is refused
        {5, "*untildiv=0", 1, -1},
        {5, "*untildiv=10*startstep=12", 1, -1},
    };
    for (const Case &c : cases) {
        (*app)->stopSimulation(model);
        model->run.timestep = c.timestep;
        EXPECT_EQ(perform(std::string("action=runsimulation*mode=run") + c.args), c.result) << c.args;
        EXPECT_EQ(info()->pauseStep, c.pauseStep) << c.args;
        EXPECT_EQ(info()->running, c.result == 0 ? 1 : 0) << c.args;
        (*app)->stopSimulation(model);
        // Waits until the model is idle, so that a step still under way cannot disturb the
        // timestep the next row sets.
        apptest::pumpUntil([&] { return (*app)->getModelState(model) == vornik::ModelState::Idle; });
    }
}

TEST_F(RunSimulation, StepStopResetAndUnknownModes)
{
    model->run.timestep = 7;
    EXPECT_EQ(perform("action=runsimulation*mode=step"), 0);
    // One step from timestep 7 is a run that pauses at 7 + 1 = 8; the run then ends by itself.
    EXPECT_EQ(info()->pauseStep, 8);
    ASSERT_TRUE(apptest::pumpUntil([&] { return info()->running == 0; }));
    EXPECT_EQ(model->steps, 1);

    views.infoWindows = 2;
    EXPECT_EQ(perform("action=runsimulation*mode=stop"), 0);
    EXPECT_EQ(views.infoWindows, 2);
    // "pause" is not a known mode and gives 1, yet the info windows are gone afterwards, while
    // "stop" left both.
    EXPECT_EQ(perform("action=runsimulation*mode=pause"), 1);
    EXPECT_EQ(views.infoWindows, 0);

    EXPECT_EQ(perform("action=runsimulation*mode=step*stepcount=3*forcestop=no"), 0);
    EXPECT_EQ(info()->pauseStep, -1); // a stopped model without force runs on
    // Without a pause step the run would not end by itself, so it is stopped here.
    EXPECT_EQ(perform("action=runsimulation*mode=stop"), 0);
    EXPECT_EQ(info()->running, 0);

    EXPECT_EQ(perform("action=runsimulation*mode=run*model=nobody"), 1);
    EXPECT_EQ(perform("action=runsimulation*mode=reset"), 0);
    EXPECT_EQ(info()->running, 0);
}

} // namespace
