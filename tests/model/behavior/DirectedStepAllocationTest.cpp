// Steps of the directed movement, darting, velocity and feeding rules over
// many individuals allocate nothing per individual once warm. Only the
// site's cells may still grow now and then as movers enter them.

#include "BehaviorWorld.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

namespace directed_step_allocation_test {

using namespace behtest;

namespace {

// Loads one rule at a time into a fresh world, lets 150 voles run it among 150 mice and counts the
// allocations of the later steps. This helper lays the terrain and adds the vole traits first,
// since the rule texts name Terrain, Angle, Greens and Chase. The test then loads the rule behind
// two shared getters, places the animals, warms up and measures. The allocation counter is shared
// state outside the world, so it is set to zero for each rule and counts only while the measured
// steps run.
void addDirectedStepTraits(World &world)
{
    world.addTerrain({jovPosition(25, 25)});
    ZylModel::TraitCreationInfo info;
    info.name = "Velocity";
    info.traitType = ZylModel::PositionTraitType;
    info.initType = ZylModel::DefaultValueInit;
    info.defaultPosition = jovPosition(0.5f, 0.25f);
    world.vole.addTrait(&info, -1);
    World::addQuantTrait(world.vole, "Radius", 0.5f);
    World::addQuantTrait(world.vole, "Mass", 1.0f);
    World::addQuantTrait(world.vole, "Angle", 0.0f);
    World::addQuantTrait(world.vole, "Greens", 0.0f);
    World::addQuantTrait(world.vole, "Chase", 0.0f);
}

TEST(DirectedStepAllocation, MovingAndFeedingAllocateNothingPerIndividual)
{
#ifdef VORNIK_TEST_SANITIZED
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    const std::string heading = traitParam("Heading trait", "Vole", "Heading");
    const std::string land = "<Parameter><ParameterName>Allowed environment states</ParameterName>"
                             "<ParameterValue>Land</ParameterValue></Parameter>";
    // Both getters stand ahead of every rule, even those such as Turn and Sink that use neither. A
    // rule picks one by its id: food looks for a mouse within 15, near for a vole within 3.
    const std::string getters =
        getter("Closest Individual Search (Single Species)", "food",
               param("Species to search for", "Mouse") + param("Maximum search distance", "15")) +
        getter("Closest Individual Search (Single Species)", "near",
               param("Species to search for", "Vole") + param("Maximum search distance", "3"));
    // A rule added here must leave all mice alive, because the population is checked at the end.
    // That is why Probabilistic Eat By Trait gets a maximum eat probability of 0.
    const std::vector<std::string> rules = {
        rule("Path Movement", param("Speed", "1") + heading + param("Probability of heading change", "0.5") +
                                  param("Heading change amount", "0.3")),
        rule("Path Turn Toward", param("Speed", "1") + heading + param("Maximum heading change", "0.2") +
                                     param("Environment", "Terrain") + land + use("Location getter", "food")),
        rule("Directional Movement",
             param("Speed", "1") + heading + param("Environment", "Terrain") + land + use("Location getter", "food")),
        rule("Turn", heading + param("Turn direction", "random")),
        rule("Sink", param("Speed", "0.1")),
        rule("Vertical Circulation", traitParam("Angle trait", "Vole", "Angle") + param("Min Y", "0") +
                                         param("Max Y", "50") + param("Radial speed", "0.1")),
        rule("Velocity Movement"),
        rule("Collision Movement", use("Neighbor getter", "near")),
        rule("Dart From Home Environment",
             param("Speed", "1") + heading + param("Environment", "Terrain") +
                 "<Parameter><ParameterName>Home environment state</ParameterName>"
                 "<ParameterValue>Land</ParameterValue></Parameter>" +
                 traitParam("Chase time trait", "Vole", "Chase") + use("Food getter", "food")),
        rule("Probabilistic Eat By Trait", param("Maximum eat probability", "0") + use("Food getter", "food")),
        rule("Browse Prey", param("Maximum prey distance", "15") +
                                traitParam("Individual Nutrient Trait", "Vole", "Greens") + use("Food getter", "food")),
        rule("Browse Prey No IG", param("Species to search for", "Mouse") + param("Maximum prey distance", "2") +
                                      traitParam("Individual Nutrient Trait", "Vole", "Greens")),
    };
    for (const std::string &text : rules) {
        World world;
        addDirectedStepTraits(world);
        ZylModel::BehaviorRule *chain = world.load("<BehaviorRule>" + getters + text + "</BehaviorRule>");
        ASSERT_TRUE(chain) << text;
        std::vector<ZylModel::IndividualImp *> voles;
        // The two moduli share no factor, so no two voles start at one place, nor do two mice. The
        // different fractions keep voles off the mice as well.
        for (int i = 0; i < 150; ++i) {
            voles.push_back(world.add(world.vole, float(i % 97) + 0.5f, float(i % 47) + 0.25f));
            world.add(world.mouse, float(i % 89) + 0.75f, float(i % 43) + 0.5f);
        }
        const auto step = [&] {
            for (ZylModel::IndividualImp *vole : voles)
                world.run(chain, vole);
        };
        // Two uncounted steps let storage that is kept between steps reach its size, so the count
        // shows the steady cost and not that of first use.
        step();
        step();
        allocationcount::allocations = 0;
        allocationcount::counting = true;
        for (int i = 0; i < 3; ++i)
            step();
        allocationcount::counting = false;
        // Three steps of 150 voles are 450 runs and the limit is 45, so even one allocation in
        // every tenth run fails. The slack is for the growing cells.
        EXPECT_LT(allocationcount::allocations.load(), 3 * 150 / 10) << text.substr(0, 80);
        EXPECT_EQ(world.site->getPopSize(&world.mouse), 150);
    }
#endif
}

} // namespace

} // namespace directed_step_allocation_test
