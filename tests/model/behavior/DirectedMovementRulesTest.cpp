// Movement rules with a direction, loaded from their elements: toward or
// away from targets, to a found position, along headings, sinking, jumping
// and circulating; their load messages and the rules that must never put an
// individual before the site's origin.

#include "BehaviorWorld.h"

#include "model/behavior/DirectedMovementRules.h"
#include "model/rule/InfoGetter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace directed_movement_rules_test {

using namespace behtest;

namespace {

// Headings are in radians. A half turn may come out as plus or minus this value, so checks for it
// take the absolute value first.
constexpr float kPi = 3.1415926538f;

// A position getter that finds one fixed place, set by the test.
class DirectedTestPlace : public ZylModel::PositionGetter
{
public:
    using PositionGetter::PositionGetter;
    // Static, because the factory creates the getter while a rule is being loaded and the test
    // never holds the object. Setting the place here reaches every instance, also after loading.
    static jovPosition &place()
    {
        static jovPosition p(-1.0f, -1.0f);
        return p;
    }
    // While this is true the getter adds nothing, which stands for a search without a result. The
    // value outlives a test, so whoever sets it has to put it back.
    static bool &none()
    {
        static bool n = false;
        return n;
    }
    void getAllPositions(ZylModel::SimulationSiteImp *, std::vector<jovPosition> &found, jovPosition *) override
    {
        if (!none())
            found.push_back(place());
    }
};

// Has to run before loading an element that names "Test Fixed Place", since the loader finds
// getters by their registered name.
void registerDirectedTestPlace()
{
    ZylModel::InfoGetter::factory().add("Test Fixed Place", [](const jovString &name, const jovString &nickname,
                                                              ZylModel::VisibleModel *model) {
        return new DirectedTestPlace(name, nickname, model);
    });
}

// Builds only the getter element. A rule uses it through a use() binding that repeats the same id,
// so the two strings must match.
std::string nearestMouse(const std::string &id, const std::string &distance = "100")
{
    return getter("Closest Individual Search (Single Species)", id,
                  param("Species to search for", "Mouse") + param("Maximum search distance", distance));
}

// Limits a rule to Land. It matters only in a world given a water cell through addTerrain(), where
// steps into that cell are then refused.
std::string landOnly()
{
    return param("Environment", "Terrain") +
           "<Parameter><ParameterName>Allowed environment states</ParameterName>"
           "<ParameterValue>Land</ParameterValue></Parameter>";
}

// Looks the trait up on the vole species, so it serves voles only.
float headingOf(World &world, ZylModel::IndividualImp *vole)
{
    return vole->getQuantTraitValue(world.vole.getTrait("Heading"));
}

// The small tolerance absorbs the rounding of steps computed from a heading, where the sine of a
// half turn is not exactly 0.
void expectAt(ZylModel::IndividualImp *individual, float x, float y)
{
    EXPECT_NEAR(individual->getPosition().x, x, 1e-4f);
    EXPECT_NEAR(individual->getPosition().y, y, 1e-4f);
}

TEST(DirectedMovementRules, DirectionalMovementStepsTowardItsTargetAndRecordsTheHeading)
{
    World world;
    world.addTerrain({jovPosition(45, 25)});
    // Shared by the rules below, so they differ only in speed, terrain limit and random stepping.
    // A rule without a "Speed" parameter has speed 0.
    const std::string base = nearestMouse("food") + traitParam("Heading trait", "Vole", "Heading") +
                             use("Location getter", "food");
    ZylModel::BehaviorRule *toward = world.load(rule("Directional Movement", base + param("Speed", "5")));
    ZylModel::BehaviorRule *still = world.load(rule("Directional Movement", base));
    ZylModel::BehaviorRule *fenced = world.load(rule("Directional Movement", base + param("Speed", "5") + landOnly()));
    ZylModel::BehaviorRule *stay = world.load(rule(
        "Directional Movement", base + param("Speed", "5") + param("Move random if no target?", "false")));
    ASSERT_TRUE(toward && still && fenced && stay);
    // The message is built only when the check fails, and then the list is not empty, so front()
    // is valid.
    EXPECT_TRUE(world.errors.empty()) << world.errors.front().toCString();

    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    // A heading of 1 differs from the start value of 0, so a heading that was reset could not pass
    // for one left alone.
    vole->setQuantTraitValue(world.vole.getTrait("Heading"), 1.0f);
    world.add(world.mouse, 20, 23);
    // Speed 0: no move and the heading stays, though a target is found.
    EXPECT_TRUE(world.run(still, vole));
    expectAt(vole, 20, 20);
    EXPECT_FLOAT_EQ(headingOf(world, vole), 1.0f);
    // A target closer than the speed is reached.
    EXPECT_TRUE(world.run(toward, vole));
    expectAt(vole, 20, 23);
    // The mouse lies straight along y, 3 units away: the step of 5 is cut to 3 and the heading
    // becomes a quarter turn.
    EXPECT_NEAR(headingOf(world, vole), kPi / 2, 1e-5);

    // The step into water is refused; a random step is tried instead.
    ZylModel::IndividualImp *walker = world.add(world.vole, 38, 25);
    // Only 6 units from the walker, so it is nearer than the first mouse and becomes the target.
    // The step of 5 would end at x = 43, inside the water cell set at (45, 25).
    ZylModel::IndividualImp *wetMouse = world.add(world.mouse, 44, 25);
    (void)wetMouse;
    {
        // The draw picks the direction of the random step as a share of a full turn: 0.5 is a half
        // turn, so the walker goes from x = 38 back to 33.
        Draws draws({0.5f});
        EXPECT_TRUE(world.run(fenced, walker));
    }
    expectAt(walker, 33, 25);
    EXPECT_NEAR(std::fabs(headingOf(world, walker)), kPi, 1e-5);

    // No target and no random step: stays, heading toward (-1, -1).
    World empty;
    // This world has no mouse, so the search finds no target at all, unlike the refused step
    // above.
    ZylModel::BehaviorRule *lonely = empty.load(rule(
        "Directional Movement", base + param("Speed", "5") + param("Move random if no target?", "false")));
    ZylModel::IndividualImp *alone = empty.add(empty.vole, 20, 20);
    EXPECT_TRUE(empty.run(lonely, alone));
    expectAt(alone, 20, 20);
    // Both differences are -1 - 20 = -21, which gives -3/4 of pi, about -2.356. The heading is
    // written even though the vole does not move.
    EXPECT_NEAR(headingOf(empty, alone), std::atan2(-21.0, -21.0), 1e-5);
    (void)stay;
}

TEST(DirectedMovementRules, GetterBindingsAreCheckedWhenLoading)
{
    World world;
    registerDirectedTestPlace();
    struct Case
    {
        std::string rule;
        std::string bindings;
        jovString error;
    };
    // Each case loads both getters and varies only the bindings: a name the rule doesn't have, a
    // search for individuals where a position is needed, a position getter under the neighbor
    // name, and finally both bound correctly, which must give no message.
    const std::vector<Case> cases = {
        {"Directional Movement", use("Where", "food"),
         "There is no info getter with a Use Name of 'Where' for the Directional Movement rule. The getter with ID "
         "'food' was not used."},
        {"Move To Location", use("New location getter", "food"),
         "The info getter with ID 'food' is the wrong type for the change location rule. Must be a Position getter"},
        {"Path Turn Toward", use("Neighbor getter", "place"),
         "The info getter with ID 'place' is the wrong type for the Path Turn Toward rule. Must be either Position "
         "or Individual getter"},
        {"Path Turn Toward", use("Location getter", "place") + use("Neighbor getter", "food"), ""},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so that front() is the message of this load and not one left from
        // the case before.
        world.errors.clear();
        ZylModel::BehaviorRule *loaded =
            world.load(rule(c.rule, nearestMouse("food") + getter("Test Fixed Place", "place") + c.bindings));
        // A wrong binding is reported but does not prevent loading: the rule is still returned.
        ASSERT_TRUE(loaded) << c.rule;
        if (c.error.IsEmpty())
            EXPECT_TRUE(world.errors.empty()) << c.rule;
        else
            EXPECT_EQ(world.errors.front(), c.error) << c.rule;
    }
}

TEST(DirectedMovementRules, TraitTargetsAndFoundPlacesAreReachedButNeverBeforeTheOrigin)
{
    World world;
    registerDirectedTestPlace();
    ZylModel::TraitCreationInfo info;
    info.name = "Buddy";
    info.traitType = ZylModel::IndividualTraitType;
    info.initType = ZylModel::DefaultValueInit;
    // The trait is added before the load, since the rule's parameter refers to it by name.
    ZylModel::Trait *buddy = world.vole.addTrait(&info, -1);
    ZylModel::BehaviorRule *follow = world.load(
        rule("Directional Movement Toward Individual via Trait",
             param("Speed", "2") + param("Move random if no target?", "false") +
                 traitParam("Target individual trait", "Vole", "Buddy")));
    ZylModel::BehaviorRule *place = world.load(
        rule("Move To Location", getter("Test Fixed Place", "place") + use("New location getter", "place")));
    ASSERT_TRUE(follow && place);
    EXPECT_TRUE(world.errors.empty()) << world.errors.front().toCString();
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    // Without a buddy and without random steps it stays.
    EXPECT_TRUE(world.run(follow, vole));
    expectAt(vole, 20, 20);
    // 10 units away along x, so with speed 2 one step ends at x = 22 and y is unchanged.
    ZylModel::IndividualImp *friendMouse = world.add(world.mouse, 30, 20);
    std::list<ZylModel::Individual *> members{friendMouse};
    vole->setIndividualTraitValue(buddy, members);
    EXPECT_TRUE(world.run(follow, vole));
    expectAt(vole, 22, 20);

    // With no place found the rule must leave the vole where the previous run put it.
    DirectedTestPlace::none() = true;
    EXPECT_TRUE(world.run(place, vole));
    expectAt(vole, 22, 20);
    DirectedTestPlace::none() = false;
    // Only the negative coordinate is corrected: x = -5 becomes 0, while y = 12 is kept.
    DirectedTestPlace::place() = jovPosition(-5.0f, 12.0f);
    EXPECT_TRUE(world.run(place, vole));
    expectAt(vole, 0, 12);
}

// What one request to the queue passed on, without the model. The pointers are only compared,
// never owned or freed.
struct DirectedQueuedMove
{
    ZylModel::Individual *individual;
    ZylModel::SimulationSite *from;
    ZylModel::SimulationSite *to;
};

// The queue function set by the test captures nothing, so it reaches the record through this
// function-level static.
std::vector<DirectedQueuedMove> &directedQueuedMoves()
{
    static std::vector<DirectedQueuedMove> moves;
    return moves;
}

TEST(DirectedMovementRules, TransplantAsksTheRunToMoveTheIndividualLater)
{
    World world;
    ZylModel::BehaviorRule *transplant = world.load(rule(
        "Transplant To Site", "<Parameter><ParameterName>Move to</ParameterName><ParameterValue>Meadow"
                              "</ParameterValue></Parameter>"));
    ZylModel::BehaviorRule *nowhere = world.load(rule("Transplant To Site"));
    ASSERT_TRUE(transplant && nowhere);
    EXPECT_TRUE(world.errors.empty()) << world.errors.front().toCString();
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    // Without the run's queue nothing is asked and nothing moves.
    const ZylModel::TransplantToSiteRule::SiteMoveQueue runQueue = ZylModel::TransplantToSiteRule::siteMoveQueue();
    ZylModel::TransplantToSiteRule::setSiteMoveQueue(nullptr);
    EXPECT_TRUE(world.run(transplant, vole));
    ZylModel::TransplantToSiteRule::setSiteMoveQueue(
        [](ZylModel::VisibleModel *, ZylModel::Individual *individual, ZylModel::SimulationSite *from,
           ZylModel::SimulationSite *to) { directedQueuedMoves().push_back({individual, from, to}); });
    // The rule without a target runs while the queue is in place. The single entry expected below
    // must then come from the second rule alone.
    EXPECT_TRUE(world.run(nowhere, vole));
    EXPECT_TRUE(world.run(transplant, vole));
    // Put back before the next assertion, which ends the test on failure and would otherwise leave
    // the test's function installed.
    ZylModel::TransplantToSiteRule::setSiteMoveQueue(runQueue);
    ASSERT_EQ(directedQueuedMoves().size(), 1u);
    EXPECT_EQ(directedQueuedMoves()[0].individual, vole);
    EXPECT_EQ(directedQueuedMoves()[0].from, world.site.get());
    // The site of this world is itself the "Meadow" named as target, so source and target are the
    // same here.
    EXPECT_EQ(directedQueuedMoves()[0].to, world.site.get());
    EXPECT_TRUE(vole->isAlive());
    // The rule only hands over the request: with a queue that merely records, the vole stays alive
    // and in place.
    expectAt(vole, 20, 20);
}

TEST(DirectedMovementRules, PathMovementTurnsByChanceAndBouncesOffEdgesUnlessSticky)
{
    struct Case
    {
        ZylModel::EdgeType edge;
        float heading;
    };
    // The first step goes from 90 to 96 and stays inside. The second would reach 102 on a site 100
    // wide: a reflecting edge turns the heading round, a sticky one leaves it at 0.
    for (const Case &c : {Case{ZylModel::ReflectingEdge, kPi}, Case{ZylModel::StickyEdge, 0.0f}}) {
        World world(100.0f, 50.0f, c.edge);
        ZylModel::BehaviorRule *path = world.load(
            rule("Path Movement", param("Speed", "6") + traitParam("Heading trait", "Vole", "Heading")));
        ASSERT_TRUE(path);
        ZylModel::IndividualImp *vole = world.add(world.vole, 90, 20);
        EXPECT_TRUE(world.run(path, vole));
        expectAt(vole, 96, 20);
        EXPECT_FLOAT_EQ(headingOf(world, vole), 0.0f);
        EXPECT_TRUE(world.run(path, vole));
        EXPECT_NEAR(std::fabs(headingOf(world, vole)), c.heading, 1e-5) << int(c.edge);
    }
    World world;
    ZylModel::BehaviorRule *turning = world.load(
        rule("Path Movement", param("Speed", "1") + traitParam("Heading trait", "Vole", "Heading") +
                                  param("Probability of heading change", "1") + param("Heading change amount", "0.5")));
    ZylModel::IndividualImp *vole = world.add(world.vole, 50, 20);
    // One draw per run picks the side of the turn: 0.3 adds 0.5 and 0.7 takes 0.5 away. The
    // heading goes from 0 to 0.5, back to 0, then to -0.5.
    Draws draws({0.3f, 0.7f, 0.7f});
    EXPECT_TRUE(world.run(turning, vole));
    EXPECT_FLOAT_EQ(headingOf(world, vole), 0.5f);
    EXPECT_TRUE(world.run(turning, vole));
    EXPECT_TRUE(world.run(turning, vole));
    EXPECT_FLOAT_EQ(headingOf(world, vole), -0.5f);
}

TEST(DirectedMovementRules, PathWithHomeEnvironmentLeavesHomeOnlyByChance)
{
    World world;
    world.addTerrain({jovPosition(45, 25)});
    ZylModel::TraitCreationInfo info;
    info.name = "Young";
    info.traitType = ZylModel::IndividualTraitType;
    info.initType = ZylModel::DefaultValueInit;
    ZylModel::Trait *young = world.vole.addTrait(&info, -1);
    // Home is every Land cell. No chance of leaving is given here, so the rule made from this text
    // alone never steps out of it.
    const std::string base = param("Speed", "5") + traitParam("Heading trait", "Vole", "Heading") +
                             param("Home environment", "Terrain") + traitParam("Check individual trait", "Vole", "Young") +
                             "<Parameter><ParameterName>Home environment states</ParameterName>"
                             "<ParameterValue>Land</ParameterValue></Parameter>";
    ZylModel::BehaviorRule *homebody = world.load(rule("Path Movement with Home Environment", base));
    ZylModel::BehaviorRule *rover = world.load(
        rule("Path Movement with Home Environment", base + param("Probability of leaving home environment", "1")));
    ASSERT_TRUE(homebody && rover);
    EXPECT_TRUE(world.errors.empty()) << world.errors.front().toCString();
    ZylModel::IndividualImp *vole = world.add(world.vole, 38, 25);
    // At the border it turns back instead of leaving.
    EXPECT_TRUE(world.run(homebody, vole));
    expectAt(vole, 38, 25);
    EXPECT_NEAR(std::fabs(headingOf(world, vole)), kPi, 1e-5);
    // One that holds others stays put.
    vole->setQuantTraitValue(world.vole.getTrait("Heading"), 0.0f);
    // The mouse's own position does not matter; being in the list named by "Check individual
    // trait" is enough to hold the vole, even with a leaving chance of 1.
    std::list<ZylModel::Individual *> brood{world.add(world.mouse, 5, 5)};
    vole->setIndividualTraitValue(young, brood);
    EXPECT_TRUE(world.run(rover, vole));
    expectAt(vole, 38, 25);
    // Emptying the list releases the vole, so the next run tests the leaving chance alone.
    std::list<ZylModel::Individual *> none;
    vole->setIndividualTraitValue(young, none);
    // Leaving by chance, then free outside.
    {
        // 0.5 is below the chance of 1, so the step from 38 to 43 into the water cell is allowed.
        Draws draws({0.5f});
        EXPECT_TRUE(world.run(rover, vole));
    }
    expectAt(vole, 43, 25);
    // This rule may not leave home, yet it moves from 43 to 48: the chance is asked for on the way
    // out, not for steps that begin outside.
    EXPECT_TRUE(world.run(homebody, vole));
    expectAt(vole, 48, 25);
}

TEST(DirectedMovementRules, PathTurnTowardTurnsWithinItsLimitAndTurnsBackWhenRefused)
{
    World world;
    world.addTerrain({jovPosition(65, 25)});
    const std::string base = nearestMouse("food") + param("Speed", "5") +
                             traitParam("Heading trait", "Vole", "Heading") + use("Location getter", "food");
    // A limit of 4 is more than a half turn, so this rule can face any target at once. The next
    // one has no limit parameter and cannot turn at all.
    ZylModel::BehaviorRule *seek = world.load(rule("Path Turn Toward", base + param("Maximum heading change", "4")));
    ZylModel::BehaviorRule *stiff = world.load(rule("Path Turn Toward", base));
    ZylModel::BehaviorRule *fenced = world.load(rule("Path Turn Toward", base + landOnly()));
    ASSERT_TRUE(seek && stiff && fenced);
    EXPECT_TRUE(world.errors.empty()) << world.errors.front().toCString();
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    world.add(world.mouse, 20, 23);
    // Limit 0: the heading stays at 0; the step shrinks to the target's
    // distance all the same.
    EXPECT_TRUE(world.run(stiff, vole));
    // The target is 3 away, so the step is 3 instead of 5, but it goes along the unchanged heading
    // 0: x becomes 23 and the mouse is missed.
    expectAt(vole, 23, 20);
    EXPECT_FLOAT_EQ(headingOf(world, vole), 0.0f);
    // A target within one step is landed on.
    world.site->moveIndividual(vole, jovPosition(20, 20));
    EXPECT_TRUE(world.run(seek, vole));
    expectAt(vole, 20, 23);

    // A step into water is refused and the heading turns back.
    ZylModel::IndividualImp *walker = world.add(world.vole, 58, 25);
    EXPECT_TRUE(world.run(fenced, walker));
    expectAt(walker, 58, 25);
    EXPECT_NEAR(std::fabs(headingOf(world, walker)), kPi, 1e-5);
}

TEST(DirectedMovementRules, TurnChangesOnlyTheHeading)
{
    World world;
    ZylModel::BehaviorRule *left = world.load(rule("Turn", traitParam("Heading trait", "Vole", "Heading")));
    ZylModel::BehaviorRule *random = world.load(rule(
        "Turn", traitParam("Heading trait", "Vole", "Heading") + param("Heading change amount", "1") +
                    param("Turn direction", "random")));
    ASSERT_TRUE(left && random);
    ZylModel::IndividualImp *vole = world.add(world.vole, 20, 20);
    // Without parameters each run adds a quarter turn. The second value is just below pi and stays
    // as it is; the third passes pi and is wrapped by a full turn to about -1.571.
    const float expected[] = {1.570795f, 3.14159f, 4.712385f - 2 * kPi};
    for (float e : expected) {
        EXPECT_TRUE(world.run(left, vole));
        EXPECT_NEAR(headingOf(world, vole), e, 1e-5);
    }
    expectAt(vole, 20, 20);
    vole->setQuantTraitValue(world.vole.getTrait("Heading"), 0.0f);
    // A draw of 0.2 turns by +1 and 0.6 by -1, so the heading goes from 0 to 1, back to 0 and on
    // to -1.
    Draws draws({0.2f, 0.6f, 0.6f});
    EXPECT_TRUE(world.run(random, vole));
    EXPECT_FLOAT_EQ(headingOf(world, vole), 1.0f);
    EXPECT_TRUE(world.run(random, vole));
    EXPECT_TRUE(world.run(random, vole));
    EXPECT_FLOAT_EQ(headingOf(world, vole), -1.0f);
}

TEST(DirectedMovementRules, SinkingStopsOnItsHeightAndJumpsStayOnTheSite)
{
    World world;
    // Sinking lowers y by the speed. From 5 a full step would end at 3, so it is cut at 4, and
    // later runs must neither pass that height nor bounce off it.
    ZylModel::BehaviorRule *sink = world.load(rule(
        "Sink", param("Speed", "2") + param("Stop at specified y position?", "true") + param("Y position to stop", "4")));
    // A negative speed moves upward: 4 + 30 = 34, and the next step would reach 64 but is held at
    // the site's upper edge, 50.
    ZylModel::BehaviorRule *rise = world.load(rule("Sink", param("Speed", "-30")));
    ZylModel::BehaviorRule *idle = world.load(rule("Sink"));
    ASSERT_TRUE(sink && rise && idle);
    ZylModel::IndividualImp *vole = world.add(world.vole, 10, 5);
    for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(world.run(sink, vole));
        expectAt(vole, 10, 4);
    }
    EXPECT_TRUE(world.run(idle, vole));
    expectAt(vole, 10, 4);
    EXPECT_TRUE(world.run(rise, vole));
    expectAt(vole, 10, 34);
    EXPECT_TRUE(world.run(rise, vole));
    expectAt(vole, 10, 50);

    // No chance to jump is given, so even a draw of 0 must not cause one.
    ZylModel::BehaviorRule *never = world.load(rule("Jump", param("Max X", "50") + param("Max Y", "40")));
    ZylModel::BehaviorRule *jump = world.load(rule(
        "Jump", param("Chance to jump", "1") + param("Min X", "-20") + param("Max X", "20") + param("Min Y", "10") +
                    param("Max Y", "30")));
    ASSERT_TRUE(never && jump);
    {
        Draws draws({0.0f});
        EXPECT_TRUE(world.run(never, vole));
        expectAt(vole, 10, 50);
    }
    // Three draws per jump: the chance, then x, then y between their bounds. The first jump gives
    // x = -20 + 0.75 * 40 = 10 and y = 10 + 0.5 * 20 = 20. This is a place on the site, not an
    // offset from the vole's y of 50.
    Draws draws({0.5f, 0.75f, 0.5f, 0.5f, 0.25f, 0.5f});
    EXPECT_TRUE(world.run(jump, vole));
    expectAt(vole, 10, 20);
    // A point before the origin is brought onto the site's edge.
    EXPECT_TRUE(world.run(jump, vole));
    // The second jump gives x = -20 + 0.25 * 40 = -10, which is set to 0, while y is 20 as before.
    expectAt(vole, 0, 20);
}

TEST(DirectedMovementRules, VerticalCirculationFollowsItsWheelWithinTheBand)
{
    World world;
    World::addQuantTrait(world.vole, "Angle", 0.0f);
    // The band makes a wheel with its centre at (10 + 30) / 2 = 20 and a radius of 10, so the
    // height is 20 + 10 * sin(angle).
    const std::string band = traitParam("Angle trait", "Vole", "Angle") + param("Min Y", "10") + param("Max Y", "30");
    ZylModel::BehaviorRule *still = world.load(rule("Vertical Circulation", band));
    // A quarter turn per run: from angle 0 at height 20 the vole comes to the top of the wheel at
    // 30, with x unchanged.
    ZylModel::BehaviorRule *turning =
        world.load(rule("Vertical Circulation", band + param("Radial speed", "1.5707963")));
    // Equal bounds give a radius of 0. This rule has a speed, so a vole that stays put is held by
    // the empty wheel and not by a lack of motion.
    ZylModel::BehaviorRule *flat = world.load(rule(
        "Vertical Circulation", traitParam("Angle trait", "Vole", "Angle") + param("Min Y", "20") +
                                    param("Max Y", "20") + param("Radial speed", "1")));
    ASSERT_TRUE(still && turning && flat);
    ZylModel::Trait *angle = world.vole.getTrait("Angle");
    // At the wheel's centre height with angle 0: consistent, stays.
    ZylModel::IndividualImp *vole = world.add(world.vole, 5, 20);
    EXPECT_TRUE(world.run(still, vole));
    expectAt(vole, 5, 20);
    EXPECT_TRUE(world.run(turning, vole));
    expectAt(vole, 5, 30);
    EXPECT_NEAR(vole->getQuantTraitValue(angle), kPi / 2, 1e-5);
    // Outside the band, or on a wheel of no size: nothing changes.
    ZylModel::IndividualImp *above = world.add(world.vole, 5, 40);
    ZylModel::IndividualImp *level = world.add(world.vole, 5, 20);
    EXPECT_TRUE(world.run(turning, above));
    EXPECT_TRUE(world.run(flat, level));
    expectAt(above, 5, 40);
    expectAt(level, 5, 20);
    // The angle must stay 0 as well, or a vole that had not moved would no longer match its place
    // on the wheel.
    EXPECT_FLOAT_EQ(above->getQuantTraitValue(angle), 0.0f);
    EXPECT_FLOAT_EQ(level->getQuantTraitValue(angle), 0.0f);
}

} // namespace

} // namespace directed_movement_rules_test
