// The darting forager's chase and rest counter and its home area, moving by
// a velocity at the site's edges, and elastic collisions of discs.

#include "BehaviorWorld.h"

#include "model/behavior/HomeAndVelocityRules.h"
#include "model/rule/InfoGetter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace home_and_velocity_rules_test {

using namespace behtest;

namespace {

// A position getter that finds nothing.
class HomeTestNowhere : public ZylModel::PositionGetter
{
public:
    using PositionGetter::PositionGetter;
    // Adds nothing to the vector, so a rule that asks this getter for a home position gets none
    // and has only its home environment state to go by.
    void getAllPositions(ZylModel::SimulationSiteImp *, std::vector<jovPosition> &, jovPosition *) override {}
};

// Puts the getter in the factory under the name that dartRule() writes into its element. It has to
// run before such a rule is loaded, because the loader finds getters by that name.
void registerHomeTestNowhere()
{
    ZylModel::InfoGetter::factory().add("Home Test Nowhere", [](const jovString &name, const jovString &nickname,
                                                               ZylModel::VisibleModel *model) {
        return new HomeTestNowhere(name, nickname, model);
    });
}

// Gives a species what the velocity and collision rules read. With a radius of 1 each, two discs
// touch when their centres are 2 apart, and the equal masses make a head-on hit a plain swap of
// velocities. Individuals start at rest until a test sets "Velocity".
void addMotionTraits(ZylModel::SpeciesImp &species)
{
    ZylModel::TraitCreationInfo info;
    info.name = "Velocity";
    info.traitType = ZylModel::PositionTraitType;
    info.initType = ZylModel::DefaultValueInit;
    info.defaultPosition = jovPosition(0.0f, 0.0f);
    species.addTrait(&info, -1);
    World::addQuantTrait(species, "Radius", 1.0f);
    World::addQuantTrait(species, "Mass", 1.0f);
}

jovPosition velocityOf(ZylModel::IndividualImp *individual)
{
    return individual->getPositionTraitValue(jovString("Velocity"));
}

void expectNear(const jovPosition &actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
}

// Builds a rule whose food is the closest mouse within 200 and whose home is any Land, since the
// home getter finds no position. The extra text comes after the common parameters, so a second
// "Speed" in it takes the place of the 1 given here.
std::string dartRule(const std::string &extra)
{
    return rule("Dart From Home Environment",
                getter("Closest Individual Search (Single Species)", "food",
                       param("Species to search for", "Mouse") + param("Maximum search distance", "200")) +
                    getter("Home Test Nowhere", "home") + param("Speed", "1") +
                    traitParam("Heading trait", "Vole", "Heading") + param("Environment", "Terrain") +
                    "<Parameter><ParameterName>Home environment state</ParameterName>"
                    "<ParameterValue>Land</ParameterValue></Parameter>" +
                    extra + use("Food getter", "food") + use("Home environment getter", "home"));
}

TEST(HomeAndVelocityRules, ForagerChasesForItsLimitThenRestsAsLong)
{
    World world;
    registerHomeTestNowhere();
    // No water cells, so the whole site is Land and the forager is at home wherever it stands.
    world.addTerrain({});
    World::addQuantTrait(world.vole, "Chase", 0.0f);
    World::addQuantTrait(world.vole, "Hunger", 0.0f);
    ZylModel::BehaviorRule *dart = world.load(dartRule(
        traitParam("Chase time trait", "Vole", "Chase") + traitParam("Hunger trait", "Vole", "Hunger") +
        param("Hunger threshold", "1")));
    ASSERT_TRUE(dart);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(world.errors.empty()) << world.errors.front().toCString();
    ZylModel::IndividualImp *jay = world.add(world.vole, 10, 25);
    world.add(world.mouse, 90, 25);
    // The counter climbs by one for each chasing step. After 5 it jumps to -5 and climbs back
    // through the rest to 0, and the next step starts a new chase at 1. Hunger 0 against the
    // threshold of 1 counts as hungry throughout.
    const float counts[] = {1, 2, 3, 4, 5, -5, -4, -3, -2, -1, 0, 1};
    for (float expected : counts) {
        EXPECT_TRUE(world.run(dart, jay));
        EXPECT_FLOAT_EQ(jay->getQuantTraitValue(world.vole.getTrait("Chase")), expected);
    }
    // It flew straight at the mouse while chasing and on along its heading
    // while resting at home.
    EXPECT_NEAR(jay->getPosition().x, 22.0f, 1e-4f);
    // Twelve steps at speed 1 lead from x = 10 to 22. The mouse stands at the same y, so the
    // heading is 0 and y does not change.
    EXPECT_NEAR(jay->getPosition().y, 25.0f, 1e-4f);

    // Without a chase trait a hungry forager chases every step.
    World::addQuantTrait(world.vole, "Full", 5.0f);
    ZylModel::BehaviorRule *tireless =
        world.load(dartRule(traitParam("Hunger trait", "Vole", "Hunger") + param("Hunger threshold", "1")));
    // Seven steps are more than the five of a chase with a counter, and they add 7 to the 22
    // reached before.
    for (int step = 0; step < 7; ++step)
        EXPECT_TRUE(world.run(tireless, jay));
    EXPECT_NEAR(jay->getPosition().x, 29.0f, 1e-4f);
}

TEST(HomeAndVelocityRules, ForagerAtHomeTurnsInsteadOfLeaving)
{
    World world;
    registerHomeTestNowhere();
    // The water fills the cell from x = 40 to 50. A step of 5 from 38 would end at 43, inside it,
    // while the common speed of 1 would stop at 39, still on land.
    world.addTerrain({jovPosition(45, 25)});
    ZylModel::BehaviorRule *dart = world.load(dartRule(param("Speed", "5")));
    ASSERT_TRUE(dart);
    // Not hungry (no hunger trait): no chase, at home, the step would end
    // in water.
    ZylModel::IndividualImp *jay = world.add(world.vole, 38, 25);
    // The one draw sets the new heading: 0.25 of a full turn is pi / 2. The forager spends the
    // step on turning, so its position stays as it was.
    Draws draws({0.25f});
    EXPECT_TRUE(world.run(dart, jay));
    expectNear(jay->getPosition(), 38, 25);
    EXPECT_NEAR(jay->getQuantTraitValue(world.vole.getTrait("Heading")), 3.1415926538 / 2, 1e-5);
    // Cleared so that the check below sees only errors from the next load, whose element refers to
    // a getter "x" that it does not define.
    world.errors.clear();
    world.load(rule("Dart From Home Environment", use("Home", "x")));
    ASSERT_FALSE(world.errors.empty());
}

TEST(HomeAndVelocityRules, VelocityReversesTheComponentThatCrossesAnEdgeUnlessSticky)
{
    for (const ZylModel::EdgeType edge : {ZylModel::ReflectingEdge, ZylModel::StickyEdge}) {
        World world(100.0f, 50.0f, edge);
        addMotionTraits(world.vole);
        ZylModel::BehaviorRule *move = world.load(rule("Velocity Movement"));
        ASSERT_TRUE(move);
        ZylModel::IndividualImp *vole = world.add(world.vole, 97, 20);
        vole->setPositionTraitValue(jovString("Velocity"), jovPosition(2.0f, 1.0f));
        EXPECT_TRUE(world.run(move, vole));
        expectNear(vole->getPosition(), 99, 21);
        // The first step ended at x = 99, inside the width of 100. This one would reach 101, so a
        // reflecting edge turns the x component from 2 to -2. The y component stays 1 because 22
        // is well below the height of 50.
        EXPECT_TRUE(world.run(move, vole));
        if (edge == ZylModel::ReflectingEdge)
            expectNear(velocityOf(vole), -2, 1);
        else
            expectNear(velocityOf(vole), 2, 1);
    }
}

TEST(HomeAndVelocityRules, EqualDiscsExchangeTheirVelocitiesOnContact)
{
    World world;
    addMotionTraits(world.vole);
    // Shared by both collision rules of this test, which differ only in the randomising parameter.
    const std::string neighbors =
        getter("Closest Individual Search (Single Species)", "near",
               param("Species to search for", "Vole") + param("Maximum search distance", "10")) +
        use("Neighbor getter", "near");
    ZylModel::BehaviorRule *collide = world.load(rule("Collision Movement", neighbors));
    ASSERT_TRUE(collide);
    EXPECT_TRUE(world.errors.empty()) << world.errors.front().toCString();
    ZylModel::IndividualImp *mover = world.add(world.vole, 10, 10);
    ZylModel::IndividualImp *other = world.add(world.vole, 13, 10);
    mover->setPositionTraitValue(jovString("Velocity"), jovPosition(1.0f, 0.0f));
    EXPECT_TRUE(world.run(collide, mover));
    // The discs start 3 apart and touch at 2, so the mover has 1 unit to go and stops a hair
    // before x = 11. The other disc takes over the velocity but keeps its place, since only the
    // mover's step was run.
    expectNear(mover->getPosition(), 10.9999f, 10);
    expectNear(velocityOf(mover), 0, 0);
    expectNear(velocityOf(other), 1, 0);
    expectNear(other->getPosition(), 13, 10);

    // With nobody near, a full step by the velocity.
    ZylModel::IndividualImp *free = world.add(world.vole, 50, 40);
    free->setPositionTraitValue(jovString("Velocity"), jovPosition(1.5f, -2.0f));
    EXPECT_TRUE(world.run(collide, free));
    expectNear(free->getPosition(), 51.5f, 38);
    expectNear(velocityOf(free), 1.5f, -2.0f);

    // Randomising keeps the speed and draws a direction.
    ZylModel::BehaviorRule *wander =
        world.load(rule("Collision Movement", neighbors + param("Randomize direction probability", "1")));
    // The first draw is held against the probability of 1, and the second gives the direction, a
    // quarter turn. The speed is sqrt(1.5 * 1.5 + 2 * 2) = 2.5, so the velocity becomes (0, 2.5).
    Draws draws({0.5f, 0.25f});
    EXPECT_TRUE(world.run(wander, free));
    expectNear(velocityOf(free), 0.0f, 2.5f);
}

// A world that also knows an object environment of walls.
class WallWorld : public World
{
public:
    WallWorld() : walls("Walls", ZylModel::ObjectLayer, 1.0f)
    {
        walls.addState("Wall");
        site->createObjectEnvironmentLayer(&walls);
    }
    // Lets a rule parameter name "Walls" while loading; other names, such as the terrain, still go
    // to the base world.
    ZylModel::Environment *getEnvironment(const jovString &name) override
    {
        return name == walls.getName() ? &walls : World::getEnvironment(name);
    }
    ZylModel::DiscreteEnvironmentImp walls;
};

TEST(HomeAndVelocityRules, DiscsBounceOffWallsAndOverlappingDiscsCollideAtOnce)
{
    WallWorld world;
    addMotionTraits(world.vole);
    // An upright wall at x = 20 over the full height of the site. The layer and its "Wall" state
    // come from the constructor of WallWorld.
    world.site->addEnvWall(&world.walls, "1", "Wall", jovPosition(20, 0), jovPosition(20, 50), 1, false, false,
                           jovTools::jovRect(0, 100, 0, 50));
    ZylModel::BehaviorRule *collide = world.load(rule(
        "Collision Movement",
        getter("Closest Individual Search (Single Species)", "near",
               param("Species to search for", "Vole") + param("Maximum search distance", "10")) +
            param("Environment containing collision objects", "Walls") + use("Neighbor getter", "near")));
    ASSERT_TRUE(collide);
    EXPECT_TRUE(world.errors.empty()) << world.errors.front().toCString();
    ZylModel::IndividualImp *ball = world.add(world.vole, 15, 25);
    ball->setPositionTraitValue(jovString("Velocity"), jovPosition(10.0f, 0.0f));
    EXPECT_TRUE(world.run(collide, ball));
    expectNear(velocityOf(ball), -10, 0);
    // With radius 1 the ball meets the wall just before x = 19, at 18.999, after 3.999 of its 10
    // units. The remaining 6.001 are travelled backwards, which ends at 12.998.
    EXPECT_NEAR(ball->getPosition().x, 18.999f - 6.001f, 1e-3f);

    // Overlapping discs collide at once; the one hit is then ignored.
    ZylModel::IndividualImp *mover = world.add(world.vole, 60, 10);
    // The centres are 1 apart, less than the 2 of both radii. The velocities are swapped before
    // any movement, which leaves the mover with velocity 0 and therefore at 60.
    ZylModel::IndividualImp *other = world.add(world.vole, 61, 10);
    mover->setPositionTraitValue(jovString("Velocity"), jovPosition(1.0f, 0.0f));
    EXPECT_TRUE(world.run(collide, mover));
    expectNear(mover->getPosition(), 60, 10);
    expectNear(velocityOf(mover), 0, 0);
    expectNear(velocityOf(other), 1, 0);
}

} // namespace

} // namespace home_and_velocity_rules_test
