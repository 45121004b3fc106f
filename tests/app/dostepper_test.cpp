// Timestep filters, the do-stepper registry and statistic owners.
#include "model/core/VisibleModel.h"
#include "action/ActionManager.h"
#include "action/ActionQueue.h"
#include "data/DoStepper.h"
#include "app/models/ModelManager.h"
#include "data/ModelUser.h"
#include "data/TimestepFilter.h"
#include "data/StatOwner.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <memory>

using jovTools::jovString;
using vornik::DoStepper;
using vornik::TimestepFilter;

namespace {

// The parser hands back a raw pointer that the caller must free, so it is wrapped at once. The
// result can be null, which the filter cases check before use.
std::unique_ptr<jovTools::jovXMLElement> stepperXml(const char *text)
{
    return std::unique_ptr<jovTools::jovXMLElement>(jovTools::jovXMLElement::createFromString(text, false, true));
}

TEST(TimestepFilter, PassesWhatItsPairsAndRangesAllow)
{
    struct Case {
        const char *xmlText;
        std::vector<int> pass;
        std::vector<int> fail;
    };
    // An empty filter passes every step tried. With base 5 and frequency 10, step 15 passes
    // because 15 - 5 divides by 10, and step 10 fails because 5 does not. Range ends are included.
    // A range and a frequency are alternatives: 100 lies outside 3 to 7 but passes by frequency.
    // With no BaseStep, frequency 2 passes the odd steps, so the default base is not 0.
    const Case cases[] = {
        {"<F/>", {0, 1, 1000}, {}},
        {"<F><TimestepFilterFrequency><BaseStep>5</BaseStep><Frequency>10</Frequency></TimestepFilterFrequency></F>",
         {5, 15, 25},
         {0, 4, 10}},
        {"<F><TimestepFilterRange><MinStep>3</MinStep><MaxStep>7</MaxStep></TimestepFilterRange></F>", {3, 7}, {2, 8, 100}},
        {"<F><TimestepFilterRange><MinStep>3</MinStep><MaxStep>7</MaxStep></TimestepFilterRange>"
         "<TimestepFilterFrequency><BaseStep>0</BaseStep><Frequency>100</Frequency></TimestepFilterFrequency></F>",
         {3, 7, 100, 200},
         {2, 8, 150}},
        {"<F><TimestepFilterFrequency><Frequency>2</Frequency></TimestepFilterFrequency></F>", {1, 3, 5}, {0, 2, 4}},
        {"<F><Timestep>4</Timestep><Timestep>9</Timestep></F>", {4, 9}, {5}},
        {"<F><TimestepFilterFrequency><BaseStep>0</BaseStep><Frequency>0</Frequency></TimestepFilterFrequency></F>",
         {},
         {0, 1}}, // a zero frequency never divides
    };
    for (const Case &c : cases) {
        auto element = stepperXml(c.xmlText);
        // Stops the test here, since the filter below is built from this pointer.
        ASSERT_NE(element, nullptr) << c.xmlText;
        TimestepFilter filter(element.get());
        for (int step : c.pass)
            EXPECT_TRUE(filter.isValidTimestep(step)) << c.xmlText << " step " << step;
        for (int step : c.fail)
            EXPECT_FALSE(filter.isValidTimestep(step)) << c.xmlText << " step " << step;
    }
}

TEST(TimestepFilter, DuplicatesAreStoredOnce)
{
    // The range 3 to 3 and the single step 3 allow the same step. In addValidFreq the frequency
    // comes first and the base second: 20 passes as a multiple of 10 from 0, whereas a frequency
    // of 0 would let nothing through.
    TimestepFilter filter;
    filter.addValidRange(3, 3);
    filter.addValidTimestep(3);
    filter.addValidFreq(10, 0);
    filter.addValidFreq(10, 0);
    EXPECT_TRUE(filter.isValidTimestep(3));
    EXPECT_TRUE(filter.isValidTimestep(20));
}

// Lets a test set the current timestep directly, without running a simulation.
class FakeRun : public ZylModel::VisibleSimulationData
{
public:
    int getGlobalTimestep() const override { return step; }
    int step = 0;
};

// The run is a member, so the pointer handed out stays valid as long as the model does.
class SteppedModel : public ZylModel::VisibleModel
{
public:
    ZylModel::VisibleSimulationData *getVisibleSimulationData() override { return &run; }
    FakeRun run;
};

// Counts both callbacks separately so tests can tell an update from a redraw. ModelUser must stay
// the first base: bases are built in that order, and DoStepper is given this object as its model
// user.
class CountingStepper : public vornik::ModelUser, public DoStepper
{
public:
    explicit CountingStepper(ZylModel::VisibleModel *model) : vornik::ModelUser(model), DoStepper(this) {}
    void updateDoStepper() override { ++updates; }
    void redrawDoStepper() override { ++redraws; }
    int updates = 0;
    int redraws = 0;
};

// The steppers are locals of each test while the models belong to the fixture, so a stepper never
// outlives its model. The stepper registry is shared by all tests, so TearDown empties it to keep
// one test from reaching into the next.
class DoStepperTest : public ::testing::Test
{
protected:
    void TearDown() override { DoStepper::DisableAllDoSteppers(); }
    SteppedModel pond;
    SteppedModel lake;
};

TEST_F(DoStepperTest, OncePerTimestepAndReset)
{
    CountingStepper stepper(&pond);
    // The limit applies to updates only: two passes at step 12 give one update but two redraws.
    stepper.setUpdateOncePerTimestep(true);
    pond.run.step = 12;
    DoStepper::UpdateDoSteppers(nullptr, nullptr);
    DoStepper::UpdateDoSteppers(nullptr, nullptr);
    EXPECT_EQ(stepper.updates, 1);
    EXPECT_EQ(stepper.redraws, 2);
    EXPECT_EQ(stepper.getLastUpdatedTimestep(), 12);
    // Resetting puts the last updated step back to -1, so the same step 12 counts as new and the
    // next pass updates again.
    DoStepper::ResetDoSteppersWithModel(&pond);
    EXPECT_EQ(stepper.getLastUpdatedTimestep(), -1);
    DoStepper::UpdateDoSteppers(&pond, nullptr);
    EXPECT_EQ(stepper.updates, 2);
}

TEST_F(DoStepperTest, SteppingModelOnlyRedraws)
{
    CountingStepper stepper(&pond);
    CountingStepper other(&lake);
    // While its model is processing a step, a stepper is redrawn but not updated.
    pond.setIsProcessingStep(true);
    DoStepper::UpdateDoSteppers(&pond, nullptr);
    EXPECT_EQ(stepper.updates, 0);
    EXPECT_EQ(stepper.redraws, 1);
    EXPECT_EQ(other.redraws, 0); // another model's stepper is passed over entirely
    pond.setIsProcessingStep(false);
    // The second argument names a stepper to leave out. The null model covers steppers of every
    // model, so the one on the lake is updated.
    DoStepper::UpdateDoSteppers(nullptr, &stepper); // skipped entirely
    EXPECT_EQ(stepper.redraws, 1);
    EXPECT_EQ(other.updates, 1);
}

TEST_F(DoStepperTest, FilterGatesUpdates)
{
    CountingStepper stepper(&pond);
    auto element = stepperXml("<Graph><ValidSteps><Step>5</Step></ValidSteps></Graph>");
    // Both bases have a configureWithXML, so the call must name DoStepper; without that the lookup
    // is ambiguous and does not compile.
    stepper.DoStepper::configureWithXML("graph1", element.get());
    // Step 4 is not in ValidSteps, so the pass makes no update; step 5 is, and the next pass does.
    pond.run.step = 4;
    DoStepper::UpdateDoSteppers(nullptr, nullptr);
    EXPECT_EQ(stepper.updates, 0);
    pond.run.step = 5;
    DoStepper::UpdateDoSteppers(nullptr, nullptr);
    EXPECT_EQ(stepper.updates, 1);
}

TEST_F(DoStepperTest, UpdateById)
{
    CountingStepper stepper(&pond);
    stepper.setDoStepperId("table1");
    EXPECT_EQ(DoStepper::GetDoStepperWithId("table1"), &stepper);
    EXPECT_EQ(DoStepper::GetDoStepperWithId(""), nullptr);
    EXPECT_EQ(DoStepper::GetDoStepperWithId("nosuch"), nullptr);

    // Updating by id is narrower than a full pass: it calls the update without a redraw and does
    // not record the timestep, which stays at -1.
    DoStepper::UpdateDoStepperWithId("table1", nullptr);
    EXPECT_EQ(stepper.updates, 1);
    EXPECT_EQ(stepper.redraws, 0);
    EXPECT_EQ(stepper.getLastUpdatedTimestep(), -1);
    // The rule for a model in the middle of a step holds here too: the call turns into a redraw.
    pond.setIsProcessingStep(true);
    DoStepper::UpdateDoStepperWithId("table1", nullptr);
    EXPECT_EQ(stepper.redraws, 1);
    pond.setIsProcessingStep(false);
    // Unknown and empty ids are ignored quietly.
    DoStepper::UpdateDoStepperWithId("nosuch", nullptr);
    DoStepper::UpdateDoStepperWithId("", nullptr);

    vornik::ActionManager::Init();
    vornik::ActionQueue queue(nullptr, nullptr);
    // Given a queue, the call adds one action to it instead of updating at once, so the update
    // count stays at 1.
    DoStepper::UpdateDoStepperWithId("table1", &queue);
    ASSERT_EQ(queue.size(), 1);
    EXPECT_EQ(stepper.updates, 1); // only queued
    vornik::ActionManager::Release();
}

TEST_F(DoStepperTest, DisabledSteppersAreNoLongerReached)
{
    CountingStepper stepper(&pond);
    stepper.setDoStepperId("graph2");
    // The stepper object is still alive, but neither full passes nor a lookup by its id can find
    // it any more.
    DoStepper::DisableAllDoSteppers();
    DoStepper::UpdateDoSteppers(nullptr, nullptr);
    DoStepper::RedrawDoSteppers();
    EXPECT_EQ(stepper.updates + stepper.redraws, 0);
    EXPECT_EQ(DoStepper::GetDoStepperWithId("graph2"), nullptr);
}

TEST(StatOwner, LoadsStatsOnlyForKnownModels)
{
    // The registry is never passed to the StatOwner; simply existing makes it the one in which
    // model ids are looked up, so it has to be created first.
    vornik::ModelManager registry;
    registry.addModel("pond", new ZylModel::VisibleModel(), true);
    // Of the three entries, the one without a Model element and the one naming pond load; only
    // nosuch is dropped.
    auto element = stepperXml("<View><Stat><Model>nosuch</Model></Stat><Stat><Type>count</Type></Stat>"
                       "<Stat><Model>pond</Model></Stat></View>");
    vornik::StatOwner owner(element.get());
    EXPECT_EQ(owner.getStats().size(), 2u); // the unknown model is reported and skipped
    // Loading appends instead of replacing, so the same XML again takes the count from 2 to 4.
    owner.loadStats(element.get());
    EXPECT_EQ(owner.getStats().size(), 4u);
    owner.clearStats();
    EXPECT_TRUE(owner.getStats().empty());
    // Clearing an already empty list is allowed.
    owner.clearStats();
}

} // namespace
