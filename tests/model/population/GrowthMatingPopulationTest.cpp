// Mating, wiggle, growth tutorial and survival population rules: how many
// matings and offspring, that every redraw loop ends, that removals never run
// past the list, and the survival curve around an optimal temperature.

#include "RuleWorld.h"

#include "model/param/TraitParameters.h"
#include "model/population/GrowthPopulationRules.h"
#include "model/population/PopulationRule.h"

#include <gtest/gtest.h>

#include <string>

namespace growth_mating_population_test {

namespace {

using namespace ruleworld;

// Fixture with a fresh world per test: one fly species with a gender trait and an "Optimum" of 20,
// plus two traits on the site. A test loads a rule by name, sets its parameters, runs it on the
// site with doRule and compares head counts. Flies are not reset between runs within a test, so
// most expected counts build on the one before.
struct GrowthMatingPopRules : testing::Test
{
    GrowthMatingPopRules()
    {
        fly = world.addSpecies("Fly");
        fly->addNonGeneticGenderTrait(&world.model, 1.0f);
        optimum = addQuantTrait(*fly, "Optimum", 20.0f);
        TraitCreationInfo info;
        info.name = "Expected";
        info.traitType = QuantTraitType;
        info.initType = DefaultValueInit;
        // This huge default stands for an expected size nobody has set; the growth tutorial test
        // relies on the rule leaving the flies alone while the trait still holds it.
        info.defaultValue = 1e37f;
        expected = world.site->addTrait(&info, -1);
        // The same info is used again, so the type and the kind of initial value carry over and
        // only the name and default change.
        info.name = "Temperature";
        info.defaultValue = 20.0f;
        temperature = world.site->addTrait(&info, -1);
        world.start();
    }
    // Builds the rule from XML text, so parameter names and values go through the parser just as
    // written. The element is freed on return while the rule lives on. Both checks are non-fatal:
    // a failed load is reported, and the pointer is returned all the same.
    std::unique_ptr<PopulationRule> load(const char *name, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<PopulationRule><RuleName>") + name +
                                                       "</RuleName>" + parameters + "</PopulationRule>");
        std::unique_ptr<PopulationRule> rule(
            PopulationRule::makePopulationRule(element.get(), fly, &world.model, links, &errors));
        EXPECT_TRUE(rule) << name;
        // The vector belongs to the fixture and is not cleared here, so an error from an earlier
        // load in the same test would show up again.
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].toCString());
        return rule;
    }
    // n flies in a row from x, all of one sex.
    void addFlies(int n, const char *sex, float x = 10.0f, float step = 1.0f)
    {
        // With the defaults, 10 flies stand at x = 10, 11 and so on up to 19. The spatial mating
        // test passes a step of 40 or 0.5 instead, to set two flies out of reach or within it.
        for (int i = 0; i < n; ++i)
            world.add(fly, x + step * float(i), 25.0f)->setDiscreteTraitValue(fly->getGenderTrait(), sex);
    }
    // Points a rule's parameter at a trait of this world's site. The cast is unchecked, so the
    // name must be that of a site trait parameter of the rule.
    void useSiteTrait(PopulationRule *rule, const char *name, Trait *trait)
    {
        SiteTrait pair;
        pair.site = world.site.get();
        pair.trait = trait;
        static_cast<SiteTraitParameter *>(rule->getParameter(name))->setPair(pair);
    }
    int count() { return world.count(fly); }

    // Rules are locals of the test bodies and so are destroyed before this member, whose model
    // they were made with.
    World world;
    SpeciesImp *fly = nullptr;
    Trait *optimum = nullptr;
    Trait *expected = nullptr;
    Trait *temperature = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(GrowthMatingPopRules, FreeMatingMakesItsNumberOfMatingsWithOrWithoutReplacement)
{
    // Gender is not asked for here, so ten females can mate with one another.
    std::unique_ptr<PopulationRule> rule =
        load("Reproduce Sexually",
             parameterXml("Number of matings", "3") + parameterXml("Number of offspring per mating", "2"));
    addFlies(10, "Female");
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 16) << "3 matings of 2 offspring each";
    // The fraction is cut, not rounded: 2 matings of 2 take 16 to 20, where 3 would give 22.
    setFloat(rule.get(), "Number of matings", 2.9f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 20) << "2.9 matings are 2";
    // Per capita, the number becomes a factor on the flies present: 0.5 x 20 = 10 matings, whose
    // 20 offspring double the population.
    setFloat(rule.get(), "Number of matings", 0.5f);
    setBool(rule.get(), "Matings per capita?", true);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 40) << "half a mating per head of 20";

    // Without replacement 5 listed give 2 matings; the parents' generation,
    // mated or left over, dies.
    world.running->deleteAllIndividuals(fly);
    addFlies(5, "Female");
    setBool(rule.get(), "Matings per capita?", false);
    // Ten matings are asked, but 5 flies form only 2 pairs. Those give 2 x 2 = 4 offspring, and
    // the 5 flies listed at the start die, the unpaired one included, so 4 remain.
    setFloat(rule.get(), "Number of matings", 10.0f);
    setBool(rule.get(), "Use replacement?", false);
    setBool(rule.get(), "Parents die?", true);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 4);
}

TEST_F(GrowthMatingPopRules, ASecondParentIsNeverTheFirstAndItsRedrawsEnd)
{
    // Every draw is 0.5: the first parent and each redraw of the second fall
    // on the same entry, so only the bound on redraws ends the search.
    ScriptedDraws draws({});
    // The script stays in force to the end of the test, so the mating below runs under it.
    std::unique_ptr<PopulationRule> rule =
        load("Reproduce Sexually",
             parameterXml("Number of matings", "1") + parameterXml("Number of offspring per mating", "1"));
    addFlies(2, "Female");
    rule->doRule(world.site.get());
    // The 2 parents and 1 offspring: the mating is made although no draw ever offered another
    // partner. A rule that gave up would leave 2, and one that went on drawing would never return.
    EXPECT_EQ(count(), 3);
}

TEST_F(GrowthMatingPopRules, MatingByGenderPairsFemalesWithMalesOnly)
{
    std::unique_ptr<PopulationRule> rule =
        load("Reproduce Sexually", parameterXml("Number of matings", "4") +
                                       parameterXml("Number of offspring per mating", "1") +
                                       parameterXml("Use gender?", "true") + parameterXml("Parents die?", "true"));
    // With no male the 4 matings asked cannot be made, yet the parents' death does not depend on a
    // mating, so the count drops from 3 to 0.
    addFlies(3, "Female");
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 0) << "no male: no mating, and the females still die";

    addFlies(3, "Female");
    // The male stands about 40 away from the females at 10 to 12. Mates are not spatially
    // restricted in this test, so the distance does not matter, and he can father all four.
    addFlies(1, "Male", 50.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 4) << "four matings with the one male, then all parents die";

    world.running->deleteAllIndividuals(fly);
    addFlies(1, "Female");
    // With gender off, the lone female fails for want of a second parent and not because of her
    // sex.
    setBool(rule.get(), "Use gender?", false);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 0) << "a single listed individual dies without offspring";
}

TEST_F(GrowthMatingPopRules, SpatialMatingEndsOnFailuresOrEnoughOffspring)
{
    std::unique_ptr<PopulationRule> rule =
        load("Reproduce Sexually", parameterXml("Number of matings", "2") +
                                       parameterXml("Number of offspring per mating", "1") +
                                       parameterXml("Spatially restrict mates?", "true") +
                                       parameterXml("Parents die?", "true") +
                                       parameterXml("Use replacement?", "false"));
    // The flies stand at x = 10 and 50, too far apart to be mates under the default mate distance.
    addFlies(2, "Female", 10.0f, 40.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 2) << "without replacement the spatial mode does nothing, parents included";

    setBool(rule.get(), "Use replacement?", true);
    // Parents are kept alive from here on, so that a change in the count can only come from
    // offspring.
    setBool(rule.get(), "Parents die?", false);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 2) << "no partner within reach: the failures end the run";

    world.running->deleteAllIndividuals(fly);
    // Now only 0.5 apart, the two are in reach of each other. The run stops once 2 matings x 1
    // offspring are made: 2 + 2 = 4.
    addFlies(2, "Female", 10.0f, 0.5f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 4) << "two offspring are enough";

    // Offspring placed beyond an absorbing edge are never made: the matings
    // count as failures instead of running on for ever.
    world.running->setEdgeType(AbsorbingEdge);
    // The four flies are still close enough to mate, so the lack of newborn is due to where they
    // would be placed.
    setFloat(rule.get(), "Offspring distance", 1000.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 4);

    // Gametes have no offspring of their own: their matings fail as well.
    world.running->setEdgeType(ReflectingEdge);
    // Edge and distance go back to values that let offspring land, which leaves the gametes
    // themselves as the only cause of failure.
    setFloat(rule.get(), "Offspring distance", 1.0f);
    world.running->deleteAllIndividuals(fly);
    // The gap of 0.5 is the same as that of the pair that mated above, so distance is not what
    // stops these two.
    for (float x : {30.0f, 30.5f}) {
        jovPosition at(x, 25.0f);
        ASSERT_TRUE(world.running->createIndividual(fly, at, true));
    }
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 2);
}

TEST_F(GrowthMatingPopRules, WiggleAddsOrRemovesItsDrawAboveTheMinimum)
{
    // No spread is given, and the exact counts below depend on each draw being equal to the mean.
    std::unique_ptr<PopulationRule> rule =
        load("Population Wiggle", parameterXml("Mean", "-5") + parameterXml("Minimum population size", "10"));
    addFlies(12, "Female");
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 10) << "5 asked, 2 above the minimum";
    // At exactly the minimum nothing can be removed, so a second draw of -5 has no effect.
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 10);
    setFloat(rule.get(), "Mean", 3.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 13);
    setFloat(rule.get(), "Mean", 0.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 13) << "a draw of 0 does nothing";
    // The draw is +4 here, so the rule also refuses to add flies when the 13 listed are below the
    // minimum of 20, not just to remove them.
    setInt(rule.get(), "Minimum population size", 20);
    setFloat(rule.get(), "Mean", 4.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 13) << "a list below the minimum is left alone";

    world.running->deleteAllIndividuals(fly);
    // With a minimum of 0 an empty list is not below it. The draw is still 4, so only the missing
    // parent keeps the count at 0.
    setInt(rule.get(), "Minimum population size", 0);
    setBool(rule.get(), "Use cloning", true);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 0) << "no parent, no clone";
}

// Checks the arithmetic alone, through a static function that needs no world. In every row births
// less deaths equals t less n, for example 25 - 19 = 106 - 100.
TEST_F(GrowthMatingPopRules, GrowthTutorialCountsMoveThePopulationToItsTarget)
{
    struct Case
    {
        float n, m, t, birth, death;
        bool limited;
        float capacity, atCapacity;
        long long births, deaths;
    };
    // In the fourth row the mean of 10 and 20 times the rate of 1.0 gives 15 births, and 5 deaths
    // bring 10 to 20. In the second, 12 x 0.2 = 2.4 births could not raise 10 to 14, so 4 births
    // and no deaths are expected. The last two rows differ from the fifth only in t: 5 more than
    // 101 adds 5 births, 5 less adds 5 deaths.
    const Case cases[] = {
        {10, 10, 10, 0.2f, 0.1f, false, 100, 0.5f, 2, 2},
        {10, 14, 14, 0.2f, 0.0f, false, 100, 0.5f, 4, 0},
        {10, 14, 14, 0.2f, 0.1f, false, 100, 0.5f, 4, 0},
        {10, 20, 20, 1.0f, 0.1f, false, 100, 0.5f, 15, 5},
        // At the capacity the birth rate is half of 0.4: 100.5 x 0.2 = 20.1 births.
        {100, 101, 101, 0.4f, 0.0f, true, 100, 0.5f, 20, 19},
        {100, 101, 106, 0.4f, 0.0f, true, 100, 0.5f, 25, 19},
        {100, 101, 96, 0.4f, 0.0f, true, 100, 0.5f, 20, 24},
    };
    for (const Case &c : cases) {
        PopGrowthTutorialPopRule::Counts counts;
        // A false return means no counts could be worked out, so the test stops here rather than
        // compare them.
        ASSERT_TRUE(PopGrowthTutorialPopRule::changes(c.n, c.m, c.t, c.birth, c.death, c.limited, c.capacity,
                                                      c.atCapacity, counts));
        EXPECT_EQ(counts.births, c.births) << c.n << " " << c.t;
        EXPECT_EQ(counts.deaths, c.deaths) << c.n << " " << c.t;
    }
    PopGrowthTutorialPopRule::Counts counts;
    // Growth is limited but the capacity is 0, so the refusal is told by the return value and not
    // by counts of 0.
    EXPECT_FALSE(PopGrowthTutorialPopRule::changes(10, 10, 10, 0.2f, 0, true, 0, 0.5f, counts))
        << "no carrying capacity gives no limited growth";
}

TEST_F(GrowthMatingPopRules, GrowthTutorialFollowsTheSiteTraitAndNeverKillsPastTheList)
{
    std::unique_ptr<PopulationRule> rule = load("Population Growth Tutorial", "");
    addFlies(10, "Female");
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 10) << "no site trait named";
    // The trait is named but still holds its default of 1e37, which must count as no size at all
    // and not as a target to grow to.
    useSiteTrait(rule.get(), "Population size site trait", expected);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 10) << "an unset expected size";
    world.running->setQuantTraitValue(expected, 14.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 14);
    // The same rule also shrinks the population: 14 flies fall to 3, so deaths must outnumber
    // births by 11.
    world.running->setQuantTraitValue(expected, 3.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 3);
    // 30 births and 30 deaths with 3 listed: the newborn are not on the list.
    setFloat(rule.get(), "Birth rate", 10.0f);
    rule->doRule(world.site.get());
    // Deaths stop at the 3 flies listed when the run began: 3 + 30 - 3 = 30. Were the newborn open
    // to removal, the count would return to 3.
    EXPECT_EQ(count(), 30);
}

TEST_F(GrowthMatingPopRules, ButterflySurvivalFallsAwayFromTheOptimum)
{
    struct Case
    {
        float t, survival;
    };
    // The peak is 2 wide around 20. Above it survival falls from 21 over 3 degrees: 22.5 gives 1 -
    // 1.5 / 3 = 0.5. Below it survival falls from 19 to 0.5 over 3 degrees and then to 0 over 3
    // more: 17.5 gives 1 - 0.5 x 1.5 / 3 = 0.75, and 14.5 gives 0.5 - 0.5 x 1.5 / 3 = 0.25. The
    // table also holds exactly 21 to 0.
    const Case cases[] = {{20.0f, 1.0f},  {20.5f, 1.0f},  {21.0f, 0.0f},  {22.5f, 0.5f},
                          {24.5f, 0.0f},  {17.5f, 0.75f}, {16.0f, 0.5f},  {14.5f, 0.25f},
                          {13.0f, 0.0f},  {10.0f, 0.0f}};
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(ButterflySurvivalPopRule::survival(c.t, 20.0f, 1.0f, 0.5f, 3.0f, 3.0f, 2.0f), c.survival)
            << c.t;

    std::unique_ptr<PopulationRule> rule = load("Butterfly Survival", parameterXml("Peak width", "2"));
    addFlies(4, "Female");
    // At 21 survival is 0, so with the traits named this run would kill all four. That they live
    // shows the rule did nothing.
    world.running->setQuantTraitValue(temperature, 21.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 4) << "no traits named";
    useSiteTrait(rule.get(), "Temperature site trait", temperature);
    setSpeciesTrait(rule.get(), "Optimal temperature trait", fly, optimum);
    world.running->setQuantTraitValue(temperature, 20.5f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 4);
    // Survival 0.75: a draw below 0.25 kills.
    world.running->setQuantTraitValue(temperature, 17.5f);
    {
        // One draw per fly: 0.2 and 0.1 are below 1 - 0.75 and kill, 0.3 and 0.9 spare, which
        // leaves 2. The block ends the script before the next run.
        ScriptedDraws draws({0.2f, 0.3f, 0.9f, 0.1f});
        rule->doRule(world.site.get());
    }
    EXPECT_EQ(count(), 2);
    world.running->setQuantTraitValue(temperature, 21.0f);
    rule->doRule(world.site.get());
    EXPECT_EQ(count(), 0);
}

} // namespace

} // namespace growth_mating_population_test
