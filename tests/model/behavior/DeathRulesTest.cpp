// Death rules loaded from their elements: chance, age, energy, density,
// rectangle and age classes, the death count and the end of the chain.

#include "BehaviorWorld.h"

#include "model/behavior/DeathRules.h"
#include "model/param/StringParameters.h"

#include <gtest/gtest.h>

namespace death_rules_test {

using namespace behtest;

namespace {

// The flag that run() hands back is checked together with isAlive(): false means the individual
// died in the rule, true that it lives on. The later tests read the result of run() in the same
// way.
TEST(DeathRules, AgeDeathKillsOnlyAboveTheMaximum)
{
    World world;
    ZylModel::BehaviorRule *ageDeath = world.load(rule("Age Death", param("Maximum age", "100")));
    ASSERT_TRUE(ageDeath);
    // The bool is the expected value of both checks below. Age 100 equals the maximum and lives,
    // so the comparison is strict; 101 is the first value tried that kills.
    const std::vector<std::pair<float, bool>> cases = {{101.0f, false}, {100.0f, true}, {0.0f, true}};
    for (const auto &c : cases) {
        ZylModel::IndividualImp *vole = world.add(world.vole, 10, 10);
        vole->setQuantTraitValue(world.vole.getAgeTrait(), c.first);
        EXPECT_EQ(world.run(ageDeath, vole), c.second) << c.first;
        EXPECT_EQ(vole->isAlive(), c.second) << c.first;
    }
    EXPECT_TRUE(world.errors.empty());
}

TEST(DeathRules, DensityDependentChanceGrowsToItsMaximumAtTheTarget)
{
    // Here deathProbability() is called directly, which needs the concrete class, so a rule of
    // another type gives null and stops at the assertion.
    World world;
    auto *rule = dynamic_cast<ZylModel::DensityDepChanceDeathBehRule *>(world.load(behtest::rule(
        "Density Dependent Death", param("Maximum probability of death", "0.5") + param("Target density", "10"))));
    ASSERT_TRUE(rule);
    // Below the target the chance rises in proportion: 0.5 * 5 / 10 = 0.25. At 10 it reaches 0.5,
    // and at 40 it stays there instead of growing to 2.
    EXPECT_FLOAT_EQ(rule->deathProbability(5.0f), 0.25f);
    EXPECT_FLOAT_EQ(rule->deathProbability(10.0f), 0.5f);
    EXPECT_FLOAT_EQ(rule->deathProbability(40.0f), 0.5f);

    // A site of area 1 holding five voles: density 5, chance 0.25.
    World small(1.0f, 1.0f);
    // The threshold equals the starting density of 5, so the rule still acts at exactly that value
    // and falls silent once a single vole has died.
    ZylModel::BehaviorRule *onSmall = small.load(behtest::rule(
        "Density Dependent Death", param("Maximum probability of death", "0.5") + param("Target density", "10") +
                                       param("Threshold density", "5")));
    ASSERT_TRUE(onSmall);
    std::vector<ZylModel::IndividualImp *> voles;
    for (int i = 0; i < 5; ++i)
        voles.push_back(small.add(small.vole, 0.5f, 0.5f));
    // One draw for each of the first two voles: 0.26 is above the chance of 0.25 and spares
    // voles[0], while 0.25 equals it and kills voles[1]. That death lowers the density to 4, which
    // the third run depends on, so the order of the runs matters.
    Draws draws({0.26f, 0.25f});
    EXPECT_TRUE(small.run(onSmall, voles[0]));
    EXPECT_FALSE(small.run(onSmall, voles[1]));
    // Now below the threshold: no draw at all.
    EXPECT_TRUE(small.run(onSmall, voles[2]));
    // Both queued values must have been used, which shows that the first two runs really drew.
    EXPECT_EQ(Draws::left(), 0u);
}

TEST(DeathRules, ADeathStopsTheChainAndIsCounted)
{
    World world;
    // The outer element holds two rules that run in order as one chain. Only the first names a
    // count trait, so the hunger death of the second rule is not expected to be counted.
    ZylModel::BehaviorRule *chain = world.load(
        "<BehaviorRule>" +
        rule("Probabilistic Death", param("Probability of death", "0.5") + param("Death count site trait", "Deaths")) +
        rule("Energy Death") + "</BehaviorRule>");
    ASSERT_TRUE(chain);
    ZylModel::Trait *deaths = world.modelSite->getTrait("Deaths");
    ZylModel::IndividualImp *lucky = world.add(world.vole, 10, 10);
    ZylModel::IndividualImp *unlucky = world.add(world.vole, 20, 10);
    // Only this vole starts with no energy. The other one can therefore die in the first rule
    // alone, which is what the count check after its run relies on.
    unlucky->setQuantTraitValue(world.vole.getEnergyTrait(), 0.0f);
    {
        // A draw equal to the probability kills.
        Draws draws({0.5f});
        EXPECT_FALSE(world.run(chain, lucky));
    }
    EXPECT_FALSE(lucky->isAlive());
    // A death adds one, so the expected 4 includes what the site's trait held beforehand. The
    // check stands before the second vole runs, so it sees one death only.
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(deaths), 4.0f);
    {
        // Survives the chance, then dies of hunger (energy exactly 0).
        Draws draws({0.6f});
        EXPECT_FALSE(world.run(chain, unlucky));
    }
    EXPECT_FALSE(unlucky->isAlive());
    // Dead individuals leave the site's population count, not just their own alive state, so both
    // voles are gone from it here.
    EXPECT_EQ(world.site->getPopSize(&world.vole), 0);
}

TEST(DeathRules, TheDeathCountFollowsItsParameterBetweenDeaths)
{
    // The counter is named, cleared and named again between deaths of one
    // rule: each death is counted exactly when the counter is named then.
    World world;
    ZylModel::Trait *deaths = world.modelSite->getTrait("Deaths");
    ASSERT_TRUE(deaths);
    // Both kinds go through the same steps. The vole's energy of 0 kills under the first, the
    // chance of 1 under the second, so no draws need to be queued for either.
    for (const char *kind : {"Energy Death", "Probabilistic Death"}) {
        SCOPED_TRACE(kind);
        ZylModel::BehaviorRule *deathRule = world.load(rule(kind, param("Probability of death", "1")));
        ASSERT_TRUE(deathRule);
        // The parameter is fetched once and changed in place, so every death below goes through
        // the same loaded rule. A counter looked up once and kept by the rule would show up as a
        // wrong count.
        auto *counter = static_cast<ZylModel::StringParameter *>(deathRule->getParameter("Death count site trait"));
        ASSERT_TRUE(counter);
        // Read again for each kind, because the site is shared: the first pass leaves the count
        // three higher than it found it.
        float expected = world.site->getQuantTraitValue(deaths);
        // The list passes through each kind of change: empty to named, named to empty, empty to
        // empty and named to named. An empty name must leave the count alone even directly after a
        // counted death.
        for (const char *name : {"", "Deaths", "", "", "Deaths", "Deaths"}) {
            SCOPED_TRACE(name);
            counter->setString(name);
            ZylModel::IndividualImp *vole = world.add(world.vole, 10, 10);
            vole->setQuantTraitValue(world.vole.getEnergyTrait(), 0.0f);
            EXPECT_FALSE(world.run(deathRule, vole));
            EXPECT_FALSE(vole->isAlive());
            // An empty string begins with its terminating zero, so the count is expected to grow
            // only for a real name.
            if (*name)
                expected += 1.0f;
            EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(deaths), expected);
        }
    }
}

TEST(DeathRules, RectanglesAndAgeClassesChooseTheChance)
{
    World world;
    // The bounds given the wrong way round describe x from 0 to 10.
    ZylModel::BehaviorRule *inRect = world.load(rule(
        "Chance Death in Rect", param("Min X", "10") + param("Max X", "0") + param("Min Y", "0") + param("Max Y", "10") +
                                    param("Probability of death", "1")));
    // Ten chances for classes of width 5, covering ages from 0 up to but not including 50. Class 2
    // (ages 10 to below 15) has 0.5, class 9 (45 to below 50) has 1, and the rest have 0.
    ZylModel::BehaviorRule *byAge = world.load(rule(
        "Age-Specific Death Chance",
        "<Parameter><ParameterName>Death probabilities</ParameterName>"
        "<ParameterValue>0</ParameterValue><ParameterValue>0</ParameterValue><ParameterValue>0.5</ParameterValue>"
        "<ParameterValue>0</ParameterValue><ParameterValue>0</ParameterValue><ParameterValue>0</ParameterValue>"
        "<ParameterValue>0</ParameterValue><ParameterValue>0</ParameterValue><ParameterValue>0</ParameterValue>"
        "<ParameterValue>1</ParameterValue></Parameter>" +
            param("Age class size", "5")));
    ASSERT_TRUE(inRect);
    ASSERT_TRUE(byAge);
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());

    // Half a unit past the larger x bound is outside, although y fits. The next vole sits on the
    // corner (10, 10) and is inside, so the bounds themselves belong to the rectangle.
    ZylModel::IndividualImp *outside = world.add(world.vole, 10.5f, 5);
    ZylModel::IndividualImp *onEdge = world.add(world.vole, 10, 10);
    {
        // The vole outside must live although the chance is 1. For the one on the edge, 0.99 is
        // below 1 and kills.
        Draws draws({0.99f});
        EXPECT_TRUE(world.run(inRect, outside));
        EXPECT_FALSE(world.run(inRect, onEdge));
    }

    struct Case
    {
        float age;
        float draw; // negative: no draw expected
        bool lives;
    };
    // The class is the age divided by 5, rounded down: 12 gives 2 and 14.9 still gives 2, where
    // 0.5 kills and 0.51 does not; 49 gives 9 with chance 1. Age 50 would be class 10, past the
    // list, and -1 lies before it, so both live without a draw.
    const std::vector<Case> cases = {
        {12.0f, 0.5f, false}, {14.9f, 0.51f, true}, {9.9f, 0.0f, false}, {49.0f, 0.99f, false}, {50.0f, -1, true},
        {-1.0f, -1, true},
    };
    for (const Case &c : cases) {
        ZylModel::IndividualImp *vole = world.add(world.vole, 30, 30);
        vole->setQuantTraitValue(world.vole.getAgeTrait(), c.age);
        // A negative draw in the table becomes an empty queue, so no value is supplied for ages
        // outside the classes.
        Draws draws(c.draw < 0 ? std::vector<float>{} : std::vector<float>{c.draw});
        if (c.draw == 0.0f && c.age < 10.0f) {
            // Class 1 has chance 0: only a draw of 0 kills.
            EXPECT_FALSE(world.run(byAge, vole)) << c.age;
            continue;
        }
        EXPECT_EQ(world.run(byAge, vole), c.lives) << c.age;
    }
}

TEST(DeathRules, RegenerationLeavesYoungClonesAtThePlace)
{
    World world;
    ZylModel::BehaviorRule *rule = world.load(behtest::rule(
        "Probabilistic Death and Regeneration", param("Probability of death", "1") + param("Number of offspring", "2")));
    ASSERT_TRUE(rule);
    ZylModel::IndividualImp *parent = world.add(world.vole, 15, 25);
    // The parent is given an age other than 0 so that the check on the clones can tell a fresh age
    // from one copied from the parent.
    parent->setQuantTraitValue(world.vole.getAgeTrait(), 7.0f);
    // 0.3 is below the chance of 1, so the parent dies, and run() reports that death even though
    // offspring take its place.
    Draws draws({0.3f});
    EXPECT_FALSE(world.run(rule, parent));
    EXPECT_FALSE(parent->isAlive());
    std::list<ZylModel::Individual *> *voles = world.site->getIndividuals(&world.vole);
    // Exactly two remain: the offspring asked for, with the dead parent no longer in the list.
    ASSERT_EQ(voles->size(), 2u);
    for (ZylModel::Individual *clone : *voles) {
        EXPECT_EQ(clone->getPosition(), jovPosition(15, 25));
        EXPECT_EQ(clone->getQuantTraitValue(world.vole.getAgeTrait()), 0.0f);
    }
}

} // namespace

namespace {

// The individual-list trait "Worms" carried by a species' individuals.
ZylModel::Trait *addWorms(ZylModel::SpeciesImp &species)
{
    ZylModel::TraitCreationInfo info;
    info.name = "Worms";
    info.traitType = ZylModel::IndividualTraitType;
    info.initType = ZylModel::DefaultValueInit;
    return species.addTrait(&info, -1);
}

TEST(DeathRules, ParasitesDieWithTheirHost)
{
    World world;
    ZylModel::Trait *worms = addWorms(world.vole);
    ASSERT_TRUE(worms);
    ZylModel::BehaviorRule *rule = world.load(behtest::rule(
        "Probabilistic Death by Parasite", traitParam("Parasite trait", "Vole", "Worms") +
                                               param("Infected death probability", "0.8") +
                                               param("Uninfected death probability", "0.1")));
    ASSERT_TRUE(rule);
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
    ZylModel::IndividualImp *host = world.add(world.vole, 10, 10);
    ZylModel::IndividualImp *clean = world.add(world.vole, 20, 10);
    // The parasite is an ordinary mouse on the site. It counts as a parasite only through the
    // host's "Worms" list, so it can be checked for life on its own.
    ZylModel::IndividualImp *worm = world.add(world.mouse, 10, 10);
    std::list<ZylModel::Individual *> carried = {worm};
    host->setIndividualTraitValue(worms, carried);
    // Both voles get the same draw, so only the infection can make the difference: for the host
    // 0.5 is below 0.8 and kills.
    Draws draws({0.5f, 0.5f});
    // Uninfected: 0.5 is above 0.1.
    EXPECT_TRUE(world.run(rule, clean));
    EXPECT_FALSE(world.run(rule, host));
    EXPECT_FALSE(host->isAlive());
    EXPECT_FALSE(worm->isAlive());
    EXPECT_TRUE(clean->isAlive());
}

// The bookkeeping of a death runs only for what is set: the count grows by
// one when a count trait is named, and the carried individuals die only when
// the parasite traits belong to the dying individual's species.
TEST(DeathRules, ADeathCountsAndTakesParasitesOnlyAsSet)
{
    struct Case
    {
        const char *countTrait; // empty: none named
        const char *carrier;    // species of "Parasite traits"; empty: unset
        bool counted;
        bool wormDies;
    };
    // The first four cases try each combination of the two settings, to show that neither needs
    // the other. The last one names the "Worms" trait of the wrong species, so the worm must
    // outlive its host.
    const Case cases[] = {
        {"", "", false, false},
        {"Deaths", "", true, false},
        {"", "Vole", false, true},
        {"Deaths", "Vole", true, true},
        {"", "Mouse", false, false},
    };
    for (const Case &c : cases) {
        const std::string label = std::string(c.countTrait) + "/" + c.carrier;
        // A new world for each case keeps the death count and the mouse population from carrying
        // over.
        World world;
        ZylModel::Trait *worms = addWorms(world.vole);
        ASSERT_TRUE(worms);
        // The mouse needs a trait of the same name so that the "Mouse" case refers to something
        // that exists and loads without errors. It then differs from the "Vole" case only in the
        // species.
        ASSERT_TRUE(addWorms(world.mouse));
        std::string inside;
        // An empty field leaves the whole parameter out of the element, which differs from loading
        // it with an empty name.
        if (*c.countTrait)
            inside += param("Death count site trait", c.countTrait);
        if (*c.carrier)
            inside += traitParam("Parasite traits", c.carrier, "Worms");
        ZylModel::BehaviorRule *energyDeath = world.load(rule("Energy Death", inside));
        ASSERT_TRUE(energyDeath) << label;
        EXPECT_TRUE(world.errors.empty()) << label;
        ZylModel::Trait *deaths = world.modelSite->getTrait("Deaths");
        // The count is compared with its earlier value, so the test does not depend on what the
        // trait starts with.
        const float before = deaths ? world.site->getQuantTraitValue(deaths) : 0.0f;

        ZylModel::IndividualImp *host = world.add(world.vole, 10, 10);
        ZylModel::IndividualImp *worm = world.add(world.mouse, 10, 10);
        std::list<ZylModel::Individual *> carried = {worm};
        host->setIndividualTraitValue(worms, carried);
        host->setQuantTraitValue(world.vole.getEnergyTrait(), 0.0f);
        EXPECT_FALSE(world.run(energyDeath, host)) << label;
        EXPECT_FALSE(host->isAlive()) << label;
        EXPECT_EQ(worm->isAlive(), !c.wormDies) << label;
        // The worm is the only mouse, so the population is 1 if it is spared and 0 if it was taken
        // off the site with its host.
        EXPECT_EQ(world.site->getPopSize(&world.mouse), c.wormDies ? 0 : 1) << label;
        if (c.counted) {
            ASSERT_TRUE(deaths) << label;
            EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(deaths), before + 1.0f) << label;
        } else if (deaths) {
            EXPECT_FLOAT_EQ(world.site->getQuantTraitValue(deaths), before) << label;
        }
    }
}

} // namespace

} // namespace death_rules_test
