// Model sites: construction, rows and columns, site rules, environments, the
// "Site" element, and the site step with its order of acting.

#include "SiteTestWorld.h"

#include "model/core/StepStop.h"
#include "model/core/ZylModelException.h"
#include "model/function/BehaviorRuleMF.h"
#include "model/immigration/ImmigrationRule.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/param/ChangeGeneration.h"
#include "model/param/TraitParameters.h"
#include "model/population/PopulationRule.h"
#include "model/rule/BehaviorRule.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/SimulationData.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SiteFunction.h"
#include "model/siterule/SiteRule.h"

#include "jovTools/values/jovValue.h"

#include <gtest/gtest.h>

namespace model_site_test {

using namespace sitetest;
using jovTools::jovPosition;
using jovTools::jovRect;
using ZylModel::Individual;
using ZylModel::ModelSiteImp;

namespace {

// When hasCellSize is false the cellSize argument is not used and the site derives a size from its
// bounds.
std::unique_ptr<ModelSiteImp> makeSite(const jovRect &bounds, bool hasCellSize = true, float cellSize = 10.0f)
{
    return std::unique_ptr<ModelSiteImp>(new ModelSiteImp("S", true, bounds, hasCellSize, cellSize,
                                                          ZylModel::ReflectingEdge, jovTools::RungaKutta, 1.0f));
}

// The base class takes the kind's name and then the nickname, and getName gives back the nickname.
// A rule of kind "Rain" nicknamed "rain" therefore logs "rain@0" at timestep 0.
class NamedSiteRule : public ZylModel::SiteRule
{
public:
    NamedSiteRule(const jovString &name, const jovString &nickname, ZylModel::VisibleModel *model)
        : SiteRule(name, nickname, model)
    {
    }
    void doRule(unsigned int timestep) override { log().push_back(getName() + "@" + jovString::stringFromInt(int(timestep))); }
    // One log serves every rule of this class and outlives the tests, so a test that reads it has
    // to clear it first.
    static std::vector<jovString> &log()
    {
        static std::vector<jovString> entries;
        return entries;
    }
};

void registerSiteRuleKinds()
{
    // The lambda takes name by value because it is called long after the loop has ended. The
    // pointer it copies is to a string literal and stays valid.
    for (const char *name : {"Rain", "Sun"})
        ZylModel::SiteRule::kinds().add(name, [name](const jovString &nick, ZylModel::VisibleModel *model,
                                                     ZylModel::ModelSite *) {
            return new NamedSiteRule(name, nick, model);
        });
}

std::vector<jovString> ruleNames(ModelSiteImp &site)
{
    std::vector<jovString> out;
    for (ZylModel::ParameterOwnerImp *owner : site.getAllSiteRules())
        out.push_back(owner->getName());
    return out;
}

} // namespace

// Sizes are rounded up to whole cells: 10/3 gives 4 columns and 9/3 gives exactly 3 rows. A cell
// size of 0 is refused, and so is 9.5 on a 10 x 9 site, since it must fit the smaller side too.
TEST(ModelSite, RowsAndColumnsOfACellSize)
{
    struct Case
    {
        float width, height, cell;
        bool ok;
        int rows, cols;
    } cases[] = {{10, 9, 3, true, 3, 4}, {9, 9, 3, true, 3, 3}, {10, 9, 0, false, 0, 0},
                 {10, 9, 9.5f, false, 0, 0}, {100, 50, 10, true, 5, 10}};
    for (const Case &c : cases) {
        int rows = 0, cols = 0;
        EXPECT_EQ(ModelSiteImp::calculateRowsCols(jovRect(0, c.width, 0, c.height), c.cell, rows, cols), c.ok)
            << c.width << "x" << c.height << " / " << c.cell;
        // The outputs are compared on success alone, so nothing is promised about their values
        // after a refusal.
        if (c.ok) {
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(cols, c.cols);
        }
    }
}

TEST(ModelSite, ConstructionChecksTheBoundsAndDerivesTheCellSize)
{
    try {
        // The rectangle runs from x = 5 to x = 5 and has no width, so the constructor itself
        // throws.
        makeSite(jovRect(5, 5, 0, 10));
        FAIL() << "no exception";
    } catch (const ZylModel::ZylModelException &e) {
        EXPECT_EQ(e.message, jovString("Error creating model element"));
    }
    // The helper still passes 10 as cell size, but with hasCellSize false the site comes out with
    // 0.18 for its 10 x 9 bounds.
    EXPECT_FLOAT_EQ(makeSite(jovRect(0, 10, 0, 9), false)->getIndivGridCellSize(), 0.18f);
    // A cell size larger than the height cannot make a running site.
    auto site = makeSite(jovRect(0, 100, 0, 5), true, 8.0f);
    EXPECT_THROW(site->makeSimulationSite({}, {}, ZylModel::ReflectingEdge), ZylModel::ZylModelException);
    EXPECT_FALSE(site->setName(""));
    EXPECT_EQ(site->getName(), jovString("S"));
}

TEST(ModelSite, SiteRulesAreAddedMovedFoundAndRemovedByExactName)
{
    registerSiteRuleKinds();
    SiteModel model;
    auto site = makeSite(jovRect(0, 10, 0, 10));
    // Index -1 appends and 0 inserts at the front, which gives r0, r1, s1. An unknown kind returns
    // null, leaves the list as it was and is not registered with the model, hence a count of 3.
    EXPECT_NE(site->addSiteRule("Rain", &model, -1, "r1"), nullptr);
    EXPECT_NE(site->addSiteRule("Sun", &model, -1, "s1"), nullptr);
    EXPECT_NE(site->addSiteRule("Rain", &model, 0, "r0"), nullptr);
    EXPECT_EQ(site->addSiteRule("Snow", &model, -1, "x"), nullptr);
    EXPECT_EQ(ruleNames(*site), (std::vector<jovString>{"r0", "r1", "s1"}));
    EXPECT_EQ(model.registered, 3);
    // Lookup goes by the kind's name, not the nickname, and returns the first match, r0. The case
    // has to agree.
    EXPECT_EQ(site->getSiteRule("Rain")->getName(), jovString("r0"));
    EXPECT_EQ(site->getSiteRule("rain"), nullptr);
    // Moving a rule to its own place or past the last index, 2 here, is refused. Moving 0 to 2
    // puts r0 behind the others.
    EXPECT_FALSE(site->changeSiteRuleIndex(2, 2));
    EXPECT_FALSE(site->changeSiteRuleIndex(0, 3));
    EXPECT_TRUE(site->changeSiteRuleIndex(0, 2));
    EXPECT_EQ(ruleNames(*site), (std::vector<jovString>{"r1", "s1", "r0"}));
    // Removal by name takes only the first match, r1, and leaves r0. An index out of range, such
    // as 7, is ignored.
    site->removeSiteRule("Rain");
    EXPECT_EQ(ruleNames(*site), (std::vector<jovString>{"s1", "r0"}));
    site->removeSiteRule(7);
    site->removeSiteRule(0);
    EXPECT_EQ(ruleNames(*site), std::vector<jovString>{"r0"});
}

TEST(ModelSite, EnvironmentsGetLayersOnTheRunningSite)
{
    auto site = makeSite(jovRect(0, 100, 0, 50));
    ZylModel::QuantEnvironmentImp heat("Heat", ZylModel::GridLayer, 5.0f);
    ZylModel::QuantEnvironmentImp tooBig("Huge", ZylModel::GridLayer, 500.0f);
    // Without a running site the cell size is only recorded.
    EXPECT_TRUE(site->addEnvironment(&heat, 5.0f));
    // The same environment is refused a second time, even with another cell size.
    EXPECT_FALSE(site->addEnvironment(&heat, 2.0f));
    std::unique_ptr<ZylModel::SimulationSiteImp> running(
        site->makeSimulationSite({}, {&heat}, ZylModel::ReflectingEdge));
    const ZylModel::GridSpatialInfo info = running->getEnvironmentGridSpatialInfo(&heat);
    // On the 100 x 50 site, cells of 5 give 50/5 = 10 rows and 100/5 = 20 columns.
    EXPECT_EQ(info.rows, 10);
    EXPECT_EQ(info.columns, 20);
    EXPECT_FLOAT_EQ(info.cellSize, 5.0f);
    // Now that a running site exists, adding an environment has to produce a grid, and a cell of
    // 500 does not fit the site.
    EXPECT_FALSE(site->addEnvironment(&tooBig, 500.0f));
    // The running site is destroyed before the model site, so the model site's pointer to it is
    // cleared first.
    site->setSimulationSite(nullptr);
}

TEST(ModelSite, ElementWrittenAndReadBack)
{
    registerSiteRuleKinds();
    SiteModel model;
    auto site = makeSite(jovRect(0, 10, 0, 9), false);
    site->addSiteRule("Sun", &model, -1, "bright");
    std::unique_ptr<jovXMLElement> element(site->makeXMLRepresentation());
    EXPECT_EQ(element->getName(), jovString("Site"));
    EXPECT_EQ(element->getFirstChild("SiteName")->getValue(false), jovString("S"));
    // The derived size is written out like a given one, so the element does not show that it was
    // derived.
    EXPECT_EQ(element->getFirstChild("CellSize")->getValue(false), jovString("0.18"));
    EXPECT_EQ(element->getFirstChild("Simulates")->getValue(false), jovString("true"));
    EXPECT_EQ(element->getFirstChild("Cooler"), nullptr);
    ASSERT_NE(element->getFirstChild("SiteRect"), nullptr);
    EXPECT_NE(element->getFirstChild("SiteRect")->getFirstChild("MaxPoint"), nullptr);

    // Rules read back; an unknown one is reported by site name.
    auto *bad = new jovXMLElement("SiteRule");
    child(bad, "RuleName", "Snow");
    element->addElement(bad);
    auto again = makeSite(jovRect(0, 10, 0, 9));
    std::vector<ZylModel::TempLinkedParamValue> links;
    std::vector<jovString> errors;
    // The unknown rule makes the load return false, but "bright", read before it, is already in
    // place. The message naming the site comes last in the list, which is why the test looks at
    // the back.
    EXPECT_FALSE(again->loadSite(element.get(), &model, links, &errors));
    EXPECT_EQ(ruleNames(*again), std::vector<jovString>{"bright"});
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), jovString("Error loading site rule for site S"));

    ZylModel::CoolerModelSite cooler("C", jovRect(0, 10, 0, 10), true, 1.0f);
    // A cooler site ignores the request to simulate, so the flag still reads false.
    cooler.setCanSimulate(true);
    EXPECT_FALSE(cooler.getCanSimulate());
    std::unique_ptr<jovXMLElement> coolerElement(cooler.makeXMLRepresentation());
    EXPECT_EQ(coolerElement->getFirstChild("Cooler")->getValue(false), jovString("true"));
}

namespace {

// Records whom it runs for; on its first run it makes a newcomer.
class RecordingRule : public ZylModel::BehaviorRule
{
public:
    // The visit is recorded before anything else, so an individual counts as visited whatever its
    // turn then does to the site.
    bool doRule(Individual *individual, ZylModel::SimulationSite *site) override
    {
        visited.push_back(individual);
        if (makeNewcomer) {
            // The flag is cleared before the creation, so one newcomer is made however many turns
            // follow.
            makeNewcomer = false;
            jovPosition p(50, 25);
            newcomer = site->createIndividual(individual->getSpecies(), p, false);
        }
        // The victim does not kill itself, and once it is dead later turns leave it alone. If it
        // happens to act first, it has its turn and the next individual kills it.
        if (killNext && individual != killNext && killNext->isAlive())
            site->deleteIndividual(killNext);
        return true;
    }
    std::vector<Individual *> visited;
    bool makeNewcomer = false;
    Individual *newcomer = nullptr;
    Individual *killNext = nullptr;
};

// The members are in an order that matters: modelSite comes from model, and running is declared
// after fish and model, so it is destroyed before the things it refers to.
struct SiteStep : testing::Test
{
    SiteStep() : modelSite(model.addSite("A")), fish("Fish")
    {
        registerTestKinds();
        rule = new RecordingRule;
        // The species takes over the rule and deletes it when another is set, so the fixture's
        // pointer has to be replaced together with the rule.
        fish.setBehaviorRules(rule, nullptr);
        running.reset(modelSite->makeSimulationSite({&fish}, {}, ZylModel::ReflectingEdge));
        for (int i = 0; i < 6; ++i) {
            jovPosition p(5.0f + 10.0f * float(i), 5.0f);
            people.push_back(running->createIndividual(&fish, p, false));
        }
    }
    // This body runs before running is destroyed, so the model site is not left pointing at a dead
    // running site.
    ~SiteStep() override { modelSite->setSimulationSite(nullptr); }
    void step(const std::vector<ZylModel::Environment *> &environments = {})
    {
        modelSite->doStep({&fish}, environments, nullptr);
    }

    SiteModel model;
    ModelSiteImp *modelSite;
    ZylModel::SpeciesImp fish;
    RecordingRule *rule;
    std::unique_ptr<ZylModel::SimulationSiteImp> running;
    std::vector<Individual *> people;
};

} // namespace

// The acting order is kept between steps while the population is unchanged; a fresh shuffle for
// each step would break the comparison of the two visit lists.
TEST_F(SiteStep, OrderStaysTheSameWithoutBirthsOrDeaths)
{
    step();
    const std::vector<Individual *> first = rule->visited;
    ASSERT_EQ(first.size(), 6u);
    rule->visited.clear();
    step();
    EXPECT_EQ(rule->visited, first);
    EXPECT_EQ(running->getTimestep(), 2u);
}

TEST_F(SiteStep, NewcomersWaitForTheNextStep)
{
    rule->makeNewcomer = true;
    step();
    ASSERT_NE(rule->newcomer, nullptr);
    // The newcomer is on the site during the first step but gets no turn in it, so there are 6
    // visits; the second step has 7.
    EXPECT_EQ(rule->visited.size(), 6u);
    EXPECT_EQ(std::count(rule->visited.begin(), rule->visited.end(), rule->newcomer), 0);
    rule->visited.clear();
    step();
    EXPECT_EQ(rule->visited.size(), 7u);
}

TEST_F(SiteStep, TheDeadAreSkippedAndClearedAtTheNextStep)
{
    // Whoever acts first kills one of the others before its turn.
    rule->killNext = people[3];
    step();
    // If people[3] itself acts first it has its turn before being killed, giving 6 visits.
    // Otherwise it dies before its turn and is skipped, giving 5.
    EXPECT_EQ(rule->visited.size(), rule->visited.front() == people[3] ? 6u : 5u);
    // The dead individual is kept until the next step begins to clear the pool, so a pointer to it
    // can still be followed within this step.
    EXPECT_EQ(running->deadPoolSize(), 1u);
    rule->killNext = nullptr;
    rule->visited.clear();
    step();
    EXPECT_EQ(running->deadPoolSize(), 0u);
    EXPECT_EQ(rule->visited.size(), 5u);
}

TEST_F(SiteStep, OneMarkedDeadInPlaceLeavesTheSiteAtItsTurn)
{
    // Setting the flag directly does not tell the site, which still holds the individual. The step
    // notices it at its turn, skips its rule and removes it, so the count, the pool and the
    // rectangle search agree afterwards.
    static_cast<ZylModel::IndividualImp *>(people[2])->setAlive(false);
    step();
    EXPECT_EQ(rule->visited.size(), 5u);
    EXPECT_EQ(running->getPopSize(&fish), 5);
    EXPECT_EQ(running->deadPoolSize(), 1u);
    std::vector<Individual *> found;
    running->getIndividualsInRect(jovRect(0, 100, 0, 50), found, {&fish});
    EXPECT_EQ(found.size(), 5u);
}

TEST_F(SiteStep, ASiteThatCannotSimulateStandsStill)
{
    // Such a site returns without running a rule and without advancing its timestep, which stays
    // 0.
    modelSite->setCanSimulate(false);
    step();
    EXPECT_TRUE(rule->visited.empty());
    EXPECT_EQ(running->getTimestep(), 0u);
}

TEST_F(SiteStep, SiteAndEnvironmentRulesRunEachStep)
{
    registerSiteRuleKinds();
    NamedSiteRule::log().clear();
    modelSite->addSiteRule("Rain", &model, -1, "rain");
    ZylModel::QuantEnvironmentImp heat("Heat", ZylModel::GridLayer, 10.0f);
    heat.addSimulationRule("Count", "c", modelSite, &model);
    heat.addInitializationRule("Count", "i", modelSite, &model);
    // The counters are static and shared by every rule of that class, so they are set back before
    // the part being measured.
    CountingEnvRule::stepRuns() = 0;
    CountingEnvRule::initRuns() = 0;
    // Initialising runs the initialisation rule once and leaves the simulation rule alone; the
    // steps below do the opposite.
    modelSite->initializeEnvironments({&heat});
    EXPECT_EQ(CountingEnvRule::initRuns(), 1);
    EXPECT_EQ(CountingEnvRule::stepRuns(), 0);
    step({&heat});
    step({&heat});
    EXPECT_EQ(CountingEnvRule::stepRuns(), 2);
    // A site rule is given the timestep before it is advanced, so the first step logs 0.
    EXPECT_EQ(NamedSiteRule::log(), (std::vector<jovString>{"rain@0", "rain@1"}));
}

TEST(RunData, KeepsOneRunningSitePerModelSite)
{
    SiteModel model;
    ModelSiteImp *a = model.addSite("A");
    ZylModel::SpeciesImp fish("Fish");
    auto data = std::make_unique<ZylModel::SimulationData>(nullptr, false);
    std::list<ZylModel::SpeciesImp *> species{&fish};
    std::list<ZylModel::Environment *> environments;
    ZylModel::SimulationSite *first = data->addSite(a, species, environments, ZylModel::ReflectingEdge);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(a->getSimulationSite(), first);
    // A second running site under the same name is refused; the first stays.
    EXPECT_EQ(data->addSite(a, species, environments, ZylModel::ReflectingEdge), nullptr);
    EXPECT_EQ(data->getAllSimulationSites(), std::vector<ZylModel::SimulationSite *>{first});
    EXPECT_EQ(data->getSimulationSite("A"), first);
    EXPECT_EQ(a->getSimulationSite(), first);
    EXPECT_EQ(data->getSimulationSite("B"), nullptr);
    data->setEdgeType(ZylModel::WraparoundEdge);
    EXPECT_EQ(a->getSimulationSiteImp()->getEdgeType(), ZylModel::WraparoundEdge);
    EXPECT_TRUE(a->getSimulationSiteImp()->isEmpty(&fish));
    // Destroying the run data also clears the model site's pointer, so no separate
    // setSimulationSite(nullptr) is needed here.
    data.reset();
    EXPECT_EQ(a->getSimulationSite(), nullptr);
}

namespace {

// Immigration and population rules write to this one list, so the order between the two kinds can
// be checked as well.
std::vector<jovString> &ruleLog()
{
    static std::vector<jovString> entries;
    return entries;
}

class LoggingImmigration : public ZylModel::ImmigrationRule
{
public:
    explicit LoggingImmigration(const jovString &name) : ImmigrationRule("Log", name, nullptr) {}
    void doRule(ZylModel::ModelSite *, unsigned int t) override
    {
        ruleLog().push_back(getName() + " immigrates@" + jovString::stringFromInt(int(t)));
    }
    // Logging the reset shows whether and when the step resets the getters of an immigration rule.
    void resetGetters() override { ruleLog().push_back(getName() + " resets"); }
};

class LoggingPopulation : public ZylModel::PopulationRule
{
public:
    explicit LoggingPopulation(const jovString &name) : PopulationRule("Log", name, nullptr) {}
    void doRule(ZylModel::ModelSite *) override { ruleLog().push_back(getName() + " grows"); }
};

} // namespace

TEST_F(SiteStep, ImmigrationOnlyWhenAllowedAndPopulationRulesAlways)
{
    ruleLog().clear();
    fish.addSimImmRule(new LoggingImmigration("in"), {modelSite});
    fish.addSimPopRule(new LoggingPopulation("pop"), {modelSite});
    step();
    // Immigration comes first, its getters are reset right after it, and the population rules
    // follow. The rule sees timestep 0, the value before the step advances it.
    EXPECT_EQ(ruleLog(), (std::vector<jovString>{"in immigrates@0", "in resets", "pop grows"}));
    ruleLog().clear();
    // Switching immigration off for the species drops both the rule's run and the reset of its
    // getters, while the population rule still runs.
    running->enableImmigration(&fish, false);
    step();
    EXPECT_EQ(ruleLog(), std::vector<jovString>{"pop grows"});
}

TEST_F(SiteStep, InitialisationRunsTheInitialRulesOnly)
{
    ruleLog().clear();
    auto *init = new RecordingRule;
    rule = new RecordingRule;
    // Both behaviour rules are replaced at once, which deletes the fixture's first rule; rule was
    // pointed at the new one beforehand so that it does not dangle.
    fish.setBehaviorRules(rule, init);
    fish.addInitImmRule(new LoggingImmigration("first"), {modelSite});
    fish.addInitPopRule(new LoggingPopulation("seed"), {modelSite});
    fish.addSimImmRule(new LoggingImmigration("later"), {modelSite});
    // The initial behaviour rule runs once for each of the six individuals present. The
    // immigration rule "later" belongs to steps and leaves no entry, no reset of getters is logged
    // here, and the timestep stays 0.
    modelSite->initialize({&fish}, {});
    EXPECT_EQ(init->visited.size(), 6u);
    EXPECT_TRUE(rule->visited.empty());
    EXPECT_EQ(ruleLog(), (std::vector<jovString>{"first immigrates@0", "seed grows"}));
    EXPECT_EQ(running->getTimestep(), 0u);
}

TEST(SiteStepAgeing, EveryoneVisitedAgesAndNewcomersDoNot)
{
    SiteModel model;
    ModelSiteImp *modelSite = model.addSite("A");
    ZylModel::SpeciesImp fish("Fish");
    ZylModel::TraitCreationInfo info;
    info.name = "Age";
    info.traitType = ZylModel::QuantTraitType;
    info.initType = ZylModel::DefaultValueInit;
    info.defaultValue = 0.0f;
    ZylModel::Trait *age = fish.addTrait(&info, -1);
    // The species takes the quantitative trait named "Age" as its age trait, and ageing in the
    // steps below depends on that.
    ASSERT_EQ(fish.getAgeTrait(), age);
    fish.setTimestepsPerAgeUnit(4.0f);
    auto *rule = new RecordingRule;
    fish.setBehaviorRules(rule, nullptr);
    std::unique_ptr<ZylModel::SimulationSiteImp> running(
        modelSite->makeSimulationSite({&fish}, {}, ZylModel::ReflectingEdge));
    jovPosition p(5, 5);
    Individual *old = running->createIndividual(&fish, p, false);
    rule->makeNewcomer = true;
    modelSite->doStep({&fish}, {}, nullptr);
    modelSite->doStep({&fish}, {}, nullptr);
    // With 4 timesteps to an age unit each step adds 0.25. The older one is visited in two steps
    // and reaches 0.5; the newcomer, made during the first, ages only in the second and reaches
    // 0.25.
    EXPECT_FLOAT_EQ(old->getQuantTraitValue(age), 0.5f);
    ASSERT_NE(rule->newcomer, nullptr);
    EXPECT_FLOAT_EQ(rule->newcomer->getQuantTraitValue(age), 0.25f);
    modelSite->setSimulationSite(nullptr);
}

// Individuals of several species in one acting order: each ages by the
// step of its own species, whichever species came before it; a species
// without an age trait is left alone.
TEST(SiteStepAgeing, EachSpeciesAgesByItsOwnStep)
{
    SiteModel model;
    ModelSiteImp *modelSite = model.addSite("A");
    ZylModel::SpeciesImp fish("Fish");
    ZylModel::SpeciesImp frog("Frog");
    ZylModel::SpeciesImp newt("Newt");
    auto addAge = [](ZylModel::SpeciesImp &species, const char *name) {
        ZylModel::TraitCreationInfo info;
        info.name = name;
        info.traitType = ZylModel::QuantTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.defaultValue = 1.0f;
        return species.addTrait(&info, -1);
    };
    ZylModel::Trait *fishAge = addAge(fish, "Age");
    ZylModel::Trait *frogAge = addAge(frog, "Age");
    // A trait of the same type under another name is not taken as an age, so newt has no age trait
    // and "Size" must keep its 1.
    ZylModel::Trait *newtSize = addAge(newt, "Size");
    ASSERT_EQ(fish.getAgeTrait(), fishAge);
    ASSERT_EQ(frog.getAgeTrait(), frogAge);
    ASSERT_EQ(newt.getAgeTrait(), nullptr);
    fish.setTimestepsPerAgeUnit(4.0f);
    frog.setTimestepsPerAgeUnit(3.0f);
    std::unique_ptr<ZylModel::SimulationSiteImp> running(
        modelSite->makeSimulationSite({&fish, &frog, &newt}, {}, ZylModel::ReflectingEdge));
    struct Member
    {
        Individual *individual;
        ZylModel::Trait *trait;
        float expected;
    };
    std::vector<Member> members;
    // The kinds alternate as the individuals are made, ten of each, so a step carried over from a
    // neighbour of another species would give a wrong age.
    for (int i = 0; i < 30; ++i) {
        jovPosition p(float(i * 3 % 100), float(i % 5) * 10.0f);
        ZylModel::SpeciesImp &species = i % 3 == 0 ? fish : i % 3 == 1 ? frog : newt;
        ZylModel::Trait *trait = i % 3 == 0 ? fishAge : i % 3 == 1 ? frogAge : newtSize;
        // The sum is formed in double and rounded to float once. The check below is exact, so
        // ageing that rounded 1/3 to float before adding could differ in the last bit.
        const float expected = i % 3 == 0 ? float(1.0 + 1.0 / 4.0) : i % 3 == 1 ? float(1.0 + 1.0 / 3.0) : 1.0f;
        members.push_back(Member{running->createIndividual(&species, p, false), trait, expected});
    }
    modelSite->doStep({&fish, &frog, &newt}, {}, nullptr);
    for (const Member &m : members)
        EXPECT_EQ(m.individual->getQuantTraitValue(m.trait), m.expected);
    modelSite->setSimulationSite(nullptr);
}

namespace {

// A role value that keeps the last pointer set into it and its type word.
class RoleValue : public jovTools::jovValue
{
public:
    bool getValue(void *, jovString, int) override { return false; }
    bool setValue(void *data, jovString type) override
    {
        // The data passed is the address of a pointer, not the object itself, so one level is
        // followed to reach what was set.
        last = *static_cast<void **>(data);
        lastType = type;
        ++sets;
        return true;
    }
    int compareTo(jovTools::jovValue *) override { return kNotComparable; }
    void *last = nullptr;
    jovString lastType;
    int sets = 0;
};

class RoleFunction : public ZylModel::BehaviorRuleMF
{
public:
    // Returns addresses of members, so they stay usable for as long as the function exists. A role
    // other than these two gets null, but its lookup is counted too.
    jovTools::jovValue *getRoleValue(const jovString &role) override
    {
        ++lookups;
        if (role == "focal individual")
            return &individual;
        if (role == "focal site")
            return &site;
        return nullptr;
    }
    bool evaluate() override
    {
        // Reads whatever was last put into the role, so the step must set the individual before
        // each evaluation. The cast holds only because an Individual pointer was stored.
        seen.push_back(static_cast<Individual *>(individual.last));
        return true;
    }
    RoleValue individual;
    RoleValue site;
    int lookups = 0;
    std::vector<Individual *> seen;
};

} // namespace

TEST_F(SiteStep, BehaviourFunctionSeesEachIndividualAfterItsRule)
{
    // The species owns its function tree.
    auto *owned = new RoleFunction;
    RoleFunction &function = *owned;
    fish.setBehaviorRuleMF(owned);
    step();
    // The roles are fetched once per species per step.
    EXPECT_EQ(function.lookups, 2);
    // The pointer is turned into its ModelSite base before it becomes void, because a base part
    // can lie at another address than the whole object.
    EXPECT_EQ(function.site.last, static_cast<void *>(static_cast<ZylModel::ModelSite *>(modelSite)));
    EXPECT_EQ(function.site.lastType, jovString("site"));
    EXPECT_EQ(function.individual.lastType, jovString("individual"));
    EXPECT_EQ(function.seen, rule->visited);
}

// A step takes again what it looked up for each species in the last step;
// a rule or function set between steps, or a change to the model, is taken
// at the next step as if nothing had been kept.
TEST_F(SiteStep, RulesAndFunctionsSetBetweenStepsAreTakenAtTheNextStep)
{
    step();
    ASSERT_EQ(rule->visited.size(), 6u);
    // A copy is needed because the rule that holds this list is deleted when the next one is set.
    const std::vector<Individual *> order = rule->visited;

    // Another rule: the old one is deleted with the species' rule, the new one runs.
    auto *second = new RecordingRule;
    fish.setBehaviorRules(second, nullptr);
    rule = second;
    step();
    EXPECT_EQ(second->visited, order);

    // A function set afterwards sees every individual after its rule; its
    // roles are looked up again each step, as for a table made afresh.
    auto *owned = new RoleFunction;
    fish.setBehaviorRuleMF(owned);
    second->visited.clear();
    step();
    EXPECT_EQ(owned->seen, order);
    EXPECT_EQ(owned->lookups, 2);
    step();
    EXPECT_EQ(owned->lookups, 4);
    // The site is put into its role once per step, so two steps give 2 sets and not one for each
    // individual.
    EXPECT_EQ(owned->site.sets, 2);

    // The rule taken away: nobody runs one, the function still runs.
    fish.removeBehaviorRule(true);
    owned->seen.clear();
    step();
    // The function's turns do not depend on a behaviour rule being present, so all six individuals
    // are still seen.
    EXPECT_EQ(owned->seen.size(), 6u);

    // A rule given back after a change of the model's count only.
    auto *third = new RecordingRule;
    fish.setBehaviorRules(third, nullptr);
    ZylModel::modelChanged();
    step();
    // The order is still the one from the first step: changing rules and functions does not
    // reshuffle the individuals.
    EXPECT_EQ(third->visited, order);
}

namespace {

// Adds 1 per step to each of its variables.
class AddOneFunction : public ZylModel::SiteFunction
{
public:
    AddOneFunction(const jovString &nickname, ZylModel::VisibleModel *model)
        : SiteFunction("AddOne", nickname, model)
    {
        // The function owns both parameters and deletes them in its destructor.
        first = addSiteTraitParameter("First");
        second = addSiteTraitParameter("Second");
    }
    ~AddOneFunction() override
    {
        delete first;
        delete second;
    }
    // The order given here is the order of the variable indices, so the first index belongs to
    // first and the second to second.
    std::vector<ZylModel::SiteTraitParameter *> getVariableTraits() override { return {first, second}; }
    void calculate(float *, float *derivatives) override
    {
        for (int index : getVariableIndices())
            derivatives[index] += 1.0f;
    }
    ZylModel::SiteTraitParameter *first;
    ZylModel::SiteTraitParameter *second;
};

ZylModel::Trait *addQuantTrait(ModelSiteImp &site, const jovString &name, float value)
{
    ZylModel::TraitCreationInfo info;
    info.name = name;
    info.traitType = ZylModel::QuantTraitType;
    info.initType = ZylModel::DefaultValueInit;
    info.defaultValue = value;
    // The call is qualified, so the version of the TraitOwnerImp base runs and not one the site
    // class may have itself.
    return site.TraitOwnerImp::addTrait(&info, -1);
}

} // namespace

TEST(SiteFunctions, SharedVariablesAreIntegratedOnceAndOtherSitesAreWritten)
{
    // The kind has to be registered before loadSite, which makes the functions by the name in each
    // element.
    ZylModel::SiteFunction::kinds().add("AddOne", [](const jovString &nick, ZylModel::VisibleModel *model,
                                                    ZylModel::ModelSite *) { return new AddOneFunction(nick, model); });
    SiteModel model;
    ModelSiteImp a("A", true, jovRect(0, 10, 0, 10), true, 1.0f, ZylModel::ReflectingEdge, jovTools::DiscreteTime,
                   1.0f);
    ModelSiteImp b("B", true, jovRect(0, 10, 0, 10), true, 1.0f, ZylModel::ReflectingEdge, jovTools::DiscreteTime,
                   1.0f);
    ZylModel::Trait *biomass = addQuantTrait(a, "Biomass", 10.0f);
    ZylModel::Trait *water = addQuantTrait(b, "Water", 3.0f);

    jovXMLElement element("Site");
    for (const char *nick : {"f1", "f2"}) {
        auto *function = new jovXMLElement("SiteFunction");
        child(function, "FunctionName", "AddOne");
        child(function, "Nickname", nick);
        element.addElement(function);
    }
    std::vector<ZylModel::TempLinkedParamValue> links;
    std::vector<jovString> errors;
    ASSERT_TRUE(a.loadSite(&element, &model, links, &errors));
    ASSERT_EQ(a.getAllSiteFunctions().size(), 2u);
    auto *f1 = static_cast<AddOneFunction *>(a.getAllSiteFunctions()[0]);
    auto *f2 = static_cast<AddOneFunction *>(a.getAllSiteFunctions()[1]);
    // f1 links a trait of each site, while f2 names Biomass twice. Distinct traits are numbered as
    // they are met, which gives f1 the indices 0 and 1 and f2 the indices 0 and 0.
    f1->first->setPair(ZylModel::SiteTrait{&a, biomass});
    f1->second->setPair(ZylModel::SiteTrait{&b, water});
    f2->first->setPair(ZylModel::SiteTrait{&a, biomass});
    f2->second->setPair(ZylModel::SiteTrait{&a, biomass});

    std::unique_ptr<ZylModel::SimulationSiteImp> runA(a.makeSimulationSite({}, {}, ZylModel::ReflectingEdge));
    // Site b needs a running site although it is not stepped itself, because the step of a writes
    // Water there.
    std::unique_ptr<ZylModel::SimulationSiteImp> runB(b.makeSimulationSite({}, {}, ZylModel::ReflectingEdge));
    a.doStep({}, {}, nullptr);
    EXPECT_EQ(f2->getVariableIndices(), (std::vector<int>{0, 0}));
    EXPECT_EQ(f1->getVariableIndices(), (std::vector<int>{0, 1}));
    // Biomass gets 1 from f1 and 2 from f2, once as one state variable.
    EXPECT_FLOAT_EQ(runA->getQuantTraitValue(biomass), 13.0f);
    // Water starts at 3 and gets 1 from f1 alone.
    EXPECT_FLOAT_EQ(runB->getQuantTraitValue(water), 4.0f);
    a.setSimulationSite(nullptr);
    b.setSimulationSite(nullptr);
}

namespace {

// Logs the individual and the species it was made for.
class SpeciesLogRule : public ZylModel::BehaviorRule
{
public:
    explicit SpeciesLogRule(ZylModel::Species *species) : mSpecies(species) {}
    bool doRule(Individual *individual, ZylModel::SimulationSite *) override
    {
        // Logs the species the rule was made for, not the individual's own, so a rule run for the
        // wrong species shows as a mismatched pair.
        log().push_back({individual, mSpecies});
        return true;
    }
    static std::vector<std::pair<Individual *, ZylModel::Species *>> &log()
    {
        static std::vector<std::pair<Individual *, ZylModel::Species *>> entries;
        return entries;
    }

private:
    ZylModel::Species *mSpecies;
};

} // namespace

// Several species in one acting order, in different mixes (the one met first
// a minority or the majority, one species without a rule): every individual
// runs its own species' rule at its turn, step after step.
TEST(SiteStepSpecies, EachIndividualRunsItsOwnSpeciesRuleInActingOrder)
{
    struct Case
    {
        const char *mix;
        // Acting in the order of making (every draw 0) instead of shuffled.
        bool madeOrder;
        std::vector<int> kinds; // 0 fish, 1 frog, 2 newt (no rule), in order of making
    };
    std::vector<Case> cases = {{"a few frogs first, then many fish", true, {}},
                               {"the same, shuffled", false, {}},
                               {"even thirds", false, {}},
                               {"fish only", false, {}}};
    for (int i = 0; i < 40; ++i) {
        // The first three are frogs, and 13, 26 and 39 become newts, which leaves 34 fish. The
        // second case has the same mix and differs only in its order of acting.
        cases[0].kinds.push_back(i < 3 ? 1 : i % 13 == 0 ? 2 : 0);
        cases[1].kinds.push_back(i < 3 ? 1 : i % 13 == 0 ? 2 : 0);
        cases[2].kinds.push_back(i % 3);
        cases[3].kinds.push_back(0);
    }
    for (const Case &c : cases) {
        // The scripted draws stay in force until the end of this pass of the loop; with a null
        // pointer the ordinary draws are used.
        std::unique_ptr<ScriptedDraws> zeros(c.madeOrder ? new ScriptedDraws(std::vector<float>{}) : nullptr);
        SiteModel model;
        ModelSiteImp *modelSite = model.addSite("A");
        ZylModel::SpeciesImp fish("Fish");
        ZylModel::SpeciesImp frog("Frog");
        ZylModel::SpeciesImp newt("Newt");
        fish.setBehaviorRules(new SpeciesLogRule(&fish), nullptr);
        frog.setBehaviorRules(new SpeciesLogRule(&frog), nullptr);
        std::unique_ptr<ZylModel::SimulationSiteImp> running(
            modelSite->makeSimulationSite({&fish, &frog, &newt}, {}, ZylModel::ReflectingEdge));
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            jovPosition p(float(i * 7 % 100), float(i % 5) * 10.0f);
            ZylModel::SpeciesImp &species = c.kinds[i] == 0 ? fish : c.kinds[i] == 1 ? frog : newt;
            running->createIndividual(&species, p, false);
        }
        for (int stepIndex = 0; stepIndex < 3; ++stepIndex) {
            SpeciesLogRule::log().clear();
            modelSite->doStep({&fish, &frog, &newt}, {}, nullptr);
            std::vector<std::pair<Individual *, ZylModel::Species *>> expected;
            // The order is read after the step, which is valid because no one is born or dies here
            // and it stays as it was used. Newts are left out for want of a rule, and empty
            // entries are skipped.
            const ZylModel::ActionArray &order = running->getActionArray();
            for (uint64_t i = 0; i < order.getCount(); ++i) {
                Individual *individual = order.getIndividual(i);
                if (individual && individual->getSpecies() != &newt)
                    expected.push_back({individual, individual->getSpecies()});
            }
            EXPECT_EQ(SpeciesLogRule::log(), expected) << c.mix << ", step " << stepIndex;
        }
        modelSite->setSimulationSite(nullptr);
    }
}

namespace {

// Counts its turns; at the turn numbered stopAt of its first step it tells
// running steps to stop, as the program does when it quits.
class StoppingRule : public ZylModel::BehaviorRule
{
public:
    explicit StoppingRule(uint64_t stopAt) : mStopAt(stopAt) {}
    bool doRule(Individual *, ZylModel::SimulationSite *) override
    {
        // The turn that gives the stop is counted. mStopAt then becomes 0, which the count cannot
        // equal after being raised, so the rule stops steps just once even when the test sets
        // turns back to 0.
        if (++turns == mStopAt) {
            ZylModel::stopRunningSteps(true);
            mStopAt = 0;
        }
        return true;
    }
    uint64_t turns = 0;

private:
    uint64_t mStopAt;
};

} // namespace

// Told to stop, a site's step takes no further turn, and the rest of the step
// (population rules, ageing, the timestep) is left; once steps may run again
// the next step takes every turn. Small and large populations take their
// turns through different loops.
TEST(SiteStepStop, NoTurnIsTakenAfterTheStepWasToldToStop)
{
    struct Case
    {
        uint64_t population;
        uint64_t stopAt;
    };
    // The last case stops at the final turn: no turns are left to skip, yet the rest of the step
    // must still be left out.
    const Case cases[] = {{40, 7}, {20000, 150}, {20000, 20000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.population);
        // The stop applies to all running steps and not to one site, so it is lifted on every way
        // out of this pass, lest later tests stand still.
        struct StopCleared
        {
            ~StopCleared() { ZylModel::stopRunningSteps(false); }
        } cleared;
        ruleLog().clear();
        SiteModel model;
        ModelSiteImp *modelSite = model.addSite("A");
        ZylModel::SpeciesImp fish("Fish");
        ZylModel::TraitCreationInfo info;
        info.name = "Age";
        info.traitType = ZylModel::QuantTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.defaultValue = 0.0f;
        ZylModel::Trait *age = fish.addTrait(&info, -1);
        auto *rule = new StoppingRule(c.stopAt);
        fish.setBehaviorRules(rule, nullptr);
        fish.addSimPopRule(new LoggingPopulation("pop"), {modelSite});
        std::unique_ptr<ZylModel::SimulationSiteImp> running(
            modelSite->makeSimulationSite({&fish}, {}, ZylModel::ReflectingEdge));
        std::vector<Individual *> individuals;
        for (uint64_t i = 0; i < c.population; ++i) {
            jovPosition p(float(i % 100), float(i % 50));
            individuals.push_back(running->createIndividual(&fish, p, false));
        }

        modelSite->doStep({&fish}, {}, nullptr);
        // The count matches exactly: the turn that stops the step is finished and no other begins.
        EXPECT_EQ(rule->turns, c.stopAt);
        EXPECT_TRUE(ruleLog().empty());
        EXPECT_EQ(running->getTimestep(), 0u);
        // Ageing is left out for everyone, including those who had their turn before the stop, so
        // the age is still 0 throughout.
        EXPECT_EQ(std::count_if(individuals.begin(), individuals.end(),
                                [age](Individual *one) { return one->getQuantTraitValue(age) != 0.0f; }),
                  0);

        ZylModel::stopRunningSteps(false);
        rule->turns = 0;
        modelSite->doStep({&fish}, {}, nullptr);
        // The next step starts over instead of resuming: with 40 individuals and a stop at 7 it
        // takes 40 turns, not the 33 that were left.
        EXPECT_EQ(rule->turns, c.population);
        EXPECT_EQ(ruleLog(), std::vector<jovString>{"pop grows"});
        // The stopped step did not count, so this is the first timestep to be completed.
        EXPECT_EQ(running->getTimestep(), 1u);
        modelSite->setSimulationSite(nullptr);
    }
}

} // namespace model_site_test
