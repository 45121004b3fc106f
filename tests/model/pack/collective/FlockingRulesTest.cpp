// Steering of birds and flocks: the turn limit and field of view, moving
// straight with no term on, the speed limit, the zones of a QiX flock, the
// edge bounce, and the guards that keep every stored value a number.

#include "CollectiveWorld.h"

#include "model/core/ZylModelGlobals.h"
#include "model/pack/collective/Steering.h"

#include <gtest/gtest.h>

#include <cmath>

namespace flocking_rules_test {

using namespace collectivetest;
namespace steering = ZylModel::steering;

namespace {

constexpr double kPi = 3.1415926538;

float headingOf(ZylModel::IndividualImp *one)
{
    return one->getQuantTraitValue("Heading");
}
float speedOf(ZylModel::IndividualImp *one)
{
    return one->getQuantTraitValue("Speed");
}

// Text of a QiX Flock rule with speed 1 and neighbours sought within 30. The view angle of 3.2 is
// just over a half turn, the most a bearing can differ from a heading. The three zone ranges are
// left out unless the caller passes them in more.
std::string qix(const std::string &flexibility, const std::string &noise, const std::string &more = std::string())
{
    return rule("QiX Flock", param("Speed", "1") + param("Flexibility", flexibility) + param("View Angle", "3.2") +
                                 param("Noise", noise) + traitParam("Heading trait", "Bird", "Heading") + more +
                                 neighbors("30"));
}

} // namespace

// Runs each case with a limit of 0.5 and a speed of 2, and checks the returned heading together
// with the velocity passed by reference.
TEST(Steering, TurnLimitTakesTheShortWayRoundAndCutsTheVelocity)
{
    struct Case
    {
        float from, to, expected;
        bool limited;
    };
    // From 3 to -2 the plain difference is -5, but the short way is 2 pi - 5, about 1.28, upwards.
    // The limit stops it at 3.5, which wraps to about -2.78. The fourth row is its mirror and ends
    // at -2.5. From 3 to -3 the short way is only about 0.28, so the target is reached.
    const Case cases[] = {
        {0.0f, 1.0f, 0.5f, true},
        {1.0f, 0.0f, 0.5f, true},
        {3.0f, -2.0f, float(3.5 - 2 * kPi), true}, // across the half turn
        {-2.0f, 3.0f, float(-2.5 + 2 * kPi) - float(2 * kPi), true},
        {3.0f, -3.0f, -3.0f, false}, // the short way is under the limit
        {0.2f, 0.6f, 0.6f, false},
    };
    for (const Case &c : cases) {
        // The value 7 marks an untouched velocity: at speed 2 no rebuilt component can be larger
        // than 2.
        float vx = 7.0f;
        float vy = 7.0f;
        const float result = steering::limitHeadingChange(c.from, c.to, 0.5f, 2.0f, vx, vy);
        EXPECT_NEAR(result, c.expected, 1e-5) << c.from << " -> " << c.to;
        if (c.limited) {
            // When the turn is cut, the velocity is rebuilt from the speed along the limited
            // heading. For 0 to 1 that is (2 cos 0.5, 2 sin 0.5), about (1.76, 0.96).
            EXPECT_NEAR(vx, 2.0 * std::cos(result), 1e-5);
            EXPECT_NEAR(vy, 2.0 * std::sin(result), 1e-5);
        } else {
            EXPECT_EQ(vx, 7.0f);
        }
    }
}

// The third argument is the angle allowed to either side, not the full width. Headings 0.1 and
// -0.1 are 0.2 apart and pass with 0.25, which a cone of 0.125 to each side would refuse. An angle
// of 0 still accepts an exact match.
TEST(Steering, FieldOfViewIsACentredCone)
{
    EXPECT_TRUE(steering::inFieldOfView(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(steering::inFieldOfView(0.0f, 0.1f, 0.0f));
    EXPECT_TRUE(steering::inFieldOfView(0.1f, -0.1f, 0.25f));
    EXPECT_TRUE(steering::inFieldOfView(3.0f, -3.0f, 0.3f)); // across the half turn
    EXPECT_FALSE(steering::inFieldOfView(0.0f, 3.0f, 1.0f));
    EXPECT_TRUE(steering::inFieldOfView(0.0f, 3.0f, float(kPi)));
}

// The second bird is within reach and has another heading and speed, so a term that is on by
// default would show. The expected step is 2 along heading 0.5, to about (51.76, 50.96).
TEST(BirdRules, WithNoTermOnABirdFliesStraightOn)
{
    for (const char *name : {"Bird Movement", "Bird Flock"}) {
        World world;
        ZylModel::BehaviorRule *bird = world.load(rule(name, birdTraits() + neighbors("20")));
        ASSERT_TRUE(bird) << name;
        ZylModel::IndividualImp *one = world.addBird(50.0f, 50.0f, 0.5f, 2.0f);
        world.addBird(52.0f, 51.0f, 1.0f, 1.0f);
        EXPECT_TRUE(world.run(bird, one));
        EXPECT_NEAR(one->getPosition().x, 50.0 + 2.0 * std::cos(0.5), 1e-4) << name;
        EXPECT_NEAR(one->getPosition().y, 50.0 + 2.0 * std::sin(0.5), 1e-4) << name;
        EXPECT_FLOAT_EQ(headingOf(one), 0.5f);
        EXPECT_FLOAT_EQ(speedOf(one), 2.0f);
    }
}

TEST(BirdRules, SteeringIsCutToTheSpeedTraitsMaximumAndTheTurnLimit)
{
    World world;
    // Cohesion pulls a bird flying along x toward a neighbour straight above:
    // velocity (2, 3) of length 3.6 is cut to 3 (the trait's maximum).
    ZylModel::BehaviorRule *flock = world.load(rule(
        "Bird Flock", birdTraits() + param("Move toward neighbors", "true") +
                          param("Move toward neighbors strength", "3") + neighbors("20")));
    ZylModel::IndividualImp *one = world.addBird(50.0f, 50.0f, 0.0f, 2.0f);
    // The neighbour is 10 away, yet the pull is 3: the strength scales a unit direction, not the
    // distance. The velocity becomes (2, 0) + (0, 3).
    world.addBird(50.0f, 60.0f, 0.0f, 0.0f);
    world.run(flock, one);
    EXPECT_NEAR(speedOf(one), 3.0f, 1e-5);
    EXPECT_NEAR(headingOf(one), std::atan2(3.0, 2.0), 1e-5);
    // The bird moves with the cut velocity in the same step, to x of about 51.66, so the limit
    // applies to the move and not just to the stored trait.
    EXPECT_NEAR(one->getPosition().x, 50.0 + 3.0 * std::cos(std::atan2(3.0, 2.0)), 1e-4);

    // The same pull with a turn limit of 0.5 turns by 0.5 only.
    World limited;
    // A second World keeps the first pair of birds from being found as neighbours.
    ZylModel::BehaviorRule *slow = limited.load(
        rule("Bird Flock", birdTraits() + param("Move toward neighbors", "true") +
                               param("Move toward neighbors strength", "3") + param("Limit heading change", "true") +
                               param("Maximum heading change", "0.5") + neighbors("20")));
    ZylModel::IndividualImp *two = limited.addBird(50.0f, 50.0f, 0.0f, 2.0f);
    limited.addBird(50.0f, 60.0f, 0.0f, 0.0f);
    limited.run(slow, two);
    EXPECT_NEAR(headingOf(two), 0.5f, 1e-6);
    // Limiting the turn keeps the speed of 3 left by the speed cut. The step is 3 along heading
    // 0.5, to x of about 52.63.
    EXPECT_NEAR(two->getPosition().x, 50.0 + 3.0 * std::cos(0.5), 1e-4);
}

// The two halves differ in where the neighbour stands: first exactly 2 away, the personal space
// distance, then 1 away.
TEST(BirdRules, PersonalSpacePushesOnlyFromStrictlyCloserNeighbours)
{
    const std::string personalSpace =
        rule("Bird Flock", birdTraits() + param("Personal space", "true") + param("Personal space distance", "2") +
                               param("Personal space strength", "1") + neighbors("20"));
    World world;
    ZylModel::BehaviorRule *flock = world.load(personalSpace);
    // A neighbour exactly at the distance does not push.
    ZylModel::IndividualImp *one = world.addBird(50.0f, 50.0f, 0.0f, 1.0f);
    world.addBird(52.0f, 50.0f, 0.0f, 1.0f);
    world.run(flock, one);
    EXPECT_NEAR(one->getPosition().x, 51.0f, 1e-5);
    EXPECT_FLOAT_EQ(speedOf(one), 1.0f);

    // A closer one behind pushes forward.
    World closer;
    ZylModel::BehaviorRule *again = closer.load(personalSpace);
    ZylModel::IndividualImp *two = closer.addBird(50.0f, 50.0f, 0.0f, 1.0f);
    closer.addBird(49.0f, 50.0f, 0.0f, 1.0f);
    closer.run(again, two);
    // The push of 1 along x adds to the velocity of 1, giving 2. That is below the trait maximum
    // of 3, so the speed cut does not hide the sum.
    EXPECT_NEAR(speedOf(two), 2.0f, 1e-5);
    EXPECT_NEAR(two->getPosition().x, 52.0f, 1e-4);
}

// Averaging over no neighbours and normalising a zero vector would both divide by zero. The float
// comparisons below fail on NaN, so they catch a value that slipped through as well as a changed
// one.
TEST(BirdRules, NoTermStoresAValueThatIsNotANumber)
{
    // Aligning with 0 neighbours, and neighbours on the bird's own spot
    // (personal space, avoiding, cohesion toward its own spot), leave the
    // velocity as it was.
    const std::string sameSpot = param("Personal space", "true") + param("Personal space distance", "5") +
                                 param("Personal space strength", "1") + param("Move toward neighbors", "true") +
                                 param("Move toward neighbors strength", "1") + param("Align with neighbors", "true") +
                                 param("Number of neighbors to align with", "0") +
                                 param("Align with neighbors strength", "1");
    const std::vector<std::string> rules = {
        rule("Bird Flock", birdTraits() + sameSpot + neighbors("20")),
        rule("Bird Movement", birdTraits() + sameSpot + param("View angle (general)", "3.2") + neighbors("20")),
        rule("Bird Movement", birdTraits() + param("Avoid closest neighbors", "true") +
                                  param("Avoid closest neighbors strength", "1") +
                                  param("View angle (general)", "3.2") + neighbors("20")),
    };
    for (const std::string &text : rules) {
        World world;
        ZylModel::BehaviorRule *bird = world.load(text);
        ASSERT_TRUE(bird) << text;
        ZylModel::IndividualImp *one = world.addBird(50.0f, 50.0f, 0.25f, 1.0f);
        // The same spot gives no direction to push or pull along. The differing heading of 2 would
        // show if alignment took part despite its count of 0.
        world.addBird(50.0f, 50.0f, 2.0f, 1.0f);
        world.run(bird, one);
        EXPECT_FLOAT_EQ(headingOf(one), 0.25f) << text;
        EXPECT_FLOAT_EQ(speedOf(one), 1.0f) << text;
        EXPECT_NEAR(one->getPosition().x, 50.0 + std::cos(0.25), 1e-4) << text;
    }
}

// The step would reach 101.5, which is 1.5 beyond the edge at 100, so the bird ends at 98.5.
TEST(BirdRules, ABirdReflectedByTheRightEdgeTurnsBack)
{
    World world(100.0f, 100.0f, ZylModel::ReflectingEdge);
    ZylModel::BehaviorRule *bird = world.load(rule("Bird Movement", birdTraits() + neighbors("20")));
    ZylModel::IndividualImp *one = world.addBird(99.5f, 50.0f, 0.0f, 2.0f);
    world.run(bird, one);
    EXPECT_NEAR(one->getPosition().x, 98.5f, 1e-4);
    // Heading pi and heading -pi point the same way, so the sign is dropped before comparing.
    EXPECT_NEAR(std::fabs(headingOf(one)), kPi, 1e-5);
    EXPECT_FLOAT_EQ(speedOf(one), 2.0f);
}

// Velocity (-1, 0) plus 0.5 in x gives (-0.5, 0), so the bird slows but keeps its direction. It is
// alone, which shows that this term needs no neighbour.
TEST(BirdRules, MoveInXDirectionAddsItsStrengthWhileHeadingBack)
{
    World world;
    ZylModel::BehaviorRule *bird = world.load(
        rule("Bird Movement", birdTraits() + param("Move in x direction", "true") +
                                  param("Strength of tendency to move in x direction", "0.5") + neighbors("20")));
    ZylModel::IndividualImp *one = world.addBird(50.0f, 50.0f, float(kPi), 1.0f);
    world.run(bird, one);
    EXPECT_NEAR(one->getPosition().x, 49.5f, 1e-4);
    EXPECT_NEAR(speedOf(one), 0.5f, 1e-5);
}

// The neighbour at (60, 60) is about 14.1 away, inside the getter's 30, at a bearing of pi / 4. A
// flexibility of 50 therefore turns the bird by about 0.39, and it moves along the new heading in
// the same step.
TEST(QiXFlock, FlexibilityIsTheShareOfTheWantedTurnTakenPerStep)
{
    // One neighbour ahead and to the left, beyond every zone: the wanted
    // heading points at it.
    struct Case
    {
        const char *flexibility;
        double share;
    };
    for (const Case &c : {Case{"100", 1.0}, Case{"50", 0.5}, Case{"0", 0.0}}) {
        World world;
        ZylModel::BehaviorRule *flock = world.load(qix(c.flexibility, "0"));
        ZylModel::IndividualImp *one = world.addBird(50.0f, 50.0f, 0.0f, 1.0f);
        world.addBird(60.0f, 60.0f, 0.0f, 1.0f);
        Draws draws({0.9f});
        world.run(flock, one);
        EXPECT_NEAR(headingOf(one), c.share * kPi / 4.0, 1e-5) << c.flexibility;
        EXPECT_NEAR(one->getPosition().x, 50.0 + std::cos(c.share * kPi / 4.0), 1e-4);
        // The noise draw is used up even when the noise is 0, where it adds (0.9 - 0.5) x 0.
        // Scripts for this rule must allow for it.
        EXPECT_EQ(Draws::left(), 0u);
    }
}

// Going from 350 degrees to 0 the short way passes the full turn, and the result must be stored as
// about 0 rather than 2 pi.
TEST(QiXFlock, TurnsTheShortWayAndNoiseAloneTurnsALoneBird)
{
    World world;
    ZylModel::BehaviorRule *flock = world.load(qix("100", "2"));
    // Heading 350 degrees; the neighbour lies at 0 degrees, 10 degrees the other way.
    const double from = 350.0 * kPi / 180.0;
    ZylModel::IndividualImp *one = world.addBird(50.0f, 50.0f, float(from), 1.0f);
    world.addBird(70.0f, 50.0f, 0.0f, 1.0f);
    {
        // The scripted draws are confined to this block, so the second script starts on its own.
        Draws draws({0.5f}); // no noise
        world.run(flock, one);
    }
    EXPECT_NEAR(headingOf(one), 0.0, 1e-5);

    World alone;
    ZylModel::BehaviorRule *lone = alone.load(qix("100", "2"));
    ZylModel::IndividualImp *two = alone.addBird(50.0f, 50.0f, 1.0f, 1.0f);
    {
        Draws draws({0.75f}); // (0.75 - 0.5) x 2
        alone.run(lone, two);
    }
    // With no neighbour to turn toward, noise is the whole change: 1.0 + 0.5 = 1.5.
    EXPECT_NEAR(headingOf(two), 1.5f, 1e-6);
}

// QiX Flock takes its speed as a parameter and has no speed trait, so the change is read from the
// distance moved: 1.3 instead of 1. Flexibility 0 holds the heading, which keeps the whole step
// along x.
TEST(QiXFlock, NeighboursInThePositionZoneChangeTheSpeed)
{
    World world;
    ZylModel::BehaviorRule *flock = world.load(qix("0", "0", param("Pos Range", "10")));
    ZylModel::IndividualImp *one = world.addBird(50.0f, 50.0f, 0.0f, 1.0f);
    world.addBird(55.0f, 51.0f, 0.0f, 1.0f); // in front
    world.addBird(55.0f, 48.0f, 0.0f, 1.0f); // in front
    world.addBird(45.0f, 50.0f, 0.0f, 1.0f); // behind
    // The getter's pick among several, then the noise.
    Draws draws({0.1f, 0.5f});
    world.run(flock, one);
    EXPECT_NEAR(one->getPosition().x, 51.3f, 1e-4);
    EXPECT_NEAR(headingOf(one), 0.0f, 1e-6);
}

TEST(QiXFlock, ANeighbourOnTheSameSpotIsLeftOutAndHeadingsStayInRange)
{
    World world;
    // Flexibility 100 takes the full wanted turn, so any heading derived from the neighbour at
    // distance 0 would show in the result.
    ZylModel::BehaviorRule *flock = world.load(qix("100", "0", param("Repel Range", "1")));
    ZylModel::IndividualImp *one = world.addBird(50.0f, 50.0f, 0.5f, 1.0f);
    world.addBird(50.0f, 50.0f, 2.0f, 1.0f);
    {
        Draws draws({0.5f});
        world.run(flock, one);
    }
    EXPECT_FLOAT_EQ(headingOf(one), 0.5f);

    // Large noise in either direction keeps the heading in [0, full turn].
    World noisy;
    ZylModel::BehaviorRule *wild = noisy.load(qix("100", "40"));
    ZylModel::IndividualImp *two = noisy.addBird(50.0f, 50.0f, 0.5f, 1.0f);
    // Each pass starts from the heading the last one left. A draw of 0.99 adds 0.49 x 40 = 19.6,
    // more than three full turns, so adding or subtracting a single turn would not bring the
    // heading back into range. Four steps of length 1 from the middle stay far from the edges, so
    // no bounce affects the heading.
    for (float r : {0.99f, 0.01f, 0.9f, 0.2f}) {
        Draws draws({r});
        noisy.run(wild, two);
        const float h = headingOf(two);
        EXPECT_TRUE(h >= 0.0f && h <= float(2 * kPi)) << h;
    }
}

} // namespace flocking_rules_test
