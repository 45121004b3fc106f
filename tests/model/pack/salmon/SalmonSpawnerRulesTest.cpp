// Spawner age death with its spawning sums, the return to the birth river
// with straying, and the base-plus-trait getter.

#include "SalmonLifeCycleWorld.h"

#include "model/rule/InfoGetterClasses.h"

#include <gtest/gtest.h>

namespace salmon_spawner_rules_test {

namespace {

using namespace lifecycleworld;

// The rules under test share one world, so site A's sums carry over from step to step: EggSum goes
// 2, then 5, and stays 5. Reordering the blocks or adding a dying fish between them changes the
// later totals.
TEST(SalmonSpawnerAgeDeath, AddsTheSpawningSumsAndDiesPastTheMaximumAge)
{
    SalmonWorld world;
    // This rule names the optional outputs as well: the sum of squared eggs, the age sum and the
    // count of deaths. The next rule gives only the egg sum, by its trait name.
    BehaviorRule *byTrait = world.behavior(
        "Salmon Spawner Age Death",
        parameterXml("Maximum age", "4") + speciesTraitXml("Num eggs produced trait", "Eggs") +
            siteTraitXml("Num eggs accum trait", "A", "EggSum") +
            siteTraitXml("Num eggs sq accum trait", "A", "EggSq") +
            parameterXml("Sum reproductive age trait name", "AgeSum") + speciesTraitXml("Total age trait", "TotalAge") +
            parameterXml("Death count site trait", "Total"));
    BehaviorRule *byName = world.behavior(
        "Salmon Spawner Age Death",
        parameterXml("Maximum age", "4") + speciesTraitXml("Num eggs produced trait", "Eggs") +
            parameterXml("Num eggs accum trait name", "EggSum") + speciesTraitXml("Total age trait", "TotalAge"));
    ASSERT_TRUE(byTrait && byName);
    // An age equal to the maximum still lives. Death needs an age above it, so 4.0 passes with a
    // maximum of 4 and 4.5 does not.
    IndividualImp *atMaximum = world.fish(world.a(), 4.0f);
    IndividualImp *old = world.fish(world.a(), 4.5f);
    // The egg number is cut to a whole number before it is summed: 2.9 counts as 2, so EggSum gets
    // 2 and EggSq gets 2 x 2 = 4, not 8.41.
    world.set(old, "Eggs", 2.9f);
    world.set(old, "TotalAge", 6.0f);
    EXPECT_TRUE(byTrait->doRules(atMaximum, world.a()));
    EXPECT_TRUE(atMaximum->isAlive());
    EXPECT_FALSE(byTrait->doRules(old, world.a()));
    EXPECT_FALSE(old->isAlive());
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "EggSum"), 2.0f);
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "EggSq"), 4.0f);
    // The age sum is weighted by the eggs: 2 eggs x total age 6 = 12.
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "AgeSum"), 12.0f);
    // Only the fish that died is counted. The one at the maximum age adds nothing to Total.
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "Total"), 1.0f);

    // By name: the egg sum only (no square trait, no age-sum name).
    IndividualImp *second = world.fish(world.a(), 9.0f);
    world.set(second, "Eggs", 3.0f);
    EXPECT_FALSE(byName->doRules(second, world.a()));
    // The name resolves to the same site trait that the first rule filled, so the 3 new eggs come
    // on top: 2 + 3 = 5.
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "EggSum"), 5.0f);
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "EggSq"), 4.0f);
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "AgeSum"), 12.0f);

    // Without an egg trait nothing is summed, but the fish still dies.
    BehaviorRule *plain =
        world.behavior("Salmon Spawner Age Death",
                       parameterXml("Maximum age", "4") + parameterXml("Num eggs accum trait name", "EggSum"));
    IndividualImp *third = world.fish(world.a(), 5.0f);
    EXPECT_FALSE(plain->doRules(third, world.a()));
    EXPECT_FLOAT_EQ(world.siteValue(world.a(), "EggSum"), 5.0f);
}

// Each case runs a fish from site B through the rule and checks one queued move and the two
// trackers. The rule queues the move instead of making it, so the test reads the queue.
TEST(SalmonReturnToRiver, BirthRiverAndStrayingChooseTheDestination)
{
    struct Case
    {
        // The chances are kept as text because they go straight into the parameter XML. Against
        // the scripted draw of 0.5, "0" keeps the fish on its birth river and "1" makes it stray.
        const char *aToB;
        const char *bToA;
        const char *born;
        int destination; // 0 A, 1 B
    };
    // With chances of 0 the fish goes to the river it was born in. With chances of 1 it goes to
    // the other one, so a fish born in A ends in B.
    const std::vector<Case> cases = {{"0", "0", "A", 0}, {"0", "0", "B", 1}, {"1", "1", "A", 1}, {"1", "1", "B", 0}};
    for (const Case &c : cases) {
        SalmonWorld world;
        QueuedMoves moves;
        BehaviorRule *rule = world.behavior(
            "Return Salmon To River",
            parameterXml("River A", "A") + parameterXml("River B", "B") + parameterXml("Migrate A to B", c.aToB) +
                parameterXml("Migrate B to A", c.bToA) + speciesTraitXml("Birth river trait", "BirthRiver") +
                speciesTraitXml("Temperature tracker trait", "TempTracker") +
                speciesTraitXml("Flow tracker trait", "FlowTracker") +
                parameterXml("Temperature trait name", "Temperature") + parameterXml("Flow trait name", "Flow"));
        ASSERT_TRUE(rule);
        world.setSiteValue(world.a(), "Temperature", 11.0f);
        world.setSiteValue(world.b(), "Temperature", 22.0f);
        world.setSiteValue(world.a(), "Flow", 2.0f);
        world.setSiteValue(world.b(), "Flow", 3.0f);
        // The fish stands in B in each case, so only the birth river and the chances can send it
        // to A. When the destination is B too, a move from B to B is still queued.
        IndividualImp *fish = world.fish(world.b(), 4.0f);
        fish->setDiscreteTraitValue(world.birth, c.born);
        ScriptedDraws draws({0.5f});
        EXPECT_TRUE(rule->doRules(fish, world.b()));
        EXPECT_EQ(ScriptedDraws::left(), 0u);
        SimulationSiteImp *to = c.destination == 0 ? world.a() : world.b();
        ASSERT_EQ(QueuedMoves::list().size(), 1u);
        EXPECT_EQ(QueuedMoves::list()[0].from, world.b());
        EXPECT_EQ(QueuedMoves::list()[0].to, to) << c.aToB << c.bToA << c.born;
        // The tracker takes the temperature of the destination, not of the site the fish leaves:
        // 11 for A, 22 for B.
        EXPECT_FLOAT_EQ(world.value(fish, "TempTracker"), c.destination == 0 ? 11.0f : 22.0f);
        // The flow is multiplied by the 4.0 the fish was created with: 2 x 4 = 8 for A, 3 x 4 = 12
        // for B.
        EXPECT_FLOAT_EQ(world.value(fish, "FlowTracker"), (c.destination == 0 ? 2.0f : 3.0f) * 4.0f);
    }
    // Without both rivers nothing is drawn or queued.
    SalmonWorld world;
    QueuedMoves moves;
    BehaviorRule *rule = world.behavior("Return Salmon To River", parameterXml("River A", "A"));
    ScriptedDraws draws({0.5f});
    EXPECT_TRUE(rule->doRules(world.fish(), world.a()));
    // The draw is still there, so the rule returned before asking for a random number. It answers
    // true all the same, and the fish stays in the chain.
    EXPECT_EQ(ScriptedDraws::left(), 1u);
    EXPECT_TRUE(QueuedMoves::list().empty());
}

TEST(SalmonBasePlusTrait, AnswersTheBasePlusTheTrait)
{
    SalmonWorld world;
    // The cast gives null if the name yields no getter of numbers. The assertion below stops the
    // test before such a pointer is used.
    auto *withTrait = dynamic_cast<NumericalGetter *>(
        world.getter("Base Plus Trait", parameterXml("Base value", "5") + speciesTraitXml("Trait", "Size")));
    auto *without = dynamic_cast<NumericalGetter *>(world.getter("Base Plus Trait", parameterXml("Base value", "5")));
    ASSERT_TRUE(withTrait && without);
    IndividualImp *fish = world.fish();
    world.set(fish, "Size", 2.5f);
    EXPECT_FLOAT_EQ(withTrait->getValue(fish, world.a()), 7.5f);
    // Without a trait the answer is 0, not the base value of 5. The base counts only together with
    // a trait.
    EXPECT_FLOAT_EQ(without->getValue(fish, world.a()), 0.0f);
}

} // namespace

} // namespace salmon_spawner_rules_test
