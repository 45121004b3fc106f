// Population rules: the name table and its alert, the element read and
// written back (filters and timer included), the gate of filters and timer
// before a run, and a run that allocates nothing once warmed up.

#include "RuleWorld.h"

#include "model/core/ModelTimer.h"
#include "model/population/PopulationRule.h"
#include "model/population/TraitFilter.h"

#include <gtest/gtest.h>

#include <atomic>

// The shared allocation counter of this program (its allocator hooks live in
// the one file that includes tests/common/AllocationCounting.h).
namespace allocationcount {
// As inline variables these two share one object with every file that defines them the same way,
// so their types and initial values must stay identical to the ones the allocator hooks read.
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};
} // namespace allocationcount

namespace population_rule_test {

namespace {

using namespace ruleworld;

// Notes how many individuals each run was handed.
class CountingPopRule : public PopulationRule
{
public:
    CountingPopRule(const jovString &kind, const jovString &nickname, VisibleModel *model, SpeciesImp *species)
        : PopulationRule(kind, nickname, model, species)
    {
        // The round-trip test reads 0.75 for this parameter, which differs from the numbers passed
        // here, so a value lost on reading or writing shows up.
        mRate = addFloatParameter("Rate", true, 0.0f, 1.0f, 0.25f);
    }
    // The pointer that addFloatParameter returned is kept and freed by this class, so nothing may
    // use the parameter after the rule is gone.
    ~CountingPopRule() override { delete mRate; }
    void doPopRule(std::vector<Individual *> &individuals, SimulationSiteImp *) override
    {
        // An empty list is recorded as 0, which lets a test tell a run with nobody in it from a
        // run that did not take place. The push_back can allocate, so the allocation test reserves
        // room first.
        runs.push_back(int(individuals.size()));
    }
    std::vector<int> runs;

private:
    FloatParameter *mRate;
};

// The fixture calls this for each test, so the factory is given the same name again and again
// within one process, and a repeated add has to stay harmless.
void registerCountingKind()
{
    PopulationRule::factory().add("Test Count", [](const jovString &kind, const jovString &nickname,
                                                   VisibleModel *model, SpeciesImp *species) -> PopulationRule * {
        return new CountingPopRule(kind, nickname, model, species);
    });
}

// Four fish of known size in a started world, plus helpers to read a rule from XML and to build a
// filter on that size. Locals of a test are destroyed before these members, so a rule held in a
// test goes while the model it was made with still exists.
struct PopulationRules : testing::Test
{
    PopulationRules()
    {
        registerCountingKind();
        fish = world.addSpecies("Fish");
        size = addQuantTrait(*fish, "Size", 1.0f);
        running = world.start();
        // The sizes are deliberately out of order, 3, 7, 5.5, 9, so that a filter which sorted its
        // result would be noticed. The factor 10 merely spreads the fish along x, at 30, 70, 55
        // and 90.
        for (float value : {3.0f, 7.0f, 5.5f, 9.0f}) {
            IndividualImp *one = world.add(fish, value * 10.0f, 20.0f);
            one->setQuantTraitValue(size, value);
        }
    }
    // Returns null when no rule can be made, with the reason appended to errors, which is not
    // cleared here. The parsed element dies on return, so the rule must have taken over everything
    // it needs from it by then.
    std::unique_ptr<PopulationRule> load(const std::string &xml)
    {
        std::unique_ptr<jovXMLElement> element = parse(xml);
        EXPECT_TRUE(element) << xml;
        return std::unique_ptr<PopulationRule>(
            PopulationRule::makePopulationRule(element.get(), fish, &world.model, links, &errors));
    }
    // Builds a size filter from the name of its comparison. The threshold is set in every case,
    // but kinds such as "always false" do not depend on it, and callers then pass 0.
    QuantTraitFilter *filter(const char *type, float threshold)
    {
        auto *made = new QuantTraitFilter(&world.model);
        setSpeciesTrait(made, "Trait to filter", fish, size);
        setFloat(made, "Filter trait threshold", threshold);
        static_cast<StringParameter *>(made->getParameter("Trait filter type"))->setString(type);
        return made;
    }

    World world;
    SpeciesImp *fish = nullptr;
    Trait *size = nullptr;
    SimulationSiteImp *running = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(PopulationRules, AnUnknownNameGivesOneAlertShowingTheNameAsWritten)
{
    AlertLog alerts;
    // Exact names only, and a name from the file never expands data-holder tags.
    for (const char *name : {"test count", "Cull $$_Settings::password_$$"}) {
        const jovString written(name);
        errors.clear();
        // Both logs are emptied for each name, because the checks below expect exactly one new
        // entry in each of them.
        alerts.lines().clear();
        EXPECT_FALSE(load(std::string("<PopulationRule><RuleName>") + name + "</RuleName></PopulationRule>"));
        ASSERT_EQ(errors.size(), 1u) << name;
        EXPECT_TRUE(errors[0].StartsWith("Population rule name not recognized: ")) << errors[0].toCString();
        EXPECT_EQ(errors[0].Contains("$$_"), false) << "the error list is shown to the user too";
        ASSERT_EQ(alerts.lines().size(), 1u) << name;
        EXPECT_TRUE(alerts.lines()[0].StartsWith("Population Rule '")) << alerts.lines()[0];
        EXPECT_TRUE(alerts.lines()[0].Contains("' for species 'Fish' is not a known rule.|"));
        EXPECT_FALSE(alerts.lines()[0].Contains("$$_")) << "a tag stays broken up";
        // Only the plain name can be compared as a whole. The other one is shown with its tag
        // broken up, so its text differs from what was written.
        if (!written.Contains("$$")) {
            EXPECT_EQ(errors[0], "Population rule name not recognized: " + written);
        }
    }
    // The exact spelling does give a rule, so the refusals above are due to the names and not to a
    // missing registration.
    EXPECT_EQ(PopulationRule::makePopulationRule("Test Count", "t", &world.model, fish)->getRuleName(),
              jovString("Test Count"));
    // A rule element without a name is reported, not guessed.
    errors.clear();
    EXPECT_FALSE(load("<PopulationRule><Nickname>x</Nickname></PopulationRule>"));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(PopulationRules, TheElementIsWrittenAsItWasRead)
{
    // The input leaves out the nickname and holds one filter of an unknown type, so reading has to
    // fill in the first and drop the second. The numbers 0.75, 5 and 3 are looked up again after
    // the second reading.
    const std::string xml = "<PopulationRule><RuleName>Test Count</RuleName>" + parameterXml("Rate", "0.75") +
                            "<TraitFilter><TraitFilterType>Quantitative</TraitFilterType>" +
                            parameterXml("Filter trait threshold", "5") +
                            parameterXml("Trait filter type", "greater than") + "</TraitFilter>" +
                            "<TraitFilter><TraitFilterType>sideways</TraitFilterType></TraitFilter>" +
                            "<Timer><TimerName>Periodic</TimerName>" + parameterXml("Timestep period", "3") +
                            "</Timer></PopulationRule>";
    std::unique_ptr<PopulationRule> rule = load(xml);
    ASSERT_TRUE(rule);
    // The filter of unknown type is dropped without an entry in the error list, and the rest of
    // the rule is still read.
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().toCString());
    EXPECT_EQ(rule->getName(), jovString("Test Count")) << "the nickname defaults to the rule name";
    ASSERT_EQ(rule->getTraitFilters().size(), 1u) << "an unknown filter type makes no filter";
    EXPECT_EQ(rule->getTraitFilters()[0]->getTraitType(), 1);
    ASSERT_NE(rule->getTimer(), nullptr);
    EXPECT_EQ(rule->getTimer()->getTimerName(), jovString("Periodic"));
    EXPECT_EQ(rule->getTimer()->getName(), jovString("Periodic"));

    std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
    // The written form is not a copy of the input: the defaulted nickname now has its own element,
    // and one TraitFilter is left of the two.
    EXPECT_EQ(childNames(written.get()),
              (std::vector<jovString>{"RuleName", "Nickname", "Parameter", "TraitFilter", "Timer"}));
    // The second reading starts from the element the rule produced, so a value has to survive both
    // the writing and the reading to pass the checks below.
    std::unique_ptr<PopulationRule> again(
        PopulationRule::makePopulationRule(written.get(), fish, &world.model, links, &errors));
    ASSERT_TRUE(again);
    EXPECT_FLOAT_EQ(static_cast<FloatParameter *>(again->getParameter("Rate"))->getFloat(), 0.75f);
    ASSERT_EQ(again->getTraitFilters().size(), 1u);
    EXPECT_FLOAT_EQ(
        static_cast<FloatParameter *>(again->getTraitFilters()[0]->getParameter("Filter trait threshold"))->getFloat(),
        5.0f);
    ASSERT_NE(again->getTimer(), nullptr);
    EXPECT_EQ(static_cast<IntParameter *>(again->getTimer()->getParameter("Timestep period"))->getInt(), 3);
}

TEST_F(PopulationRules, FiltersNarrowInTurnAndAnEmptyListStillReachesTheRule)
{
    // The plain pointer gives access to runs, while owner on the next line frees the rule. The
    // cast holds because the factory entry for "Test Count" makes a CountingPopRule.
    auto *rule = static_cast<CountingPopRule *>(PopulationRule::makePopulationRule("Test Count", "c", &world.model, fish));
    std::unique_ptr<PopulationRule> owner(rule);
    // The rule gets the site itself, not the running one that start() returned, and still has to
    // find the fish that were added after the start.
    rule->doRule(world.site.get());
    rule->addTraitFilter(filter("greater than", 5.0f)); // 7, 5.5, 9
    rule->doRule(world.site.get());
    rule->addTraitFilter(filter("less than", 8.0f)); // 7, 5.5
    rule->doRule(world.site.get());
    // This step shows that a filter sees what the earlier ones left. Among 7 and 5.5 the highest
    // is 7, whereas a filter looking at the full list would pick 9, which "less than 8" has
    // already removed.
    rule->addTraitFilter(filter("highest value", 0.0f)); // 7
    rule->doRule(world.site.get());
    rule->addTraitFilter(filter("always false", 0.0f));
    rule->doRule(world.site.get());
    // The last 0 shows that the rule body was called with an empty list. A skipped call would
    // leave four entries instead of five.
    EXPECT_EQ(rule->runs, (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(world.count(fish), 4) << "the site's own list is untouched";

    // The filtered order is the site's order.
    std::vector<Individual *> in(running->getIndividuals(fish)->begin(), running->getIndividuals(fish)->end());
    std::vector<Individual *> out;
    filter("greater than", 5.0f)->filterIndividuals(in, out);
    ASSERT_EQ(out.size(), 3u);
    // With the sizes in site order the result is 7, 5.5, 9. Sorting would put 5.5 first, so
    // checking the first and the last entry is enough.
    EXPECT_FLOAT_EQ(out[0]->getQuantTraitValue(size), 7.0f);
    EXPECT_FLOAT_EQ(out[2]->getQuantTraitValue(size), 9.0f);
}

TEST_F(PopulationRules, TheTimerGatesAndARuleWithoutItsSpeciesDoesNothing)
{
    auto *rule = static_cast<CountingPopRule *>(PopulationRule::makePopulationRule("Test Count", "c", &world.model, fish));
    std::unique_ptr<PopulationRule> owner(rule);
    ModelTimer *timer = ModelTimer::createTimer("Fixed Timestep", "t", &world.model);
    // The rule is run at three successive timesteps and the timer lets through the one at timestep
    // 1, hence the single entry of 4 fish below.
    setInt(timer, "Timestep", 1);
    rule->setTimer(timer);
    rule->doRule(world.site.get());
    running->incrementTimestep();
    rule->doRule(world.site.get());
    running->incrementTimestep();
    rule->doRule(world.site.get());
    EXPECT_EQ(rule->runs, std::vector<int>{4});

    rule->removeSpecies(fish);
    EXPECT_EQ(rule->getSpecies(), nullptr);
    // The clock goes back to a timestep the timer accepts, so the missing run can only come from
    // the missing species.
    running->setTimestep(1);
    rule->doRule(world.site.get());
    EXPECT_EQ(rule->runs.size(), 1u);
}

TEST_F(PopulationRules, ARunAllocatesNothingOnceWarm)
{
    auto *rule = static_cast<CountingPopRule *>(PopulationRule::makePopulationRule("Test Count", "c", &world.model, fish));
    std::unique_ptr<PopulationRule> owner(rule);
    rule->addTraitFilter(filter("greater than", 5.0f));
    rule->addTraitFilter(filter("less than", 8.0f));
    // The recorder must not allocate while counting is on. One warm-up run and 20 counted ones
    // make 21 entries, well within 64.
    rule->runs.reserve(64);
    // The warm-up run lets the rule's working storage grow to the size this population needs, and
    // that growth is left out of the count.
    rule->doRule(world.site.get());
    allocationcount::allocations = 0;
    allocationcount::counting = true;
    for (int i = 0; i < 20; ++i)
        rule->doRule(world.site.get());
    // Counting ends before the checks, since the test framework may allocate by itself.
    allocationcount::counting = false;
    EXPECT_EQ(allocationcount::allocations.load(), 0);
    // The sizes 7 and 5.5 pass both filters, so the last run still did its full work and the zero
    // above was not reached by skipping it.
    EXPECT_EQ(rule->runs.back(), 2);
}

// Says yes and counts how often it was asked.
class AskedTimer : public ModelTimer
{
public:
    AskedTimer() : ModelTimer("Asked", "asked", nullptr) {}
    // The timestep is ignored, so the count depends purely on whether the rule got as far as
    // asking.
    bool checkTimer(unsigned int) override
    {
        ++asked;
        return true;
    }
    int asked = 0;
};

TEST_F(PopulationRules, AClosedSiteFilterStopsTheRuleBeforeItsTimerIsAsked)
{
    // The fixture's world has already started, and the site trait has to exist before the start,
    // so this test builds its own world.
    World gated;
    SpeciesImp *frog = gated.addSpecies("Frog");
    TraitCreationInfo info;
    info.name = "Season";
    info.traitType = DiscreteTraitType;
    info.initType = DefaultValueInit;
    info.states = {"wet", "dry"};
    // The default is the state the filter does not accept, so the gate is closed until the test
    // changes it.
    info.defaultState = "dry";
    Trait *season = gated.site->addTrait(&info, -1);
    gated.start();
    gated.add(frog, 10.0f, 10.0f);

    auto *rule = static_cast<CountingPopRule *>(PopulationRule::makePopulationRule("Test Count", "c", &gated.model, frog));
    std::unique_ptr<PopulationRule> owner(rule);
    auto *timer = new AskedTimer;
    rule->setTimer(timer);
    auto *wetOnly = new DiscreteTraitFilter(&gated.model);
    SiteTrait checked;
    // The filter is bound to the site, while the test changes the value on the running one at the
    // end. The check therefore has to look up the running counterpart.
    checked.site = gated.site.get();
    checked.trait = season;
    static_cast<SiteTraitParameter *>(wetOnly->getParameter("Site trait to check"))->setPair(checked);
    static_cast<StringVectorParameter *>(wetOnly->getParameter("Filter trait states"))->setStrings({"wet"});
    rule->addTraitFilter(wetOnly);

    rule->doRule(gated.site.get());
    EXPECT_EQ(timer->asked, 0);
    // Unlike the "always false" filter in the earlier test, which hands the rule an empty list, a
    // closed site check keeps the rule body from being called at all.
    EXPECT_TRUE(rule->runs.empty());
    gated.running->setDiscreteTraitValue(season, "wet");
    rule->doRule(gated.site.get());
    EXPECT_EQ(timer->asked, 1);
    EXPECT_EQ(rule->runs, std::vector<int>{1}) << "the filter has no trait to narrow by";
}

} // namespace

} // namespace population_rule_test
