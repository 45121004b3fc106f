// Culling, death-rate, population-size, cloning and placement rules: how many die or are added,
// that nobody is killed twice or out of an empty list, and the counts kept
// in site traits.

#include "RuleWorld.h"

#include "model/param/ObjectParameters.h"
#include "model/core/SimulationDataInterfaces.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "model/population/PopulationRule.h"

#include <gtest/gtest.h>

#include <string>

namespace culling_sizing_population_test {

namespace {

using namespace ruleworld;

// Fixture for the rules below. Rules take world.site, where the traits are declared, while
// individuals and current trait values are read back through world.running. Each test gets a new
// fixture, so the counters start afresh.
struct CullingSizingPopRules : testing::Test
{
    CullingSizingPopRules()
    {
        fish = world.addSpecies("Fish");
        TraitCreationInfo info;
        info.name = "Size";
        info.traitType = QuantTraitType;
        info.initType = DefaultValueInit;
        info.defaultValue = 1.0f;
        // The bounds 0 and 10 give the trait a bottom and a top, which the selective culling test
        // relies on: it places fish exactly at each end.
        info.bounded = true;
        info.minValue = 0.0f;
        info.maxValue = 10.0f;
        size = fish->addTrait(&info, -1);
        TraitCreationInfo deathInfo;
        deathInfo.name = "Deaths";
        deathInfo.traitType = QuantTraitType;
        deathInfo.initType = DefaultValueInit;
        // Starting at 3 rather than 0 separates adding from overwriting. Five deaths must leave 8
        // in the counter, and a rule that stores nothing leaves the 3 visible.
        deathInfo.defaultValue = 3.0f;
        deaths = world.site->addTrait(&deathInfo, -1);
        // The same description is used again with only the name changed, so "Change" is also a
        // quantitative trait that starts at 3.
        deathInfo.name = "Change";
        change = world.site->addTrait(&deathInfo, -1);
        prey = world.addSpecies("Prey");
        // The species and site traits are all declared before the start; the tests add individuals
        // and read values only afterwards.
        world.start();
    }
    // Builds a rule for fish on the fixture's model from a name and ready-made parameter XML. The
    // error list is a member and is not cleared here, so an error from one load also fails the
    // check of a later load in the same test.
    std::unique_ptr<PopulationRule> load(const char *name, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<PopulationRule><RuleName>") + name +
                                                       "</RuleName>" + parameters + "</PopulationRule>");
        std::unique_ptr<PopulationRule> rule(
            PopulationRule::makePopulationRule(element.get(), fish, &world.model, links, &errors));
        // EXPECT is used because the ASSERT macros of Google Test need a function that returns
        // void, and this one returns the rule.
        EXPECT_TRUE(rule) << name;
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].toCString());
        return rule;
    }
    // Places n fish on the line y = 25 and overwrites the default size with the given value. The x
    // positions run from 1 to 40 and then repeat, so fish 0 and fish 40 of one call share a place.
    void addFish(int n, float value = 1.0f)
    {
        for (int i = 0; i < n; ++i)
            world.add(fish, 1.0f + float(i % 40), 25.0f)->setQuantTraitValue(size, value);
    }
    // Points the rule's death counter at the "Deaths" trait of the site. The parameter is found by
    // its text and cast unchecked, so the text must match a site trait parameter of this rule.
    void countDeaths(PopulationRule *rule)
    {
        SiteTrait record;
        record.site = world.site.get();
        record.trait = deaths;
        static_cast<SiteTraitParameter *>(rule->getParameter("Death count site trait"))->setPair(record);
    }
    // Counts by exact float equality. This holds because the tests give fish whole-number sizes,
    // which a float stores exactly; a computed size could miss the match.
    int countOfSize(float value)
    {
        int n = 0;
        for (Individual *one : *world.running->getIndividuals(fish))
            n += one->getQuantTraitValue(size) == value;
        return n;
    }

    // Declared first and so destroyed last, after the links and errors below it. Rules held by a
    // test body are gone before that as well.
    World world;
    SpeciesImp *fish = nullptr;
    Trait *size = nullptr;
    Trait *deaths = nullptr;
    Trait *change = nullptr;
    SpeciesImp *prey = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

// Runs three rules on one shared population, so each expected count builds on the one before: 120,
// 100, 3, 0, then 10, 9 and finally 5.
TEST_F(CullingSizingPopRules, CullAndKillStopAtTheirCountsAndNeverOverrunTheList)
{
    std::unique_ptr<PopulationRule> cull = load("Cull Population at Random", parameterXml("Max population size", "100"));
    cull->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 0) << "an empty list is left alone";
    addFish(120);
    cull->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 100);
    // A second run at exactly the maximum must remove nobody, which catches an off-by-one in the
    // comparison.
    cull->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 100);

    std::unique_ptr<PopulationRule> kill = load("Kill Random Individuals", parameterXml("Number to kill", "97"));
    kill->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 3);
    // The rule still asks for 97 while three fish are left, so the number has to be capped by the
    // list. The run after this one starts from an empty list.
    kill->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 0) << "more to kill than listed kills everyone";
    kill->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 0);

    addFish(10);
    // A count below one acts as a chance: the whole part is 0 and the remaining 0.25 is compared
    // with a random draw.
    std::unique_ptr<PopulationRule> some = load("Kill Random Individuals", parameterXml("Number to kill", "0.25"));
    {
        // The scripted draws are confined to their own block, which ends their lifetime before the
        // count is checked.
        ScriptedDraws draws({0.3f});
        some->doRule(world.site.get());
    }
    EXPECT_EQ(world.count(fish), 10) << "a draw above the fraction kills nobody";
    {
        // 0.2 lies below 0.25, so one fish dies. The script holds a further value for the kill
        // itself.
        ScriptedDraws draws({0.2f, 0.0f});
        some->doRule(world.site.get());
    }
    EXPECT_EQ(world.count(fish), 9);

    std::unique_ptr<PopulationRule> share = load("Cull Proportion at Random", parameterXml("Cull proportion", "0.5"));
    // One fish is added to the nine left, so half of the population is exactly 5 and no fraction
    // has to be settled.
    addFish(1);
    share->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 5);
}

// Follows the population and its counter together. The counter goes 3, 8, 10, 10, 13 while the
// fish go 10, 5, 3, 3, 0, so each rise equals the number really killed.
TEST_F(CullingSizingPopRules, DeathRateKillsItsShareAndAddsToTheDeathCount)
{
    addFish(10);
    std::unique_ptr<PopulationRule> rule = load("Random Death Rate", parameterXml("Death rate", "0.5"));
    countDeaths(rule.get());
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 5);
    // 10 fish at a rate of 0.5 give 5 deaths, added to the starting 3.
    EXPECT_EQ(world.running->getQuantTraitValue(deaths), 8.0f);

    // 5 * 0.5 / 2 = 1.25: one death, a second when the draw is below 0.25.
    static_cast<IntParameter *>(rule->getParameter("Per number of individuals"))->setInt(2);
    {
        // The first value settles the fraction: 0.1 is below 0.25, so two fish die instead of one.
        // The script holds one more value for each of the two deaths.
        ScriptedDraws draws({0.1f, 0.0f, 0.0f});
        rule->doRule(world.site.get());
    }
    EXPECT_EQ(world.count(fish), 3);
    // 3 * 0.5 / 2 = 0.75: nobody when the draw is above 0.75.
    {
        ScriptedDraws draws({0.8f});
        rule->doRule(world.site.get());
    }
    EXPECT_EQ(world.count(fish), 3);
    EXPECT_EQ(world.running->getQuantTraitValue(deaths), 10.0f);

    // A rate beyond everyone kills everyone, once.
    static_cast<FloatParameter *>(rule->getParameter("Death rate"))->setFloat(50.0f);
    // 3 * 50 / 2 asks for 75 deaths with three fish left. The counter must rise by 3, from 10 to
    // 13, and not by the 75 asked for.
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 0);
    EXPECT_EQ(world.running->getQuantTraitValue(deaths), 13.0f);
    // No group size leaves nobody to die, without a crash.
    addFish(4);
    // The group size is a divisor in the death formula, so zero needs its own handling. The rule
    // must then leave all four fish alone.
    static_cast<IntParameter *>(rule->getParameter("Per number of individuals"))->setInt(0);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 4);
}

// An intercept of 1 is enough to kill every fish inside the range 1 to 5, so the outcome does not
// depend on chance: the three of size 2 die and the two of size 8 stay.
TEST_F(CullingSizingPopRules, DeathByTraitSparesThoseOutsideTheRange)
{
    addFish(3, 2.0f);
    addFish(2, 8.0f);
    std::unique_ptr<PopulationRule> rule =
        load("Death Rate by Quantitative Trait", parameterXml("Intercept", "1") + parameterXml("Use range", "true") +
                                                     parameterXml("Min trait value", "1") +
                                                     parameterXml("Max trait value", "5"));
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 5) << "without a trait nothing happens";
    // The trait is set only after a first run, which shows that a rule without one returns early
    // instead of failing.
    setSpeciesTrait(rule.get(), "Trait", fish, size);
    countDeaths(rule.get());
    rule->doRule(world.site.get());
    EXPECT_EQ(countOfSize(2.0f), 0);
    EXPECT_EQ(countOfSize(8.0f), 2);
    // Three deaths on top of the starting 3. The two spared fish must not be counted.
    EXPECT_EQ(world.running->getQuantTraitValue(deaths), 6.0f);
}

// Uses fish at the two ends of the size range only, so who may be taken is certain even though the
// rule picks at random. The target is 0.5 of 6 fish, which is 3, just the number at the top.
TEST_F(CullingSizingPopRules, SelectiveCullingTakesTheTopOfTheRangeUpToItsTarget)
{
    addFish(3, 0.0f);
    addFish(3, 10.0f);
    std::unique_ptr<PopulationRule> rule =
        load("Selective Culling", parameterXml("Predator selectivity", "1") + parameterXml("Fraction to cull", "0.5"));
    setSpeciesTrait(rule.get(), "Trait", fish, size);
    countDeaths(rule.get());
    rule->doRule(world.site.get());
    EXPECT_EQ(countOfSize(10.0f), 0);
    EXPECT_EQ(countOfSize(0.0f), 3) << "the bottom of the range is never taken";
    EXPECT_EQ(world.running->getQuantTraitValue(deaths), 6.0f);
    // The bottom alone: attempts run out without a kill.
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 3);
    // 0.1 of 3 is no target at all.
    static_cast<FloatParameter *>(rule->getParameter("Fraction to cull"))->setFloat(0.1f);
    static_cast<BoolParameter *>(rule->getParameter("Invert"))->setBool(true);
    // 0.1 of 3 is 0.3, which comes to no fish at all, so the count stays at 3 whatever Invert does
    // to the order.
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 3);
}

// Collects the ids of both transplant warnings in the order they arrive and ignores the payload.
// It must exist before the rule runs, since it registers in its constructor.
struct TransplantWarnings : jovTools::Listener
{
    TransplantWarnings()
    {
        registerAsListener("TransplantWarning_NoIndividuals", "ALL_MODELS");
        registerAsListener("TransplantWarning_TooFewIndividuals", "ALL_MODELS");
    }
    void listen(ListenerEvent event, void *) override { heard.push_back(event.getEventId()); }
    std::vector<jovString> heard;
};

// Records the individuals handed over for moving.
struct RecordingMoves : TweakableSimulationData
{
    // Stands in for the real move: it notes the size of the list and reports success, but moves
    // nobody. The fish therefore stay on the site, and later runs in a test still find them.
    bool transplantIndividuals(VisibleModel *, SimulationSite *, SimulationSite *,
                               std::vector<Individual *> &individuals) override
    {
        moved.push_back(individuals.size());
        return true;
    }
    std::vector<size_t> moved;
};

// A model whose simulation data is the recorder above. It hands out a pointer to its own member,
// so it must outlive the rule that uses it; the tests declare it before the rule for that reason.
struct MovingWorldModel : WorldModel
{
    TweakableSimulationData *getTweakableSimulationData() override { return &moves; }
    RecordingMoves moves;
};

// The rule is built here and not through load, because load ties it to the fixture's model and
// this test needs the recording one. The site is still the fixture's.
TEST_F(CullingSizingPopRules, TransplantWarnsWhenTooFewAreListedAndMovesThoseThere)
{
    TransplantWarnings warnings;
    MovingWorldModel moving;
    std::unique_ptr<jovXMLElement> element = parse(
        "<PopulationRule><RuleName>Transplant</RuleName>" + parameterXml("Number of individuals", "5") +
        "</PopulationRule>");
    std::unique_ptr<PopulationRule> rule(
        PopulationRule::makePopulationRule(element.get(), fish, &moving, links, &errors));
    ASSERT_TRUE(rule);
    rule->doRule(world.site.get());
    EXPECT_TRUE(warnings.heard.empty()) << "no destination, no run";
    EXPECT_TRUE(moving.moves.moved.empty());
    // The destination may be the same site the fish live on, because the recorder never carries
    // out a move.
    static_cast<SiteParameter *>(rule->getParameter("To site"))->setObject(world.site.get());
    rule->doRule(world.site.get());
    addFish(3);
    rule->doRule(world.site.get());
    ASSERT_EQ(warnings.heard.size(), 2u);
    EXPECT_EQ(warnings.heard[0], jovString("transplantwarning_noindividuals"));
    EXPECT_EQ(warnings.heard[1], jovString("transplantwarning_toofewindividuals"));
    // The empty run also reaches the move, with a list of size 0, after its warning. The run with
    // three fish passes on those three although five were asked for.
    EXPECT_EQ(moving.moves.moved, (std::vector<size_t>{0, 3}));
    // Now ten fish are listed and five wanted, so no third warning may arrive and exactly five are
    // handed over.
    addFish(7);
    rule->doRule(world.site.get());
    EXPECT_EQ(warnings.heard.size(), 2u);
    EXPECT_EQ(moving.moves.moved.back(), 5u) << "five distinct individuals of ten";
}

// Twelve migrants are asked for from ten fish, so the list handed over must stop at ten. Without a
// destination the move must not be called at all.
TEST_F(CullingSizingPopRules, MigrateSendsNoMoreThanAreListed)
{
    MovingWorldModel moving;
    std::unique_ptr<jovXMLElement> element = parse("<PopulationRule><RuleName>Migrate</RuleName>" +
                                                   parameterXml("Number of migrants", "12") + "</PopulationRule>");
    std::unique_ptr<PopulationRule> rule(
        PopulationRule::makePopulationRule(element.get(), fish, &moving, links, &errors));
    ASSERT_TRUE(rule);
    addFish(10);
    rule->doRule(world.site.get());
    EXPECT_TRUE(moving.moves.moved.empty()) << "no destination";
    static_cast<SiteParameter *>(rule->getParameter("Destination site"))->setObject(world.site.get());
    rule->doRule(world.site.get());
    EXPECT_EQ(moving.moves.moved, (std::vector<size_t>{10}));
}

// No size is given at first, so the early steps run on the rule's default, which the counts show
// to be 50. The stored change is signed: positive for births, negative for deaths.
TEST_F(CullingSizingPopRules, ConstantSizeTopsUpOrCullsToTheTargetAndStoresTheChange)
{
    std::unique_ptr<PopulationRule> rule =
        load("Constant Population Size", parameterXml("Store pop change trait name", "Change"));
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 0) << "a species gone from the site is not refilled";
    // On an empty site the rule stops before storing anything, so the trait keeps its starting 3
    // and is not set to 0.
    EXPECT_EQ(world.running->getQuantTraitValue(change), 3.0f);

    addFish(40, 7.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 50);
    EXPECT_EQ(world.running->getQuantTraitValue(change), 10.0f);
    // The 40 parents have size 7 while newcomers have the default 1. Ten fish of size 1 therefore
    // prove that the additions copied no one.
    EXPECT_EQ(countOfSize(1.0f), 10) << "new individuals, not clones";
    addFish(10);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 50);
    EXPECT_EQ(world.running->getQuantTraitValue(change), -10.0f);
    rule->doRule(world.site.get());
    // A run that changes nothing must still write 0, or the -10 of the previous run would stay
    // behind.
    EXPECT_EQ(world.running->getQuantTraitValue(change), 0.0f);

    // Clones copying their parents; 49.9 is a target of 49.
    setFloat(rule.get(), "Population size", 49.9f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 49);
    // Taken after the random cull to 49, because it is not known how many of either size survived.
    // With cloning on, the number of sevens may only grow from here.
    const int sevens = countOfSize(7.0f);
    setFloat(rule.get(), "Population size", 60.0f);
    setBool(rule.get(), "Use cloning", true);
    setBool(rule.get(), "Copy parent trait values", true);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 60);
    // Every clone copies a parent of size 7 or 1, so the two counts must add up to the whole
    // population.
    EXPECT_EQ(countOfSize(7.0f) + countOfSize(1.0f), 60);
    EXPECT_GE(countOfSize(7.0f), sevens);
}

TEST_F(CullingSizingPopRules, HabitatSizeFollowsAnotherSpecies)
{
    for (int i = 0; i < 80; ++i)
        world.add(prey, 2.0f + float(i % 40), 10.0f);
    addFish(3);
    std::unique_ptr<PopulationRule> rule =
        load("Habitat Dependent Population Size", parameterXml("Scaling", "0.5"));
    static_cast<SpeciesParameter *>(rule->getParameter("Species"))->setObject(prey);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 40);
    setFloat(rule.get(), "Scaling", 0.1f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 8);
    EXPECT_EQ(world.count(prey), 80);
    // Neither a species nor an environment: nothing changes.
    static_cast<SpeciesParameter *>(rule->getParameter("Species"))->setObject(nullptr);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 8);
}

// The number of parents is fixed before cloning starts: 10 parents with 2 clones each give 10 + 20
// = 30. Counting clones as parents would give more.
TEST_F(CullingSizingPopRules, CloneAllMakesItsCountPerParentPresentAtTheStart)
{
    std::unique_ptr<PopulationRule> rule =
        load("Clone All", parameterXml("Number of offspring per parent", "2") +
                              parameterXml("Copy parent trait values", "true"));
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 0);
    addFish(10, 4.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 30) << "clones made in the run are not parents";
    EXPECT_EQ(countOfSize(4.0f), 10) << "the parents are all still there";
    setBool(rule.get(), "Parent dies?", true);
    setBool(rule.get(), "Random position?", true);
    setFloat(rule.get(), "Number of offspring per parent", 1.0f);
    // With 30 parents, 30 clones are born and 30 parents die, so the total stands still.
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 30) << "each parent replaced by one clone";
}

// The target is n + r * n * (1 - n / K). For 20 fish that is 20 + 0.5 * 20 * 0.8 = 28; for 120 it
// is 120 - 0.5 * 120 * 0.2 = 108, a cull.
TEST_F(CullingSizingPopRules, DensityDependentCloningGrowsAndShrinksToTheLogisticTarget)
{
    std::unique_ptr<PopulationRule> rule =
        load("Density Dependent Clone", parameterXml("Growth rate", "0.5") + parameterXml("Carrying capacity", "100"));
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 0);
    addFish(20);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 28);
    addFish(92);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 108);

    std::unique_ptr<PopulationRule> doubling =
        load("Clone Density Dependent 1", parameterXml("Target population size", "150"));
    // 108 is below 150, and 108 * 2 = 216, so the clones replace their parents instead of joining
    // them. At 216 one clone replaces each parent and the number stands still.
    doubling->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 216) << "two clones per parent below the target";
    doubling->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 216) << "one clone per parent at or above it";
}

// The site trait is read anew at each run and cut to a whole number: 12.9 gives 12 and 3.2 gives
// 3. The last step grows from 3 to 6 by cloning.
TEST_F(CullingSizingPopRules, SiteTraitSetsTheSizeOfAListedPopulation)
{
    std::unique_ptr<PopulationRule> rule = load("Set Population Size by Site Trait", "");
    SiteTrait holder;
    holder.site = world.site.get();
    holder.trait = change;
    static_cast<SiteTraitParameter *>(rule->getParameter("Population size site trait"))->setPair(holder);
    world.running->setQuantTraitValue("Change", 12.9f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 0) << "an empty population is never grown";
    addFish(8, 5.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 12);
    world.running->setQuantTraitValue("Change", 3.2f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 3);
    setBool(rule.get(), "Use cloning", true);
    world.running->setQuantTraitValue("Change", 6.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 6);
}

// The rectangle reaches past the landscape on the left and at the top, so the placements must be
// held to x from 0 and y up to 50.
TEST_F(CullingSizingPopRules, WipeOutKillsEveryoneAndAddInRectPlacesInsideTheLandscape)
{
    std::unique_ptr<PopulationRule> add =
        load("Add Individuals in Rect", parameterXml("Number of individuals", "2.7") + parameterXml("Min X", "-50") +
                                            parameterXml("Max X", "20") + parameterXml("Min Y", "5") +
                                            parameterXml("Max Y", "500"));
    {
        // Four values serve an x and a y for each of two individuals, one pair at the low corner
        // and one near the high corner. The number 2.7 is cut to 2 without a draw for the
        // fraction.
        ScriptedDraws draws({0.0f, 0.0f, 0.99f, 0.99f});
        add->doRule(world.site.get());
    }
    ASSERT_EQ(world.count(fish), 2);
    for (Individual *one : *world.running->getIndividuals(fish)) {
        EXPECT_GE(one->getPosition().x, 0.0f);
        EXPECT_LE(one->getPosition().x, 20.0f);
        EXPECT_GE(one->getPosition().y, 5.0f);
        EXPECT_LE(one->getPosition().y, 50.0f);
    }
    EXPECT_EQ(world.running->getIndividuals(fish)->front()->getPosition().x, 0.0f) << "clamped to the left edge";

    addFish(5);
    std::unique_ptr<PopulationRule> wipe = load("Wipe Out Population", "");
    SiteTrait counter;
    counter.site = world.site.get();
    counter.trait = deaths;
    // The counter still holds its starting 3 here, so reading 0 afterwards shows the reset and not
    // an untouched trait.
    static_cast<SiteTraitParameter *>(wipe->getParameter("Reset site trait 2"))->setPair(counter);
    wipe->doRule(world.site.get());
    EXPECT_EQ(world.count(fish), 0);
    EXPECT_EQ(world.running->getQuantTraitValue(deaths), 0.0f);
}

} // namespace

} // namespace culling_sizing_population_test
