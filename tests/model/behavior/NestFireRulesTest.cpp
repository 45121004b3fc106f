// Nest search and fire spread rules loaded from their elements: free and
// occupied nests, the fire's chance, recursion limit, fuel order and burned
// ground, the size cap, and a long fire run on a small stack.

#include "BehaviorWorld.h"

#include <QThread>

#include <gtest/gtest.h>

#include <list>

namespace nest_fire_rules_test {

using namespace behtest;

namespace {

std::string fireRule(const std::string &extra, const std::string &reach = "30", const std::string &count = "10",
                     const std::string &flammability = "1")
{
    return rule("Fire Spread",
                getter("Closest Individual Search (Single Species)", "fuel",
                       param("Species to search for", "Mouse") + param("Maximum search distance", reach) +
                           param("Number of individuals to find", count) + param("Order individuals", "true")) +
                    use("Fuel getter", "fuel") + param("Maximum fuel distance", reach) +
                    "<Parameter><ParameterName>Flammabilities</ParameterName><ParameterValue><Species>Mouse</Species>"
                    "<Number>" + flammability + "</Number></ParameterValue></Parameter>" + extra);
}

TEST(FireSpread, ChanceAndRecursionLimitDecideHowFarItGoes)
{
    struct Case
    {
        std::string extra;
        int miceLeft; // of a row of four, 1 apart from the fire
    };
    const std::vector<Case> cases = {
        {param("Probability of fire spreading", "0"), 4},
        {param("Probability of fire spreading", "1") + param("Maximum number of recursions", "1"), 3},
        {param("Probability of fire spreading", "1") + param("Maximum number of recursions", "2"), 2},
        {param("Probability of fire spreading", "1"), 0},
        // Capped with a co-created species already at its maximum: nothing spreads.
        {param("Probability of fire spreading", "1") + param("Cap fire size?", "true") +
             param("Co-created species", "Vole") + param("Maximum co-created species population size", "0"),
         4},
    };
    for (const Case &c : cases) {
        World world;
        ZylModel::BehaviorRule *fire = world.load(fireRule(c.extra, "1.5"));
        ASSERT_TRUE(fire);
        EXPECT_TRUE(world.errors.empty()) << c.extra;
        ZylModel::IndividualImp *flame = world.add(world.vole, 5, 5);
        for (int i = 1; i <= 4; ++i)
            world.add(world.mouse, 5.0f + i, 5);
        EXPECT_TRUE(world.run(fire, flame));
        EXPECT_EQ(world.site->getPopSize(&world.mouse), c.miceLeft) << c.extra;
        EXPECT_EQ(world.site->getPopSize(&world.vole), 5 - c.miceLeft) << c.extra;
        EXPECT_TRUE(flame->isAlive());
    }
}

TEST(FireSpread, OneFuelBurnsPerGenerationAndMarksTheGroundItReached)
{
    World world;
    world.addTerrain({});
    ZylModel::BehaviorRule *fire = world.load(fireRule(
        param("Probability of fire spreading", "1") + param("Maximum number of recursions", "1") +
            param("Co-created environment", "Terrain") + param("Burned environment state", "Water"),
        "30", "10", "0.5"));
    ASSERT_TRUE(fire);
    EXPECT_TRUE(world.errors.empty());
    ZylModel::IndividualImp *flame = world.add(world.vole, 5, 5);
    ZylModel::IndividualImp *first = world.add(world.mouse, 15, 5);
    ZylModel::IndividualImp *second = world.add(world.mouse, 25, 5);
    ZylModel::IndividualImp *third = world.add(world.mouse, 35, 5);
    // The chance, the getter's choice among the three found, the first fuel
    // (does not burn), the second (burns), then the new fire's chance, which
    // the recursion limit stops.
    Draws draws({0.5f, 0.0f, 0.9f, 0.1f, 0.5f});
    EXPECT_TRUE(world.run(fire, flame));
    EXPECT_EQ(Draws::left(), 0u);
    EXPECT_TRUE(first->isAlive());
    EXPECT_FALSE(second->isAlive());
    EXPECT_TRUE(third->isAlive());
    auto ground = [&](float x) { return world.site->getDiscreteEnvironmentValueAtPoint(&world.terrain, x, 5); };
    EXPECT_EQ(ground(15), jovString("Water"));
    EXPECT_EQ(ground(25), jovString("Water"));
    EXPECT_EQ(ground(35), jovString("Land"));
    EXPECT_EQ(world.site->getPopSize(&world.vole), 2);
}

// A long fuse of fuel burns generation after generation; the spreading must
// not need a call stack as deep as the fire.
class FireOnSmallStack : public QThread
{
public:
    explicit FireOnSmallStack(World &world, ZylModel::BehaviorRule *rule, ZylModel::IndividualImp *flame)
        : mWorld(world), mRule(rule), mFlame(flame)
    {
        setStackSize(256 * 1024);
    }
    bool finishedWell = false;

protected:
    void run() override { finishedWell = mWorld.run(mRule, mFlame); }

private:
    World &mWorld;
    ZylModel::BehaviorRule *mRule;
    ZylModel::IndividualImp *mFlame;
};

TEST(FireSpread, ADeepFireRunsWithoutDeepRecursion)
{
    const int fuse = 20000;
    World world(float(fuse + 20), 10.0f);
    ZylModel::BehaviorRule *fire =
        world.load(fireRule(param("Probability of fire spreading", "1"), "1.5", "1"));
    ASSERT_TRUE(fire);
    ZylModel::IndividualImp *flame = world.add(world.vole, 5, 5);
    for (int i = 1; i <= fuse; ++i)
        world.add(world.mouse, 5.0f + i, 5);
    FireOnSmallStack thread(world, fire, flame);
    thread.start();
    ASSERT_TRUE(thread.wait(60000));
    EXPECT_TRUE(thread.finishedWell);
    EXPECT_EQ(world.site->getPopSize(&world.mouse), 0);
    EXPECT_EQ(world.site->getPopSize(&world.vole), fuse + 1);
}

std::string nestRule(const std::string &distance)
{
    return rule("Find Unoccupied Nest",
                getter("Closest Individual Search (Single Species)", "nest",
                       param("Species to search for", "Mouse") + param("Maximum search distance", "5")) +
                    getter("Closest Individual Search (Single Species)", "rival",
                           param("Species to search for", "Vole") + param("Maximum search distance", "5") +
                               param("Number of individuals to find", "5")) +
                    use("Nest getter", "nest") + use("Nest occupant getter", "rival") +
                    traitParam("Nest trait", "Vole", "Nest") + param("Check for occupancy", "true") +
                    param("Maximum conspecific distance", distance));
}

TEST(FindUnoccupiedNest, TakesANestNoConspecificIsStrictlyCloserTo)
{
    for (const auto &c : std::vector<std::pair<std::string, bool>>{{"2", true}, {"2.5", false}}) {
        World world;
        ZylModel::TraitCreationInfo info;
        info.name = "Nest";
        info.traitType = ZylModel::IndividualTraitType;
        info.initType = ZylModel::DefaultValueInit;
        ZylModel::Trait *nestTrait = world.vole.addTrait(&info, -1);
        ZylModel::BehaviorRule *find = world.load(nestRule(c.first));
        ASSERT_TRUE(find);
        EXPECT_TRUE(world.errors.empty());
        ZylModel::IndividualImp *bird = world.add(world.vole, 50, 25);
        ZylModel::IndividualImp *nest = world.add(world.mouse, 52, 25);
        world.add(world.vole, 54, 25); // exactly 2 from the nest
        EXPECT_TRUE(world.run(find, bird));
        const std::list<ZylModel::Individual *> held = bird->getIndividualTraitValue(nestTrait);
        EXPECT_EQ(held.size(), c.second ? 1u : 0u) << c.first;
        if (c.second) {
            EXPECT_EQ(held.front(), nest);
            // A bird with a nest keeps it.
            ZylModel::IndividualImp *closer = world.add(world.mouse, 50.5f, 25);
            EXPECT_TRUE(world.run(find, bird));
            EXPECT_EQ(bird->getIndividualTraitValue(nestTrait).front(), nest);
            (void)closer;
        }
    }
}

TEST(NestAndFireRules, GetterBindingsAreChecked)
{
    World world;
    world.load(rule("Fire Spread", getter("Closest Individual Search (Single Species)", "fuel") +
                                       use("Fuel", "fuel")));
    world.load(rule("Find Unoccupied Nest", getter("Closest Individual Search (Single Species)", "nest") +
                                                use("Nest", "nest")));
    EXPECT_EQ(world.errors, (std::vector<jovString>{
                                "Unrecognized name 'Fuel' for the info getter in a behavior rule",
                                "Unrecognized name 'Nest' for the info getter in an eating behavior rule"}));
}

} // namespace

} // namespace nest_fire_rules_test
