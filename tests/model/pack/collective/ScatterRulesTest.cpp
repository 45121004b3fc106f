// Fireflies and fish that scatter: the cycle of turning, flying and landing,
// the drawing code, the fish's window of straight swimming, and the guards
// against a division without a divisor.

#include "CollectiveWorld.h"

#include "model/pack/collective/ScatterRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace scatter_rules_test {

using namespace collectivetest;

namespace {

constexpr double kPi = 3.1415926538;

// Both numbers are counted in steps. The tests reach a chosen step of the cycle through the
// remainder of the timestep by the interval: timestep 28 with an interval of 20 is step 8.
std::string fireflyScatter(const std::string &interval, const std::string &time)
{
    return rule("Firefly Scatter", traitParam("Heading trait", "Firefly", "Heading") +
                                       traitParam("Speed trait", "Firefly", "Speed") +
                                       traitParam("Drawing Code trait", "Firefly", "Code") +
                                       traitParam("Excitation Trait", "Firefly", "Excitation") +
                                       param("Scatter Interval", interval) + param("Scatter Time", time));
}

// The interval of 100 and the scatter time of 10 are fixed, so the straight swimming covers the
// steps 0 to 10 of each hundred, both ends included.
std::string fishScatter(const std::string &speed)
{
    return rule("Fish Scatter", traitParam("Heading trait", "Bird", "Heading") + param("Speed", speed) +
                                    param("Scatter Interval", "100") + param("Scatter Time", "10"));
}

float value(ZylModel::IndividualImp *one, const char *trait)
{
    return one->getQuantTraitValue(trait);
}

} // namespace

// The sixteenths run from 0 to 15, and any speed other than 0 adds the hundred, whether it is
// positive or negative.
TEST(FireflyScatter, TheDrawingCodeIsTheHeadingsSixteenthPlusAHundredWhileMoving)
{
    using Rule = ZylModel::ScatterFirefliesBehRule;
    EXPECT_EQ(Rule::drawingCode(0.0f, 0.0f), 0);
    EXPECT_EQ(Rule::drawingCode(float(kPi), 0.0f), 7);
    EXPECT_EQ(Rule::drawingCode(float(kPi), 1.5f), 107);
    EXPECT_EQ(Rule::drawingCode(float(kPi), -1.5f), 107);
    EXPECT_EQ(Rule::drawingCode(float(2 * kPi) - 0.001f, 0.0f), 15);
    // Converting a float that does not fit into an int is undefined in C++, so headings this large
    // have to be dealt with before the conversion. The test asks only that both give the same
    // code.
    EXPECT_EQ(Rule::drawingCode(1e37f, 0.0f), Rule::drawingCode(1e38f, 0.0f)); // no overflow
}

// Step 99 lies just before the first interval of 100 is complete. The code still follows the
// heading, 7 for half a turn at rest, while excitation and position stay and no random number is
// drawn.
TEST(FireflyScatter, BeforeTheFirstIntervalOnlyTheDrawingCodeChanges)
{
    World world;
    ZylModel::BehaviorRule *scatter = world.load(fireflyScatter("100", "10"), &world.firefly);
    ZylModel::IndividualImp *one = world.add(world.firefly, 50.0f, 50.0f);
    one->setQuantTraitValue("Heading", float(kPi));
    one->setQuantTraitValue("Excitation", 4.0f);
    world.site->setTimestep(99);
    Draws none({});
    EXPECT_TRUE(world.run(scatter, one));
    EXPECT_EQ(value(one, "Code"), 7.0f);
    EXPECT_EQ(value(one, "Excitation"), 4.0f);
    EXPECT_EQ(one->getPosition(), jovPosition(50.0f, 50.0f));
}

// Two steps of the same cycle, tested on one firefly: timestep 22 is step 2, on which it rests and
// turns, and timestep 28 is step 8, on which it flies.
TEST(FireflyScatter, RestingFirefliesTurnAndAFlightStartsBackwardsAlongTheHeading)
{
    World world;
    ZylModel::BehaviorRule *scatter = world.load(fireflyScatter("20", "10"), &world.firefly);
    ZylModel::IndividualImp *one = world.add(world.firefly, 50.0f, 50.0f);
    // Step 2 of the cycle: a turning rate drawn with chance one half.
    world.site->setTimestep(22);
    {
        Draws draws({0.3f, 1.0f});
        world.run(scatter, one);
    }
    // The draw of 1.0 gives the upper end of the range: a quarter of pi less an eighth of pi,
    // about 0.3927. A draw of 0 would give the same amount in the other direction.
    const float rate = float(1.0 * kPi * 0.25 - 0.392699081725);
    EXPECT_FLOAT_EQ(value(one, "Speed"), rate);
    EXPECT_FLOAT_EQ(value(one, "Heading"), rate);
    // While the firefly turns on the spot, its speed trait holds the turning rate. That is not 0,
    // so the code gets its hundred although the position does not change.
    EXPECT_EQ(value(one, "Code"), 100.0f);
    // Step 8: a third of the diagonal per step, backwards (10 div 2 - 8 = -3).
    one->setQuantTraitValue("Heading", 0.0f);
    world.site->setTimestep(28);
    {
        Draws none({});
        world.run(scatter, one);
    }
    // About 141.42 / -3 = -47.14. With a heading of 0 the firefly goes straight back along x, from
    // 50 to about 2.86, which is still inside the site.
    const float speed = std::sqrt(100.0f * 100.0f + 100.0f * 100.0f) / -3.0f;
    EXPECT_FLOAT_EQ(value(one, "Speed"), speed);
    EXPECT_NEAR(one->getPosition().x, 50.0f + speed, 1e-3);
    EXPECT_EQ(value(one, "Excitation"), 0.0f);
}

// Timestep 48 is step 8 of the cycle of 40. Half of 16, and of 17 in whole numbers, is 8, so the
// divisor of the flight speed, 8 - 8, becomes 0. The rule then keeps the earlier speed of 0.25 and
// moves by it.
TEST(FireflyScatter, AScatterTimeOf16Or17StoresNoEndlessSpeed)
{
    for (const char *time : {"16", "17"}) {
        World world;
        ZylModel::BehaviorRule *scatter = world.load(fireflyScatter("40", time), &world.firefly);
        ZylModel::IndividualImp *one = world.add(world.firefly, 50.0f, 50.0f);
        one->setQuantTraitValue("Speed", 0.25f);
        world.site->setTimestep(48);
        Draws none({});
        world.run(scatter, one);
        EXPECT_EQ(value(one, "Speed"), 0.25f) << time;
        EXPECT_NEAR(one->getPosition().x, 50.25f, 1e-5) << time;
        EXPECT_TRUE(std::isfinite(value(one, "Code")));
    }
}

// The target lies 20 away, straight along y. The distance is spread over 7 steps, so the first one
// covers 20 / 7, about 2.86.
TEST(FireflyScatter, TakeOffHeadsForARandomPointAndReachesItInAThirdOfTheScatterTime)
{
    World world;
    ZylModel::BehaviorRule *scatter = world.load(fireflyScatter("30", "20"), &world.firefly);
    ZylModel::IndividualImp *one = world.add(world.firefly, 50.0f, 50.0f);
    world.site->setTimestep(46); // step 16 = trunc(20 x 0.8)
    {
        Draws draws({0.5f, 0.75f}); // target (50, 70)
        world.run(scatter, one);
    }
    EXPECT_NEAR(value(one, "Heading"), kPi / 2.0, 1e-6);
    EXPECT_FLOAT_EQ(value(one, "Speed"), 20.0f / 7.0f);
    EXPECT_NEAR(one->getPosition().y, 50.0f + 20.0f / 7.0f, 1e-4);

    // A target on the firefly's own spot is no flight and no division by 0.
    ZylModel::IndividualImp *two = world.add(world.firefly, 50.0f, 70.0f);
    // With no distance to the target there is no direction either. The heading of 1 is set
    // beforehand to show that the rule leaves it alone.
    two->setQuantTraitValue("Heading", 1.0f);
    {
        Draws draws({0.5f, 0.75f});
        world.run(scatter, two);
    }
    EXPECT_EQ(value(two, "Heading"), 1.0f);
    EXPECT_EQ(value(two, "Speed"), 0.0f);
    EXPECT_EQ(two->getPosition(), jovPosition(50.0f, 70.0f));
}

// On step 10 of the cycle both fireflies land. The crowded one has a neighbour at 0.5 and moves
// away, while the other has one at 1.5, which is far enough, so it stays and needs no draw for a
// direction.
TEST(FireflyScatter, LandingTooCloseToAnotherJumpsTwoAway)
{
    World world;
    ZylModel::BehaviorRule *scatter = world.load(fireflyScatter("20", "10"), &world.firefly);
    ZylModel::IndividualImp *crowded = world.add(world.firefly, 50.0f, 50.0f);
    world.add(world.firefly, 50.5f, 50.0f);
    ZylModel::IndividualImp *alone = world.add(world.firefly, 20.0f, 20.0f);
    world.add(world.firefly, 21.5f, 20.0f);
    world.site->setTimestep(30); // step 10 of the cycle
    // Landing has to clear this speed without using it: the expected y is 50 + 2 from the jump,
    // with nothing added for a last step of flight.
    crowded->setQuantTraitValue("Speed", 3.0f);
    {
        Draws draws({0.25f, 0.95f}); // direction a quarter turn, excitation 9
        world.run(scatter, crowded);
    }
    EXPECT_NEAR(crowded->getPosition().x, 50.0f, 1e-4);
    EXPECT_NEAR(crowded->getPosition().y, 52.0f, 1e-4);
    EXPECT_EQ(value(crowded, "Excitation"), 9.0f);
    EXPECT_EQ(value(crowded, "Speed"), 0.0f);
    {
        Draws draws({0.0f}); // excitation 0
        world.run(scatter, alone);
    }
    EXPECT_EQ(alone->getPosition(), jovPosition(20.0f, 20.0f));
    EXPECT_EQ(value(alone, "Excitation"), 0.0f);
}

// With an interval of 0 the step within the cycle cannot be computed, as the remainder would
// divide by 0. The rule leaves the firefly at rest and returns true, so that later rules still
// run.
TEST(FireflyScatter, AnIntervalBelowOneHasNoCycle)
{
    World world;
    ZylModel::BehaviorRule *scatter = world.load(fireflyScatter("0", "10"), &world.firefly);
    ZylModel::IndividualImp *one = world.add(world.firefly, 50.0f, 50.0f);
    world.site->setTimestep(28);
    Draws none({});
    EXPECT_TRUE(world.run(scatter, one));
    EXPECT_EQ(value(one, "Speed"), 0.0f);
}

// The second rule of the chain changes Speed, which shows whether it was reached. Inside the
// window the fish rule returns false, and the chain ends there with Speed still at 0.
TEST(FishScatter, FishSwimStraightInTheWindowAndHoldBackTheRulesAfter)
{
    World world;
    ZylModel::BehaviorRule *chain =
        world.load("<BehaviorRule>" + fishScatter("2") +
                   rule("Constant Trait Change", traitParam("Trait", "Bird", "Speed") + param("Constant", "1")) +
                   "</BehaviorRule>");
    ASSERT_TRUE(chain) << (world.errors.empty() ? "" : world.errors[0].toCString());
    ZylModel::IndividualImp *fish = world.addBird(50.0f, 50.0f, 0.0f, 0.0f);
    // These tests set the step in the run data, whereas the firefly tests set it on the site.
    // Timestep 200 is step 0 of a cycle, the one on which a new heading is drawn.
    world.runData.timestep = 200;
    {
        Draws draws({0.25f}); // a new heading of a quarter turn
        EXPECT_FALSE(world.run(chain, fish));
    }
    EXPECT_FLOAT_EQ(value(fish, "Heading"), float(0.5 * kPi));
    EXPECT_NEAR(fish->getPosition().y, 52.0f, 1e-4);
    EXPECT_EQ(value(fish, "Speed"), 0.0f);
    // Step 10 is the last one of the window. The fish keeps its heading without a draw and swims
    // another 2, from 52 to 54.
    world.runData.timestep = 210;
    {
        Draws none({});
        EXPECT_FALSE(world.run(chain, fish));
    }
    EXPECT_NEAR(fish->getPosition().y, 54.0f, 1e-4);
    // One step later the window is closed: the fish rule does not move the fish and returns true,
    // so the second rule gets its turn.
    world.runData.timestep = 211;
    {
        Draws none({});
        EXPECT_TRUE(world.run(chain, fish));
    }
    EXPECT_NEAR(fish->getPosition().y, 54.0f, 1e-4);
    EXPECT_EQ(value(fish, "Speed"), 1.0f);
}

// A step of 2 from x 99 would end at 101, beyond the width of 100. It is folded back by the excess
// to 99, and the heading turns from 0 to pi. Step 3 lies inside the window but after its start, so
// no heading is drawn.
TEST(FishScatter, AFishBouncesOffTheRightEdge)
{
    World world;
    ZylModel::BehaviorRule *scatter = world.load(fishScatter("2"));
    ZylModel::IndividualImp *fish = world.addBird(99.0f, 50.0f, 0.0f, 0.0f);
    world.runData.timestep = 3;
    Draws none({});
    EXPECT_FALSE(world.run(scatter, fish));
    EXPECT_NEAR(fish->getPosition().x, 99.0f, 1e-4);
    EXPECT_NEAR(value(fish, "Heading"), kPi, 1e-5);
}

} // namespace scatter_rules_test
