// Steps of the animal-group rules over many individuals allocate nothing per
// individual once warm (only the site's cells may still grow as movers enter
// them).

#include "CollectiveWorld.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

namespace collective_allocation_test {

using namespace collectivetest;

// Measures allocations in a few steps of 150 individuals for each rule, after a warm-up that lets
// reused buffers reach their size.
TEST(CollectiveAllocation, StepsAllocateNothingPerIndividual)
{
#ifdef VORNIK_TEST_SANITIZED
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    // Used by the scatter case alone; the blinking case takes its parameters from blinkTraits().
    const std::string fireflyTraits = traitParam("Heading trait", "Firefly", "Heading") +
                                      traitParam("Speed trait", "Firefly", "Speed") +
                                      traitParam("Drawing Code trait", "Firefly", "Code") +
                                      traitParam("Excitation Trait", "Firefly", "Excitation");
    // One rule's XML and the species it runs on.
    struct Case
    {
        std::string text;
        bool fireflies;
    };
    // A new group rule gets its check by adding a row here. The bird cases turn on several options
    // at once so that their working buffers are all in use.
    const std::vector<Case> cases = {
        {rule("Bird Movement", birdTraits() + param("Avoid closest neighbors", "true") +
                                   param("Avoid closest neighbors strength", "0.2") +
                                   param("Move toward neighbors", "true") +
                                   param("Move toward neighbors strength", "0.1") + param("Align with neighbors", "true") +
                                   param("Number of neighbors to align with", "3") +
                                   param("Align with neighbors strength", "0.3") + param("Form line", "true") +
                                   param("Form line strength", "0.2") + param("Avoid walls", "true") +
                                   param("View angle (general)", "2") + neighbors("8")),
         false},
        {rule("Bird Flock", birdTraits() + param("Personal space", "true") + param("Personal space distance", "2") +
                                param("Personal space strength", "0.5") + param("Align with neighbors", "true") +
                                neighbors("8")),
         false},
        {rule("QiX Flock", param("Speed", "1") + param("Flexibility", "50") + param("View Angle", "2") +
                               param("Noise", "0.2") + param("Repel Range", "1") + param("Dir Range", "3") +
                               param("Pos Range", "6") + traitParam("Heading trait", "Bird", "Heading") +
                               neighbors("8")),
         false},
        {rule("Match Neighbor State", traitParam("State Trait", "Bird", "Color") +
                                          traitParam("Cool Trait", "Bird", "Cool") +
                                          param("Chance Match 2 Neighbors", "0.5") + neighbors("8", "3")),
         false},
        {rule("Fish Scatter", traitParam("Heading trait", "Bird", "Heading") + param("Speed", "1") +
                                  param("Scatter Interval", "4") + param("Scatter Time", "3")),
         false},
        {rule("Firefly Scatter", fireflyTraits + param("Scatter Interval", "12") + param("Scatter Time", "10")), true},
        {rule("Blink With Neighbors", blinkTraits() + param("Excitation Threshold", "4")), true},
    };
    // Every draw 0, so that where movers land, and so which of the site's
    // cells grow, is the same in every run.
    scripteddraws::ScriptedUniformDraws<false> zeros({});
    // A fresh world for each case, so one rule's warm-up cannot hide the allocations of the next.
    for (const Case &c : cases) {
        World world;
        ZylModel::SpeciesImp &species = c.fireflies ? world.firefly : world.bird;
        ZylModel::BehaviorRule *chain = world.load(c.text, &species);
        ASSERT_TRUE(chain) << c.text;
        std::vector<ZylModel::IndividualImp *> members;
        for (int i = 0; i < 150; ++i) {
            // The two remainders repeat together only after 97 * 47 individuals, so no two of the
            // 150 start at the same point.
            ZylModel::IndividualImp *one = world.add(species, float(i % 97) + 0.5f, float(i % 47) + 0.25f);
            // Headings from 0 to 6 radians, so the group does not start out aligned.
            one->setQuantTraitValue("Heading", float(i % 7));
            members.push_back(one);
        }
        // Runs the whole group, then moves both clocks on. The site and the run data each keep a
        // timestep, and they have to advance together for rules that work in intervals.
        const auto step = [&] {
            for (ZylModel::IndividualImp *one : members)
                world.run(chain, one);
            world.site->incrementTimestep();
            ++world.runData.timestep;
        };
        // Warm through three scatter cycles; the counted steps are the next
        // flight's start, its flying step and its landing.
        for (int i = 0; i < 56; ++i)
            step();
        // Cleared just before counting is switched on, so building the world and warming up stay
        // out of the total.
        allocationcount::allocations = 0;
        allocationcount::counting = true;
        for (int i = 0; i < 3; ++i)
            step();
        // Switched off before the check, whose message text may allocate.
        allocationcount::counting = false;
        // The limit is 45 for 450 individual steps. A single allocation per individual would give
        // 450 and fail, while a few cells growing still pass.
        EXPECT_LT(allocationcount::allocations.load(), 3 * 150 / 10) << c.text.substr(0, 60);
    }
#endif
}

} // namespace collective_allocation_test
