// Density-dependent survival, growth and the migration conditionals of the
// salmon life cycle: when each acts, the numbers it computes, and that a
// year shorter than one step never comes round and is noted at load.

#include "SalmonLifeCycleWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace salmon_growth_migration_test {

namespace {

using namespace lifecycleworld;

// The rule acts once a year on step 10, so 62 = 10 + 52 is a step for it, while the step before it
// and the steps around 10 are not. Ten draws on both sides of 0.5 then decide over ten juveniles.
TEST(SalmonDensitySurvival, BevertonHoltHalvesTenJuvenilesAtCapacityTen)
{
    SalmonWorld world;
    PopulationRule *rule =
        world.population("Density Dependent Survival Filter",
                         parameterXml("Timestep", "10") + parameterXml("Timesteps per year", "52") +
                             parameterXml("Carrying capacity", "10") + parameterXml("Productivity", "1") +
                             speciesTraitXml("Stage trait", "Stage"));
    ASSERT_TRUE(rule);
    std::vector<IndividualImp *> juveniles;
    for (int i = 0; i < 10; ++i)
        juveniles.push_back(world.fish());
    // The adult must neither be drawn for nor be counted in the density. With 11 fish in the
    // formula, S would be 1 / (1.1 + 1), about 0.476, and the juveniles that draw 0.49 and 0.4999
    // would die.
    IndividualImp *adult = world.fish();
    adult->setDiscreteTraitValue(world.stage, "Adult");
    // S = 1 / (10 / 10 + 1 / 1) = 0.5: u < 0.5 survives, u >= 0.5 dies.
    ScriptedDraws draws({0.49f, 0.5f, 0.1f, 0.9f, 0.0f, 0.99f, 0.25f, 0.75f, 0.4999f, 0.5001f});
    for (unsigned int t : {0u, 9u, 11u, 61u}) {
        world.a()->setTimestep(t);
        rule->doRule(world.sites[0].get());
        EXPECT_EQ(world.a()->getPopSize(world.salmon), 11) << "no action at " << t;
    }
    world.a()->setTimestep(62);
    // Restarts the counter, so that the check below sees only the draws of the one step on which
    // the rule acts.
    ScriptedDraws::taken() = 0;
    rule->doRule(world.sites[0].get());
    EXPECT_EQ(ScriptedDraws::taken(), 10); // the adult takes no draw
    // Five juveniles and the adult remain.
    EXPECT_EQ(world.a()->getPopSize(world.salmon), 6);
    EXPECT_TRUE(adult->isAlive());
    // The draws go to the juveniles in the order they were created. Those at even positions get
    // the draws below 0.5 and live, and the second one, with exactly 0.5, dies.
    for (size_t i = 0; i < juveniles.size(); ++i)
        EXPECT_EQ(juveniles[i]->isAlive(), i % 2 == 0) << i;
}

TEST(SalmonDensitySurvival, SiteMapsAndYearsBelowOneStep)
{
    SalmonWorld world;
    // A negative capacity reads the per-site maps: K 2 at A (rounded from
    // 2.4), p missing there gives 1, so four juveniles survive with
    // 1 / (4 / 2 + 1) = 1/3.
    PopulationRule *mapped = world.population("Density Dependent Survival Filter",
                                              parameterXml("Timestep", "0") + parameterXml("Timesteps per year", "5") +
                                                  parameterXml("Carrying capacity", "-1") +
                                                  siteMapXml("Site carrying capacity", "A", "2.4") +
                                                  speciesTraitXml("Stage trait", "Stage"));
    // This rule does not give "Timesteps per year", which then counts as 0. It is still loaded,
    // with a note among the errors, and must stay idle instead of dividing by 0.
    PopulationRule *never = world.population("Density Dependent Survival Filter",
                                             parameterXml("Timestep", "0") + speciesTraitXml("Stage trait", "Stage"));
    ASSERT_TRUE(mapped && never);
    EXPECT_TRUE(world.errorMentions("\"Timesteps per year\" of 0"));
    for (int i = 0; i < 4; ++i)
        world.fish();
    {
        // The first two draws lie closely around 1/3, so they also test the rounding of the
        // capacity. With 2.4 unrounded the chance would be 1 / (4 / 2.4 + 1) = 0.375, and the fish
        // with 0.3334 would survive as well.
        ScriptedDraws draws({0.3333f, 0.3334f, 0.0f, 0.9f});
        mapped->doRule(world.sites[0].get());
        EXPECT_EQ(world.a()->getPopSize(world.salmon), 2);
    }
    ScriptedDraws draws({0.99f, 0.99f});
    ScriptedDraws::taken() = 0;
    // Step 0, the timestep given to the rule, is among the ten, so it is the missing year and not
    // a wrong moment that keeps the rule from acting.
    for (unsigned int t = 0; t < 10; ++t) {
        world.a()->setTimestep(t);
        never->doRule(world.sites[0].get());
    }
    EXPECT_EQ(ScriptedDraws::taken(), 0);
    EXPECT_EQ(world.a()->getPopSize(world.salmon), 2);
}

TEST(SalmonGrowth, GrowthRulesComputeTheirIncrements)
{
    SalmonWorld world;
    BehaviorRule *growth = world.behavior(
        "Salmon Growth",
        speciesTraitXml("Base growth rate trait", "Rate") + parameterXml("Variable1 name", "Temperature") +
            speciesTraitXml("Size trait", "Size") + speciesTraitXml("Size increase trait", "Increase") +
            speciesTraitXml("Time trait", "Time") + parameterXml("Slope 1", "1") + parameterXml("Exponent 1", "0.5"));
    // Names neither a time trait nor a site variable, so its increment is the base rate alone.
    BehaviorRule *untimed = world.behavior("Salmon Growth", speciesTraitXml("Base growth rate trait", "Rate") +
                                                                speciesTraitXml("Size trait", "Size"));
    BehaviorRule *juvenile =
        world.behavior("Juvenile Growth",
                       speciesTraitXml("Degree days trait", "DegreeDays") + parameterXml("Base growth rate", "0.5") +
                           parameterXml("Temperature growth exponent", "0.1") + speciesTraitXml("Size trait", "Size"));
    ASSERT_TRUE(growth && untimed && juvenile);
    world.setSiteValue(world.a(), "Temperature", 4.0f);
    IndividualImp *fish = world.fish();
    world.set(fish, "Rate", 2.0f);
    world.set(fish, "Time", 0.5f);
    world.set(fish, "Size", 10.0f);
    // inc = 2 x 0.5 + 0.5 x (1 x 4^0.5) = 2.
    EXPECT_TRUE(growth->doRules(fish, world.a()));
    EXPECT_FLOAT_EQ(world.value(fish, "Size"), 12.0f);
    EXPECT_FLOAT_EQ(world.value(fish, "Increase"), 2.0f);
    // Without a time trait f is 1; a negative rate adds nothing.
    EXPECT_TRUE(untimed->doRules(fish, world.a()));
    // The rate of 2 is added in full, from 12 to 14, although the fish has a Time of 0.5, because
    // this rule does not know that trait.
    EXPECT_FLOAT_EQ(world.value(fish, "Size"), 14.0f);
    world.set(fish, "Rate", -3.0f);
    untimed->doRules(fish, world.a());
    EXPECT_FLOAT_EQ(world.value(fish, "Size"), 14.0f);

    // Juvenile growth: S x (1 + r e^(k dd))^A; age 0 keeps the size.
    world.set(fish, "DegreeDays", 10.0f);
    world.set(fish, "Size", 3.0f);
    EXPECT_TRUE(juvenile->doRules(fish, world.a()));
    // The age is the exponent, and any factor to the power of 0 is 1. The degree days of 10 thus
    // have no effect yet.
    EXPECT_FLOAT_EQ(world.value(fish, "Size"), 3.0f);
    fish->setQuantTraitValue(world.age, 2.0f);
    juvenile->doRules(fish, world.a());
    // The exponent 0.1 times 10 degree days is 1, so the factor is 1 + 0.5e, about 2.359. Squared
    // for age 2 and multiplied by the size of 3, it gives about 16.70.
    const double factor = 1.0 + 0.5 * std::exp(1.0);
    EXPECT_NEAR(world.value(fish, "Size"), 3.0 * factor * factor, 1e-4);
}

// The rule subtracts the site value times the part of the time unit that is left after the
// fraction of the time trait. At 2.25 three quarters remain, and 0.75 x 8 = 6.
TEST(SalmonGrowth, AdjustDegreeDaysTakesTheRestOfTheTimeUnit)
{
    SalmonWorld world;
    BehaviorRule *bySite = world.behavior(
        "Adjust Degree Days",
        speciesTraitXml("Dependent trait", "DegreeDays") + siteTraitXml("Independent site trait", "A", "Temperature") +
            speciesTraitXml("Independent species trait", "Size") + speciesTraitXml("Time trait", "Time"));
    // Gives the site trait by its bare name instead of tying it to a site, and reads Flow, so its
    // drop differs from what Temperature would give.
    BehaviorRule *byName =
        world.behavior("Adjust Degree Days", speciesTraitXml("Dependent trait", "DegreeDays") +
                                                 parameterXml("Independent site trait name", "Flow") +
                                                 speciesTraitXml("Time trait", "Time"));
    ASSERT_TRUE(bySite && byName);
    world.setSiteValue(world.a(), "Temperature", 8.0f);
    world.setSiteValue(world.a(), "Flow", 2.0f);
    IndividualImp *fish = world.fish();
    world.set(fish, "Size", 1000.0f); // the site trait wins over the species trait
    struct Case
    {
        BehaviorRule *rule;
        float t;
        float drop;
    };
    // The edges are a whole number, which takes a full unit (8 at time 3), and exactly 0, which
    // takes nothing. Below zero the fraction is measured from the next lower whole number: -1.25
    // lies 0.75 above -2, which leaves 0.25 x 8 = 2. If the species trait were used instead, its
    // 1000 would make any of the nonzero drops of this rule far larger.
    for (const Case &c : std::vector<Case>{{bySite, 2.25f, 6.0f},
                                           {bySite, 3.0f, 8.0f},
                                           {bySite, 0.0f, 0.0f},
                                           {byName, 2.5f, 1.0f},
                                           {bySite, -1.25f, 2.0f}}) {
        // The rule subtracts from the trait itself, so each case has to start from 100 again.
        world.set(fish, "DegreeDays", 100.0f);
        world.set(fish, "Time", c.t);
        EXPECT_TRUE(c.rule->doRules(fish, world.a()));
        EXPECT_FLOAT_EQ(world.value(fish, "DegreeDays"), 100.0f - c.drop) << "t " << c.t;
    }
}

// A sub-rule that counts how often it runs.
std::string countingSubrule()
{
    // Each run adds the Rate to the Size, and a change in Size is what shows that the sub-rule
    // ran. The test has to set Rate above 0, otherwise a run leaves no trace.
    return "<BehaviorRule><RuleName>Salmon Growth</RuleName>" + speciesTraitXml("Base growth rate trait", "Rate") +
           speciesTraitXml("Size trait", "Size") + "</BehaviorRule>";
}

// Three rules share one fish: the first resets the age when it fires, the second stores the new
// age in a trait instead, and the third has its moment beyond the first year. The age they hand
// out is the part of the step left after the moment.
TEST(SalmonConditionals, MigrateTimeFiresAtTheMomentOfTheYear)
{
    SalmonWorld world;
    BehaviorRule *reset =
        world.behavior("Salmon Migrate Time",
                       speciesTraitXml("Migration time trait", "MigrationTime") + parameterXml("Reset age", "true"),
                       countingSubrule());
    BehaviorRule *store = world.behavior("Salmon Migrate Time",
                                         speciesTraitXml("Migration time trait", "MigrationTime") +
                                             speciesTraitXml("Store migration age trait", "StoredAge"),
                                         countingSubrule());
    ASSERT_TRUE(reset && store);
    IndividualImp *fish = world.fish();
    world.set(fish, "Rate", 1.0f);
    std::vector<int> fired;
    for (int t = 0; t < 130; ++t) {
        world.model.run.timestep = t;
        // Set anew on every step, since firing puts the age back to 1 and the rule also looks at
        // the age to decide whether a fish is old enough.
        fish->setQuantTraitValue(world.age, 50.0f);
        const float before = world.value(fish, "Size");
        EXPECT_TRUE(reset->doRules(fish, world.a()));
        if (world.value(fish, "Size") != before) {
            fired.push_back(t);
            // The moment falls exactly on the start of the step, so the whole step is left and the
            // new age is 1.
            EXPECT_FLOAT_EQ(fish->getQuantTraitValue(world.age), 1.0f);
        }
    }
    // With a migration time of 0 the moment is step 17 of the year, and it returns every 52 steps:
    // 17, 69, 121.
    EXPECT_EQ(fired, (std::vector<int>{17, 69, 121}));
    // The trait 2.5 puts the moment at 19.5: it fires at step 19 with the
    // fraction 0.5 of the step, stored while the age stays.
    world.set(fish, "MigrationTime", 2.5f);
    world.model.run.timestep = 19;
    fish->setQuantTraitValue(world.age, 50.0f);
    store->doRules(fish, world.a());
    EXPECT_FLOAT_EQ(world.value(fish, "StoredAge"), 0.5f);
    EXPECT_FLOAT_EQ(fish->getQuantTraitValue(world.age), 50.0f);
    // A fish younger than the first migration year waits (B = 60: Y = 1).
    BehaviorRule *late =
        world.behavior("Salmon Migrate Time", speciesTraitXml("Migration time trait", "MigrationTime") +
                                                  parameterXml("Migration base time", "60") +
                                                  speciesTraitXml("Store migration age trait", "StoredAge"));
    world.set(fish, "MigrationTime", 0.0f);
    // The rule stores parts of a step, which are not negative, so -1 shows that nothing has been
    // written.
    world.set(fish, "StoredAge", -1.0f);
    // A base time of 60 is one year of 52 and 8 steps. The step of the year is therefore right for
    // both calls, and only the age, 5 and then 9, decides.
    world.model.run.timestep = 8;
    fish->setQuantTraitValue(world.age, 5.0f);
    late->doRules(fish, world.a());
    EXPECT_FLOAT_EQ(world.value(fish, "StoredAge"), -1.0f);
    fish->setQuantTraitValue(world.age, 9.0f);
    late->doRules(fish, world.a());
    // As with a moment at 17, a moment on a whole step leaves 1. The rule has no sub-rule, and it
    // stores the age all the same.
    EXPECT_FLOAT_EQ(world.value(fish, "StoredAge"), 1.0f);
}

// The pause starts at the migration moment m and ends at the restart step R, both counted within a
// year of 52 steps. If R comes before m, the pause runs across the turn of the year.
TEST(SalmonConditionals, JuvenilesGrowOutsideTheirPause)
{
    SalmonWorld world;
    struct Case
    {
        const char *base;
        const char *restart;
        std::vector<int> grows;
        std::vector<int> pauses;
    };
    // m = B + 0 (B < P, so Y = 0); the fish is old enough that y > Y.
    const std::vector<Case> cases = {{"10", "30", {9, 30, 0, 51}, {10, 20, 29}},
                                     {"40", "20", {20, 30, 40}, {41, 19, 0}}};
    IndividualImp *fish = world.fish();
    world.set(fish, "Rate", 1.0f);
    for (const Case &c : cases) {
        BehaviorRule *rule = world.behavior("Does Juvenile Grow",
                                            parameterXml("Migration base time", c.base) +
                                                parameterXml("Restart growth time", c.restart) +
                                                speciesTraitXml("Migration time trait", "MigrationTime"),
                                            countingSubrule());
        ASSERT_TRUE(rule);
        auto grew = [&](int s) {
            // Three full years are added, so s remains the step within the year, and an age of 200
            // puts the fish beyond its first migration year.
            world.model.run.timestep = 52 * 3 + s;
            fish->setQuantTraitValue(world.age, 200.0f);
            const float before = world.value(fish, "Size");
            EXPECT_TRUE(rule->doRules(fish, world.a()));
            // The size keeps growing from one call and case to the next, so only the change within
            // this call tells whether the sub-rule ran.
            return world.value(fish, "Size") != before;
        };
        for (int s : c.grows)
            EXPECT_TRUE(grew(s)) << "m " << c.base << " R " << c.restart << " s " << s;
        for (int s : c.pauses)
            EXPECT_FALSE(grew(s)) << "m " << c.base << " R " << c.restart << " s " << s;
    }
}

// The decision is a random one whose chance rises with the size above the threshold. If it falls
// for migration, the stored age becomes the age and the sub-rule notes the move to B.
TEST(SalmonConditionals, DecideToMigrateAndMoveToSite)
{
    SalmonWorld world;
    BehaviorRule *decide = world.behavior(
        "Decide To Migrate",
        speciesTraitXml("Migration threshold trait", "Threshold") + speciesTraitXml("Size trait", "Size") +
            speciesTraitXml("Store migration age trait", "StoredAge"),
        "<BehaviorRule><RuleName>Move To Site</RuleName>" + parameterXml("Move to", "B") + "</BehaviorRule>");
    ASSERT_TRUE(decide);
    IndividualImp *fish = world.fish(world.a(), 3.0f);
    world.set(fish, "Size", 7.0f);
    world.set(fish, "Threshold", 7.0f);
    world.set(fish, "StoredAge", 0.25f);
    {
        // At the threshold p = 0.5 whatever the slope.
        ScriptedDraws draws({0.5f, 0.4999f});
        // The return value is true whether or not the fish migrates, so the test reads the outcome
        // from the list of moves and from the age.
        EXPECT_TRUE(decide->doRules(fish, world.a()));
        EXPECT_TRUE(world.model.run.moves.empty());
        // A fish that stays keeps its own age of 3, and the stored 0.25 is not used.
        EXPECT_FLOAT_EQ(fish->getQuantTraitValue(world.age), 3.0f);
        EXPECT_TRUE(decide->doRules(fish, world.a()));
    }
    // The move is entered in a list of the run. The size is checked with ASSERT, because the lines
    // below read the first entry and must not run on an empty list.
    ASSERT_EQ(world.model.run.moves.size(), 1u);
    EXPECT_EQ(world.model.run.moves[0].from, world.a());
    EXPECT_EQ(world.model.run.moves[0].to, world.b());
    EXPECT_EQ(world.model.run.moves[0].individual, fish);
    EXPECT_FLOAT_EQ(fish->getQuantTraitValue(world.age), 0.25f);
    // Far above the threshold the chance is close to 1.
    world.set(fish, "Size", 20.0f);
    // A draw this close to 1 still leads to a move, so the chance at 13 above the threshold has to
    // be larger than 0.999.
    ScriptedDraws draws({0.999f});
    decide->doRules(fish, world.a());
    EXPECT_EQ(world.model.run.moves.size(), 2u);
    // Without a chosen site nothing moves.
    BehaviorRule *nowhere = world.behavior("Move To Site", "");
    // The rule is called on its own here, without a decision before it, so the missing target is
    // the only reason that the list stays at two moves.
    EXPECT_TRUE(nowhere->doRules(fish, world.a()));
    EXPECT_EQ(world.model.run.moves.size(), 2u);
}

// The rule must load with a note and then stay idle without dividing by the year of 0 steps. Two
// traces would give it away: a sub-rule run would raise the Size, and firing would reset the age
// of 40.
TEST(SalmonConditionals, AYearOfNoStepsNeverFires)
{
    SalmonWorld world;
    BehaviorRule *rule = world.behavior("Salmon Migrate Time",
                                        speciesTraitXml("Migration time trait", "MigrationTime") +
                                            parameterXml("Timesteps per year", "0") + parameterXml("Reset age", "true"),
                                        countingSubrule());
    ASSERT_TRUE(rule);
    EXPECT_TRUE(world.errorMentions("\"Timesteps per year\" of 0 for rule Salmon Migrate Time"));
    IndividualImp *fish = world.fish(world.a(), 40.0f);
    world.set(fish, "Rate", 1.0f);
    // The 60 steps include 17, on which the same rule fires in a year of 52 steps.
    for (int t = 0; t < 60; ++t) {
        world.model.run.timestep = t;
        EXPECT_TRUE(rule->doRules(fish, world.a()));
    }
    EXPECT_FLOAT_EQ(world.value(fish, "Size"), 0.0f);
    EXPECT_FLOAT_EQ(fish->getQuantTraitValue(world.age), 40.0f);
}

} // namespace

} // namespace salmon_growth_migration_test
