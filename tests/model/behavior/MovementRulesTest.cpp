// Movement rules loaded from their elements: random steps by speed or speed
// trait, the allowed environment states, moves before the origin, steps
// refused for overlap or tether, and the biased walk's headings.

#include "BehaviorWorld.h"

#include "model/behavior/MovementRules.h"
#include "model/param/ScalarParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace movement_rules_test {

using namespace behtest;

namespace {

// A draw that points a random step along +x (angle 0), +y and -x.
constexpr float kEast = 0.0f;
// A draw is a fraction of a full turn: 0.25 gives 90 degrees and 0.5 gives 180.
constexpr float kNorth = 0.25f;
constexpr float kWest = 0.5f;

void expectAt(ZylModel::Individual *individual, float x, float y)
{
    const jovPosition p = individual->getPosition();
    EXPECT_NEAR(p.x, x, 1e-4) << "x";
    EXPECT_NEAR(p.y, y, 1e-4) << "y";
}

TEST(MovementRules, RandomStepsUseTheSpeedTraitOverTheSpeed)
{
    World world;
    ZylModel::BehaviorRule *bySpeed = world.load(rule("Random Movement", param("Speed", "3")));
    // Both speeds are given on purpose: a step of 5 instead of 3 shows that the trait wins.
    ZylModel::BehaviorRule *byTrait =
        world.load(rule("Random Movement", param("Speed", "3") + traitParam("Speed trait", "Vole", "Energy")));
    ASSERT_TRUE(bySpeed);
    ASSERT_TRUE(byTrait);
    EXPECT_TRUE(world.errors.empty());
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    // Each random step takes one draw for its direction, so the first belongs to bySpeed and the
    // second to byTrait.
    Draws draws({kEast, kNorth});
    EXPECT_TRUE(world.run(bySpeed, vole));
    expectAt(vole, 23, 20);
    // Energy 5 is the speed now.
    EXPECT_TRUE(world.run(byTrait, vole));
    expectAt(vole, 23, 25);
}

TEST(MovementRules, AnAllowedStateIsNotLeftButMayBeEntered)
{
    World world;
    // Water covers the cell from (20, 20) to (30, 30).
    world.addTerrain({jovPosition(25, 25)});
    ZylModel::BehaviorRule *walk = world.load(rule(
        "Random Movement", param("Speed", "6") + param("Environment", "Terrain") +
                               "<Parameter><ParameterName>Allowed environment states</ParameterName>"
                               "<ParameterValue>Land</ParameterValue></Parameter>"));
    ASSERT_TRUE(walk);
    EXPECT_TRUE(world.errors.empty()) << (world.errors.empty() ? "" : world.errors.front().toCString());
    // checkPos() belongs to the movement base, so the loaded rule is cast to ask it directly,
    // without taking a step.
    auto *move = dynamic_cast<ZylModel::MoveBehRule *>(walk);
    ASSERT_TRUE(move);
    // Confirms the terrain first, so that a failure of the checks below points to the rule and not
    // to the setup.
    EXPECT_EQ(world.site->getDiscreteEnvironmentValueAtPoint(&world.terrain, 15, 25), jovString("Land"));
    EXPECT_EQ(world.site->getDiscreteEnvironmentValueAtPoint(&world.terrain, 25, 25), jovString("Water"));
    // Arguments are the old and the new position. Only the way from an allowed state to another
    // one is refused: Land to Water fails, while Water to Land and Water to Water pass.
    EXPECT_FALSE(move->checkPos(jovPosition(15, 25), jovPosition(25, 25), world.site.get()));
    EXPECT_TRUE(move->checkPos(jovPosition(25, 25), jovPosition(15, 25), world.site.get()));
    EXPECT_TRUE(move->checkPos(jovPosition(25, 25), jovPosition(26, 25), world.site.get()));

    ZylModel::IndividualImp *onLand = world.add(world.vole, 16, 25);
    ZylModel::IndividualImp *inWater = world.add(world.vole, 24, 25);
    // One draw for each vole. The step from 16 to 22 would enter the water and is dropped without
    // a second try, so the west draw is left for the vole that goes from 24 to 18.
    Draws draws({kEast, kWest});
    EXPECT_TRUE(world.run(walk, onLand));
    expectAt(onLand, 16, 25);
    EXPECT_TRUE(world.run(walk, inWater));
    expectAt(inWater, 18, 25);
}

// Exposes the move of the movement base.
struct OpenMove : ZylModel::MoveBehRule
{
    // The using-declaration makes moveTo() public here. It is called without an object, and an
    // instance is needed only for doRule() at the end of the test.
    OpenMove() : MoveBehRule("Open", "Open", nullptr, nullptr) {}
    using MoveBehRule::moveTo;
};

TEST(MovementRules, AMoveBeforeTheOriginLandsOnTheLowEdge)
{
    World world;
    ZylModel::IndividualImp *vole = world.add(world.vole, 5, 5);
    // Each coordinate is limited on its own: both are negative here and become 0, while the next
    // move changes only x and keeps y = 40.
    EXPECT_NO_THROW(OpenMove::moveTo(vole, world.site.get(), jovPosition(-12, -3)));
    expectAt(vole, 0, 0);
    EXPECT_NO_THROW(OpenMove::moveTo(vole, world.site.get(), jovPosition(-0.5f, 40)));
    expectAt(vole, 0, 40);
    std::vector<ZylModel::Individual *> found;
    // The grid has to agree with the limited position, not with the requested x of -0.5, or
    // searches would miss the vole.
    world.site->getIndividualsOnGridSquare(jovPosition(0, 40), found, {&world.vole});
    EXPECT_EQ(found, std::vector<ZylModel::Individual *>{vole});
    // The base rule itself stays put.
    OpenMove still;
    // Returning true does not mean that the individual moved.
    EXPECT_TRUE(still.doRule(vole, world.site.get()));
    expectAt(vole, 0, 40);
}

TEST(MovementRules, StepsNearOthersOrBeyondTheTetherAreRefused)
{
    World world;
    // A step of 5 to the east or west ends exactly on a neighbour, well within the radius of 2.
    ZylModel::BehaviorRule *apart = world.load(rule("Random Movement No Overlap",
                                                    param("Speed", "5") + param("No Overlap Radius", "2")));
    // "Age" is a quantitative trait and holds no position, so this rule finds no home base, and
    // the last parameter decides what happens then.
    ZylModel::BehaviorRule *tethered = world.load(rule(
        "Random Movement with Tether", param("Speed", "5") + param("Tether length", "4") +
                                           traitParam("Home base trait", "Vole", "Age") +
                                           param("Move if null home base", "false")));
    ASSERT_TRUE(apart);
    ASSERT_TRUE(tethered);
    ZylModel::IndividualImp *walker = world.add(world.vole, 50, 25);
    // Neighbours 5 to the east and west; a mouse 5 to the north does not block.
    world.add(world.vole, 55, 25);
    world.add(world.vole, 45, 25);
    world.add(world.mouse, 50, 30);
    {
        // A refused direction is drawn again, unlike a step refused for its environment state. All
        // five draws are used up and all five are blocked, after which the walker stays where it
        // is and the rule still returns true.
        Draws draws({kEast, kWest, kEast, kWest, kEast});
        EXPECT_TRUE(world.run(apart, walker));
        EXPECT_EQ(Draws::left(), 0u);
        expectAt(walker, 50, 25);
    }
    {
        // The second try succeeds although it lands on the mouse, because only the walker's own
        // species counts for the overlap.
        Draws draws({kEast, kNorth});
        EXPECT_TRUE(world.run(apart, walker));
        expectAt(walker, 50, 30);
    }
    {
        // A quantitative home base trait and no moving without a home: no draw.
        Draws draws({});
        EXPECT_TRUE(world.run(tethered, walker));
        expectAt(walker, 50, 30);
    }
}

TEST(MovementRules, TheBiasedWalkKeepsItsHeadingUntilItTurns)
{
    World world;
    // Every step first takes a draw against the chance to turn. Below 0.5 the walk turns and takes
    // a second draw for the new heading; otherwise the heading in the trait stands.
    ZylModel::BehaviorRule *walk = world.load(rule(
        "Biased Random Walk", param("Speed", "2") + param("Chance to turn", "0.5") +
                                  traitParam("Heading trait", "Vole", "Heading")));
    ASSERT_TRUE(walk);
    ZylModel::Trait *heading = world.vole.getTrait("Heading");
    ZylModel::IndividualImp *vole = world.add(world.vole, 50, 25);
    {
        // No turn: along heading 0.
        Draws draws({0.9f});
        world.run(walk, vole);
        expectAt(vole, 52, 25);
    }
    {
        // Turn to a quarter turn, then step north.
        Draws draws({0.1f, 0.25f});
        // 0.1 is below 0.5, so the walk turns; 0.25 of a full turn is pi / 2, and the step of 2
        // goes from y = 25 to 27.
        world.run(walk, vole);
        EXPECT_NEAR(vole->getQuantTraitValue(heading), 1.5707963f, 1e-5);
        expectAt(vole, 52, 27);
    }
    {
        // Across the top edge: reflected back inside and a fresh heading.
        vole->setQuantTraitValue(heading, 1.5707963f);
        // Placed by the site and not by the rule, so the heading set just before is still there
        // when the walk starts.
        world.site->moveIndividual(vole, jovPosition(52, 49));
        Draws draws({0.9f, 0.5f});
        // 0.9 means no turn, so the step aims at y = 51, one past the edge at 50, and is folded
        // back to 49. That the vole ends where it began is the reflection, not a refused step. The
        // edge then costs one more draw, and 0.5 gives the heading pi.
        world.run(walk, vole);
        EXPECT_NEAR(vole->getQuantTraitValue(heading), 3.1415927f, 1e-5);
        expectAt(vole, 52, 49);
    }
}

TEST(MovementRules, ARandomStepOffAnAbsorbingEdgeLeavesNoPosition)
{
    World world(100.0f, 50.0f, ZylModel::AbsorbingEdge);
    ZylModel::BehaviorRule *walk = world.load(rule("Random Movement", param("Speed", "5")));
    ASSERT_TRUE(walk);
    ZylModel::IndividualImp *vole = world.add(world.vole, 97, 25);
    Draws draws({kEast, kWest});
    EXPECT_TRUE(world.run(walk, vole));
    // 97 + 5 is beyond the width of 100. The edge leaves the value 1e37 in both coordinates as the
    // mark of no position, and the comparison holds because the floats are identical.
    expectAt(vole, 1e37f, 1e37f);
    // From there every step is refused the same way.
    EXPECT_TRUE(world.run(walk, vole));
    // A step of 5 is lost in the rounding of a float as large as 1e37, so the west draw cannot
    // lead back into the site.
    expectAt(vole, 1e37f, 1e37f);
}


// Runs each case twice from the same start and with the same draws, once with individuals of the
// engine's class and once with a derived class, and demands the same landing points. A change to
// how one of the two is moved has to keep them equal to the last bit.
TEST(MovementRules, ARandomStepOfTheEngineIndividualLandsWhereTheGeneralStepDoes)
{
    struct Case
    {
        const char *label;
        ZylModel::EdgeType edge;
        std::string rule;
        std::vector<jovPosition> starts; // voles, each stepping in turn, for two rounds
        std::vector<float> draws;        // two per vole and round
        // A negative value serves as the mark for no change, so a speed of 0 could still be set.
        float speedAfterFirstRound;      // < 0: unchanged
    };
    const std::string speed5 = rule("Random Movement", param("Speed", "5"));
    const std::string speed3 = rule("Random Movement", param("Speed", "3"));
    const std::string byTrait =
        rule("Random Movement", param("Speed", "3") + traitParam("Speed trait", "Vole", "Energy"));
    // Most cases aim at an edge or at a shared cell. With speed 5, a vole at x = 98 going east
    // aims at 103 and is folded back to 97, and the second round takes it over 102 to 98. From x =
    // 97 with speed 3 it lands on 100 itself, the boundary between inside and outside.
    const std::vector<Case> cases = {
        {"inside", ZylModel::ReflectingEdge, speed3, {{20, 20}}, {kEast, 0.3f}, -1},
        {"off the high x edge", ZylModel::ReflectingEdge, speed5, {{98, 25}}, {kEast, kEast}, -1},
        {"off the low x edge", ZylModel::ReflectingEdge, speed5, {{1, 25}}, {kWest, kWest}, -1},
        {"onto the high edge exactly", ZylModel::ReflectingEdge, speed3, {{97, 25}}, {kEast, kNorth}, -1},
        {"off a high corner", ZylModel::ReflectingEdge, speed5, {{99, 49}}, {0.125f, 0.125f}, -1},
        {"off the low corner", ZylModel::ReflectingEdge, speed5, {{0.5f, 0.5f}}, {0.625f, 0.625f}, -1},
        {"staying in its cell", ZylModel::ReflectingEdge, rule("Random Movement", param("Speed", "0.5")),
         {{15, 15}}, {kEast, kNorth}, -1},
        {"three in one cell", ZylModel::ReflectingEdge, speed5, {{11, 11}, {12, 12}, {13, 13}},
         {kEast, kNorth, kWest, 0.75f, 0.9f, 0.1f}, -1},
        {"four in one cell, one stays", ZylModel::ReflectingEdge, rule("Random Movement", param("Speed", "1")),
         {{14, 14}, {15, 15}, {16, 16}, {17, 17}}, {kEast, kNorth, kWest, 0.75f, 0.9f, 0.1f, 0.4f, 0.6f}, -1},
        {"speed trait", ZylModel::ReflectingEdge, byTrait, {{20, 20}, {98, 48}}, {kEast, 0.1f, 0.2f, 0.3f}, -1},
        {"speed changed between rounds", ZylModel::ReflectingEdge, speed3, {{20, 20}, {96, 25}},
         {kEast, kEast, kNorth, kEast}, 7.5f},
        {"wrapping edges", ZylModel::WraparoundEdge, speed5, {{98, 25}, {2, 48}}, {kEast, kNorth, kWest, 0.8f}, -1},
        {"absorbing edges", ZylModel::AbsorbingEdge, speed5, {{50, 25}, {2, 48}}, {kEast, kNorth, kWest, 0.8f}, -1},
    };
    for (const Case &c : cases) {
        // One list for each way, filled in the order of the voles, so that equal indices mean the
        // same vole.
        std::vector<jovPosition> landed[2];
        for (int way = 0; way < 2; ++way) {
            const bool ownClass = way == 1;
            SCOPED_TRACE(std::string(c.label) + (ownClass ? ", derived class" : ", engine class"));
            // A new world for each way, so nothing from the first run, neither positions nor a
            // changed speed, reaches the second.
            World world(100.0f, 50.0f, c.edge);
            ZylModel::BehaviorRule *walk = world.load(c.rule);
            ASSERT_TRUE(walk);
            std::vector<ZylModel::IndividualImp *> voles;
            for (const jovPosition &p : c.starts)
                voles.push_back(world.add(world.vole, p.x, p.y, ownClass));
            // A mouse shares the first vole's cell: another species among the entries.
            world.add(world.mouse, c.starts.front().x, c.starts.front().y);
            // The script is laid out round by round, one draw for each vole's step. With two
            // voles, the second round takes entries 2 and 3. The modulo repeats the list when a
            // case gives fewer draws than steps.
            std::vector<float> draws;
            for (int round = 0; round < 2; ++round)
                for (size_t i = 0; i < voles.size(); ++i)
                    draws.push_back(c.draws[(round * voles.size() + i) % c.draws.size()]);
            Draws scripted(draws);
            for (int round = 0; round < 2; ++round) {
                // The speed is changed on the rule that has already run, so the second round fails
                // to match if one way goes on using a value kept from the first.
                if (round == 1 && c.speedAfterFirstRound >= 0) {
                    auto *speed = dynamic_cast<ZylModel::FloatParameter *>(walk->getParameter("Speed"));
                    ASSERT_TRUE(speed);
                    float value = c.speedAfterFirstRound;
                    // The value is passed by address together with the name of its type, so the
                    // two must agree.
                    speed->setValue(&value, "float");
                }
                for (ZylModel::IndividualImp *vole : voles)
                    EXPECT_TRUE(world.run(walk, vole));
            }
            // Each step must have taken exactly one draw; otherwise the later voles would have
            // been given directions meant for others.
            EXPECT_EQ(Draws::left(), 0u);
            for (ZylModel::IndividualImp *vole : voles) {
                const jovPosition p = vole->getPosition();
                landed[way].push_back(p);
                // An absorbed vole stands at 1e37 and cannot be looked up in the grid. Its
                // position was stored before this, so it is still compared between the two ways.
                if (p.x > 1e30f)
                    continue;
                // Filed in the grid once, where it stands.
                std::vector<ZylModel::Individual *> near;
                // The tiny circle takes in the vole's own position. Counting its pointer finds
                // both a vole missing from the grid and one entered twice, whatever other voles
                // are near.
                world.site->getIndividualsInCircle(p, 0.001f, near, {&world.vole});
                EXPECT_EQ(std::count(near.begin(), near.end(), vole), 1) << p.x << ", " << p.y;
            }
        }
        // Checked before the loop, which uses the size of the first list to index both.
        ASSERT_EQ(landed[0].size(), landed[1].size()) << c.label;
        for (size_t i = 0; i < landed[0].size(); ++i) {
            // Exact equality instead of a tolerance: both ways must do the same float arithmetic,
            // since a small difference would grow over a long run.
            EXPECT_EQ(landed[0][i].x, landed[1][i].x) << c.label << ", vole " << i;
            EXPECT_EQ(landed[0][i].y, landed[1][i].y) << c.label << ", vole " << i;
        }
    }
}

} // namespace

} // namespace movement_rules_test
