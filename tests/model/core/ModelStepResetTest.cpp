// The model's step, initialisation and the three reset modes, and how it
// creates and inserts sites and environments.
#include "model/core/Model.h"
#include "model/core/StepStop.h"
#include "model/core/ZylModelException.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ParameterOwnerImp.h"
#include "model/population/PopulationRule.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationData.h"
#include "model/site/SimulationSiteImp.h"
#include "model/siterule/ModelRule.h"
#include "model/siterule/SiteRule.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"

#include <gtest/gtest.h>

#include <thread>

namespace ZylModel {

// Reaches the model's owned lists, which only loading and editing fill.
class ModelTestAccess
{
public:
    // Returns the model's own list by reference, so the order read through it is the order the
    // model holds.
    static std::vector<ModelSiteImp *> &sites(Model &model) { return model.mSites; }
    static std::vector<Environment *> &environments(Model &model) { return model.mEnvironments; }
    static void addSpecies(Model &model, SpeciesImp *species) { model.mSpecies.push_back(species); }
    static void addSimModelRule(Model &model, ModelRule *rule) { model.mSimModelRules.push_back(rule); }
    static void addInitModelRule(Model &model, ModelRule *rule) { model.mInitModelRules.push_back(rule); }
    // Lets a test aim the reload mode at a file that cannot be read, without saving or loading a
    // run first.
    static void setRunFile(Model &model, const jovTools::jovString &file) { model.mCurrentSimulationDataFile = file; }
};

} // namespace ZylModel

namespace model_step_reset_test {

using namespace ZylModel;
using jovTools::jovString;

namespace {

// Names in the order the rules were reset. The order is part of what the tests check, so sorting
// or removing duplicates here would hide a change.
std::vector<jovString> gResetRules;
void recordRuleReset(ParameterOwnerImp *rule)
{
    gResetRules.push_back(rule->getName());
}

// A model rule that notes the global timesteps it ran at and its resets.
class RecordingModelRule : public ModelRule
{
public:
    // Notes the timestep as it stands while the rule runs. The global timestep moves on
    // afterwards, so the first step is recorded as 0 and not 1.
    void doRule(SimulationData *data) override { timesteps.push_back(data->getGlobalTimestep()); }
    void resetRule() override { ++resets; }
    std::vector<int> timesteps;
    int resets = 0;
};

// Stands for an owner that is neither a rule nor a timer. It gets no model when built, so it takes
// part in resets only once a test registers it.
class CountingOwner : public ParameterOwnerImp
{
public:
    CountingOwner() : ParameterOwnerImp("Owner", nullptr) {}
    void reset() override { ++resets; }
    int resets = 0;
};

jovTools::jovRect square(float side)
{
    return jovTools::jovRect(jovTools::jovPosition(0.0f, 0.0f), jovTools::jovPosition(side, side));
}

std::vector<jovString> siteNames(Model &model)
{
    std::vector<jovString> names;
    for (ModelSiteImp *site : ModelTestAccess::sites(model))
        names.push_back(site->getName());
    return names;
}

// Two sites A and B, one species with a rule of each list at A, a site rule
// at A, a simulation and an initialisation model rule and a registered owner.
struct Fixture
{
    Model model;
    ModelSiteImp *a = nullptr;
    ModelSiteImp *b = nullptr;
    // Created here and put in the model's rule lists by the constructor. The pointers are kept so
    // that tests can read the recordings afterwards.
    RecordingModelRule *simRule = new RecordingModelRule;
    RecordingModelRule *initRule = new RecordingModelRule;
    // Declared after the model and so destroyed before it. The destructor has to take it out of
    // the registry while both are still alive.
    CountingOwner owner;
    Model::RuleResetter engineResetter = nullptr;

    Fixture()
    {
        gResetRules.clear();
        // The setter returns the resetter it replaces. That one is kept and put back in the
        // destructor, since the setting is shared by all models.
        engineResetter = Model::setRuleResetter(recordRuleReset);
        // addSiteRule makes rules by kind name, so the kind must be known before the call below
        // asks for it.
        SiteRule::kinds().add("StepTestSiteRule", [](const jovString &nickname, VisibleModel *model, ModelSite *) {
            return new SiteRule("StepTestSiteRule", nickname, model);
        });
        // A is added first and thereby becomes the selected site. The tests of the selected-site
        // modes depend on this order.
        a = static_cast<ModelSiteImp *>(model.addSite("A", false, square(10.0f), -1, false, 0.0f, false));
        b = static_cast<ModelSiteImp *>(model.addSite("B", false, square(10.0f), -1, false, 0.0f, false));
        a->addSiteRule("StepTestSiteRule", &model, -1, "siteRule");
        auto *species = new SpeciesImp("Fish");
        const std::vector<ModelSite *> atA{a};
        // The four rules share a kind and differ in nickname, which is what getName returns and
        // recordRuleReset stores. That lets a test see which list was reset, and when.
        species->addSimPopRule(new PopulationRule("Kind", "simPop", &model), atA);
        species->addInitPopRule(new PopulationRule("Kind", "initPop", &model), atA);
        species->addSimImmRule(new ImmigrationRule("Kind", "simImm", &model), atA);
        species->addInitImmRule(new ImmigrationRule("Kind", "initImm", &model), atA);
        ModelTestAccess::addSpecies(model, species);
        ModelTestAccess::addSimModelRule(model, simRule);
        ModelTestAccess::addInitModelRule(model, initRule);
        model.registerParameterOwner(&owner);
        // Sites, species and rules are in place before the run is created and initialised.
        // Initialising runs initRule once, at timestep 0, which is the one run later tests start
        // counting from.
        model.createSimulationData(true);
        model.initialize();
    }
    ~Fixture()
    {
        model.removeParameterOwner(&owner);
        Model::setRuleResetter(engineResetter);
    }
    void steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The flag has to be raised again each time round, because doStep lowers it when it
            // ends.
            model.setIsProcessingStep(true);
            // Each step runs on a thread of its own and is joined before the next begins. Steps
            // therefore never overlap, and results can be read without locking once this returns.
            std::thread worker([this] { model.doStep(); });
            worker.join();
        }
    }
    unsigned siteTimestep(ModelSiteImp *site) { return site->getSimulationSiteImp()->getTimestep(); }
};

TEST(ModelStep, WithoutARunOnlyTheFlagMoves)
{
    Model model;
    int signals = 0;
    QObject::connect(&model, &Model::modelStepProcessingFinished, [&](Model *) { ++signals; });
    // Even with no run to step, the call returns the model itself and lowers the flag, but it
    // sends no finished signal.
    EXPECT_EQ(model.doStep(), static_cast<VisibleModel *>(&model));
    EXPECT_FALSE(model.isProcessingStep());
    EXPECT_EQ(signals, 0);
    model.initialize();
    model.setTimestep(7);
    model.reset();
    // Without a run the global timestep reads as -1, and the 7 set above was not kept.
    EXPECT_EQ(model.getGlobalTimestep(), -1);
}

TEST(ModelStep, StepsAdvanceSitesThenModelRulesThenTheGlobalTimestep)
{
    Fixture f;
    ASSERT_TRUE(f.model.setSiteSimulationMode(SimulateSelectedSite)); // only A simulates
    int signals = 0;
    Model *signalled = nullptr;
    // Connected without a receiver object, so the lambda runs directly on the worker thread that
    // emits. The join in steps makes it fine to read the two variables afterwards.
    QObject::connect(&f.model, &Model::modelStepProcessingFinished, [&](Model *m) {
        ++signals;
        signalled = m;
    });
    f.steps(5);
    EXPECT_EQ(f.model.getGlobalTimestep(), 5);
    // Five steps give the timesteps 0 to 4, while the model itself already stands at 5: the rule
    // runs before the step is counted.
    EXPECT_EQ(f.simRule->timesteps, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(f.initRule->timesteps, (std::vector<int>{0})); // initialisation only
    EXPECT_EQ(f.siteTimestep(f.a), 5u);
    // B is in the run but takes no steps in this mode, so its own count stays at 0 while A's and
    // the global one go on.
    EXPECT_EQ(f.siteTimestep(f.b), 0u);
    EXPECT_EQ(signals, 5);
    EXPECT_EQ(signalled, &f.model);
    EXPECT_FALSE(f.model.isProcessingStep());
    f.model.setTimestep(40);
    EXPECT_EQ(f.model.getGlobalTimestep(), 40);
}

// A step begun after running steps were told to stop (the program quits)
// steps no site and runs no model rule; the step still ends as usual.
TEST(ModelStep, AStoppedStepLeavesTheRunAsItIs)
{
    Fixture f;
    int signals = 0;
    QObject::connect(&f.model, &Model::modelStepProcessingFinished, [&](Model *) { ++signals; });
    f.steps(1);
    // The stop setting is process-wide. Clearing it in a destructor puts it back however the test
    // is left, so the steps of later tests are not held up.
    struct StopCleared
    {
        ~StopCleared() { stopRunningSteps(false); }
    } cleared;
    stopRunningSteps(true);
    f.steps(2);
    EXPECT_EQ(f.model.getGlobalTimestep(), 1);
    EXPECT_EQ(f.simRule->timesteps, std::vector<int>{0});
    EXPECT_EQ(f.siteTimestep(f.a), 1u);
    EXPECT_EQ(f.siteTimestep(f.b), 1u);
    // One normal step and two stopped ones: the signal comes for all three, so whoever waits for
    // the end of a step is not left waiting.
    EXPECT_EQ(signals, 3);
    EXPECT_FALSE(f.model.isProcessingStep());
    stopRunningSteps(false);
    f.steps(1);
    EXPECT_EQ(f.model.getGlobalTimestep(), 2);
    // After the stop is lifted the run goes on from timestep 1, with no gap from the two stopped
    // steps.
    EXPECT_EQ(f.simRule->timesteps, (std::vector<int>{0, 1}));
}

TEST(ModelReset, EachModeResetsItsRulesAndRun)
{
    struct Case
    {
        ResetMode mode;
        std::vector<jovString> rules; // rules reset, in order
        int globalTimestep;           // after the reset
        unsigned timestepA, timestepB;
        size_t initRuleRuns; // 1 from the first initialisation
    };
    // Each case takes three steps and then resets. For one selected site, A returns to 0 while B
    // and the global timestep stay at 3, and initialisation is not repeated. For all sites
    // everything returns to 0 and initRule runs a second time. After the failed reload the counts
    // are 0 too, but initRule keeps its single run and the immigration rules are not reset. The
    // place of the site rule in the order also differs between the first mode and the others.
    const std::vector<Case> cases = {
        {SelectedSiteReset, {"simPop", "initPop", "simImm", "initImm", "siteRule"}, 3, 0, 3, 1},
        {AllSitesReset, {"siteRule", "simPop", "initPop", "simImm", "initImm"}, 0, 0, 0, 2},
        // The run file cannot be read: a fresh empty run of all sites.
        {ReloadSimDataReset, {"siteRule", "simPop", "initPop"}, 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        // A new fixture per case, so that the counts of resets and runs start afresh.
        Fixture f;
        ModelTestAccess::setRunFile(f.model, "/nonexistent/run.zsd");
        ASSERT_TRUE(f.model.setResetMode(c.mode));
        f.steps(3);
        // Emptied after the steps, so that the list holds just what the reset below does.
        gResetRules.clear();
        f.model.reset();
        EXPECT_EQ(gResetRules, c.rules);
        EXPECT_EQ(f.model.getGlobalTimestep(), c.globalTimestep);
        EXPECT_EQ(f.siteTimestep(f.a), c.timestepA);
        EXPECT_EQ(f.siteTimestep(f.b), c.timestepB);
        EXPECT_EQ(f.initRule->timesteps.size(), c.initRuleRuns);
        EXPECT_EQ(f.simRule->resets, 1);
        // Model rules of the initialisation list are not reset in any of the three modes, unlike
        // those of the simulation list one line up.
        EXPECT_EQ(f.initRule->resets, 0);
        EXPECT_EQ(f.owner.resets, 1);
        EXPECT_FALSE(f.model.getModelNeedsReset());
    }
}

TEST(ModelReset, APendingResetRunsBeforeTheNextStep)
{
    Fixture f;
    f.steps(4);
    // Only a flag is set here. The reset itself happens inside the next doStep, ahead of the
    // stepping.
    f.model.setModelNeedsReset(true);
    f.steps(1);
    EXPECT_FALSE(f.model.getModelNeedsReset());
    EXPECT_EQ(f.owner.resets, 1);
    EXPECT_EQ(f.initRule->timesteps.size(), 2u); // all-sites reset initialised again
    // Four steps, back to 0 by the reset, then one step: 1 and not 5. The simulation rule's last
    // entry is 0 for the same reason.
    EXPECT_EQ(f.model.getGlobalTimestep(), 1);
    EXPECT_EQ(f.simRule->timesteps.back(), 0);
}

TEST(ModelReset, SelectedSiteModeWithoutSitesTouchesNoSite)
{
    Model model;
    CountingOwner owner;
    model.registerParameterOwner(&owner);
    model.createSimulationData(true);
    // This mode acts on the selected site, and here there is none. The reset has to get by without
    // one and still reach the registered owner.
    model.setResetMode(SelectedSiteReset);
    model.reset();
    EXPECT_EQ(owner.resets, 1);
    model.removeParameterOwner(&owner);
}

TEST(ModelCreation, SitesGoWhereTheIndexSaysAndSimulateAsTheModeSays)
{
    Model model;
    // An index of -1 appends. From B, adding A at 0 gives A B, D at 2 gives A B D, and C at 2
    // pushes D along to give A B C D. The second C is refused with null because the name is taken,
    // whatever the index.
    EXPECT_NE(model.addSite("B", false, square(5.0f), -1, false, 0.0f, false), nullptr);
    EXPECT_EQ(model.getSelectedModelSite()->getName(), "B"); // the first site is selected
    EXPECT_NE(model.addSite("A", false, square(5.0f), 0, false, 0.0f, false), nullptr);
    EXPECT_NE(model.addSite("D", false, square(5.0f), 2, false, 0.0f, false), nullptr);
    EXPECT_NE(model.addSite("C", false, square(5.0f), 2, false, 0.0f, false), nullptr);
    EXPECT_EQ(model.addSite("C", false, square(5.0f), 0, false, 0.0f, false), nullptr);
    EXPECT_EQ(siteNames(model), (std::vector<jovString>{"A", "B", "C", "D"}));
    // The selection stays with the site and not the position: B moved from first to second place
    // and is still selected.
    EXPECT_EQ(model.getSelectedModelSite()->getName(), "B");

    struct Case
    {
        SiteSimulationMode mode;
        bool cooler;
        bool simulates;
        bool first, second; // can-simulate of the first and a later site
    };
    // The last argument of addSite counts only in the marked mode; the other two ignore it. In
    // selected mode the first site alone simulates, being the selected one. A cooler does not
    // simulate even when all sites do and the argument asks for it.
    const std::vector<Case> cases = {
        {SimulateAllSites, false, false, true, true},       {SimulateSelectedSite, false, true, true, false},
        {SimulateMarkedSites, false, true, true, true},     {SimulateMarkedSites, false, false, false, false},
        {SimulateAllSites, true, true, false, false},
    };
    for (const Case &c : cases) {
        // Each case needs an empty model, so that S1 is again the first site and gets selected.
        Model one;
        one.setSiteSimulationMode(c.mode);
        ModelSite *first = one.addSite("S1", c.cooler, square(5.0f), -1, false, 0.0f, c.simulates);
        ModelSite *second = one.addSite("S2", c.cooler, square(5.0f), -1, false, 0.0f, c.simulates);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->isCooler(), c.cooler);
        EXPECT_EQ(first->getCanSimulate(), c.first) << int(c.mode);
        EXPECT_EQ(second->getCanSimulate(), c.second) << int(c.mode);
    }
}

TEST(ModelCreation, ARefusedSiteLeavesNoTraceAndALateSiteGetsItsRunningSite)
{
    Model model;
    model.addSite("A", false, square(5.0f), -1, false, 0.0f, false);
    // Width 5 and height 0, so the area is empty and the site cannot be built.
    const jovTools::jovRect flat(jovTools::jovPosition(0.0f, 0.0f), jovTools::jovPosition(5.0f, 0.0f));
    try {
        // Refusal here is an exception, unlike the null for a taken name. Index 0 would put the
        // site ahead of A, so a leftover entry would show in the list checked below.
        model.addSite("Flat", false, flat, 0, false, 0.0f, false);
        ADD_FAILURE() << "a flat site was made";
    } catch (const ZylModelException &e) {
        EXPECT_EQ(e.message, "Error creating model element");
    }
    EXPECT_EQ(siteNames(model), (std::vector<jovString>{"A"}));

    model.createSimulationData(true);
    // The run already exists at this point, so adding the site must also create its running
    // counterpart and enter it in the run under the same name.
    auto *late = static_cast<ModelSiteImp *>(model.addSite("Late", false, square(5.0f), -1, false, 0.0f, false));
    ASSERT_NE(late, nullptr);
    ASSERT_NE(late->getSimulationSiteImp(), nullptr);
    EXPECT_EQ(model.getVisibleSimulationData()->getSimulationSite("Late"),
              static_cast<SimulationSite *>(late->getSimulationSiteImp()));
}

TEST(ModelCreation, EnvironmentsAreMadeByVariableTypeAndGivenToEverySite)
{
    Model model;
    // The site is there before any environment, so it can get them only from addEnvironment
    // passing them on. The refusal in the last check shows that it did.
    auto *site = static_cast<ModelSiteImp *>(model.addSite("A", false, square(10.0f), -1, false, 0.0f, false));
    Environment *water = model.addEnvironment("Water", QuantitativeVariable, GridLayer, 1.0f, -1);
    Environment *soil = model.addEnvironment("Soil", DiscreteVariable, GridLayer, 1.0f, 0);
    ASSERT_NE(water, nullptr);
    ASSERT_NE(soil, nullptr);
    EXPECT_NE(dynamic_cast<QuantEnvironmentImp *>(water), nullptr);
    EXPECT_NE(dynamic_cast<DiscreteEnvironmentImp *>(soil), nullptr);
    // Water was appended and Soil put in at index 0, so Soil comes first although it was made
    // second.
    EXPECT_EQ(ModelTestAccess::environments(model), (std::vector<Environment *>{soil, water}));
    // Names are unique across both variable types: a discrete "Water" is refused because a
    // quantitative one exists.
    EXPECT_EQ(model.addEnvironment("Water", DiscreteVariable, GridLayer, 1.0f, -1), nullptr);
    // The name is new, so the null comes from the type, for which no environment is made. The
    // count below shows that neither refused call left an entry.
    EXPECT_EQ(model.addEnvironment("Other", VariableType(2), GridLayer, 1.0f, -1), nullptr);
    EXPECT_EQ(ModelTestAccess::environments(model).size(), 2u);
    EXPECT_FALSE(site->addEnvironment(water, 1.0f)); // the site has it already
}

} // namespace

} // namespace model_step_reset_test
