// Moving walls: travel through a step stopping at individuals and exchanging
// momentum, passing where the species may (openings or channels), the push
// toward the balance of individuals on both sides, and walls dragged by the
// user pushing the individuals ahead and taking their channels along.

#include "../population/RuleWorld.h"

#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/param/TraitParameters.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SpatialObject.h"
#include "model/siterule/EnvironmentRule.h"
#include "model/siterule/SiteRuleKinds.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/spatial/jovMovingLine.h"
#include "jovTools/spatial/jovProjectile.h"

#include <gtest/gtest.h>

#include <memory>

namespace moving_object_env_rule_test {

namespace {

using namespace ruleworld;

// Fixture with one 100 by 100 site already running, a layer for walls, a layer for channels, and
// the rule under test bound to the walls. A test sets the rule's parameters by name, places walls
// and individuals, then either calls doRule or broadcasts a drag. Radius and Mass default to 1 and
// the ball starts at rest, so the numbers in the tests follow from the positions.
struct MovingWalls : testing::Test
{
    MovingWalls()
        : site(new ModelSiteImp("A", true, jovTools::jovRect(0.0f, 100.0f, 0.0f, 100.0f), true, 10.0f,
                                ReflectingEdge, jovTools::RungaKutta, 1.0f)),
          walls("Walls", ObjectLayer, 1.0f), channels("Channels", ObjectLayer, 1.0f)
    {
        registerEngine();
        model.setModelName("Lab");
        model.sites.push_back(site.get());
        ball = new SpeciesImp("Ball");
        owned.emplace_back(ball);
        model.species.push_back(ball);
        TraitCreationInfo info;
        info.name = "Velocity";
        info.traitType = PositionTraitType;
        info.initType = DefaultValueInit;
        info.defaultPosition = jovPosition(0.0f, 0.0f);
        ball->addTrait(&info, -1);
        addQuantTrait(*ball, "Radius", 1.0f);
        addQuantTrait(*ball, "Mass", 1.0f);
        // The site trait is worth 2 everywhere; the balance test uses it as the factor on its
        // force constant.
        TraitCreationInfo warmth;
        warmth.name = "Temperature";
        warmth.traitType = QuantTraitType;
        warmth.initType = DefaultValueInit;
        warmth.defaultValue = 2.0f;
        site->addTrait(&warmth, -1);
        std::list<SpeciesImp *> all{ball};
        // Species and site traits are declared before this call, and the layers and the rule come
        // after it, since they need the running site or the environments.
        running.reset(site->makeSimulationSite(all, {}, ReflectingEdge));
        running->initializeTraitValues();
        walls.addState("Membrane");
        running->createObjectEnvironmentLayer(&walls);
        running->createObjectEnvironmentLayer(&channels);
        rule.reset(EnvironmentRule::makeEnvironmentRule("Move Colliding Object", "m", &model, &walls));
        // The casts on getParameter are unchecked, here and in setMap, so the name has to belong
        // to a parameter of exactly that type.
        static_cast<SpeciesVectorParameter *>(rule->getParameter("Colliding species"))->setSpeciesList({ball});
    }
    // Members are destroyed from the last declared to the first, so the running site goes before
    // the model site. Clearing the link here keeps the model site from holding a pointer to a
    // simulation site that is gone by the time it is destroyed itself.
    ~MovingWalls() override
    {
        rule.reset();
        site->setSimulationSite(nullptr);
    }
    // Adds a wall through the running site, then looks it up again by id to get at its line, so an
    // id must not be reused while an older wall still has it. The cast yields null if the shape is
    // not a moving line.
    jovTools::jovMovingLine *wall(const char *id, float x1, float y1, float x2, float y2, float mass = 1.0f)
    {
        running->addEnvWall(&walls, id, "Membrane", jovPosition(x1, y1), jovPosition(x2, y2), mass, true, false,
                            running->getLandscapeBounds());
        return dynamic_cast<jovTools::jovMovingLine *>(running->getObjEnvLayer(&walls)->getSpatialObject(id)->getShape());
    }
    // The radius is set on this one individual and overrides the species default, while mass and
    // velocity keep theirs.
    IndividualImp *add(float x, float y, float radius = 1.0f)
    {
        jovPosition where(x, y);
        auto *individual = static_cast<IndividualImp *>(running->createIndividual(ball, where, false));
        individual->setQuantTraitValue(jovString("Radius"), radius);
        return individual;
    }
    // The species name given to the object decides who may pass: a channel made for "Pebble" does
    // not let a ball through. The layer receives the raw pointer, and the caller may use it only
    // until the layer's objects are removed.
    DiscreteSpatialObject *channel(const char *id, float x, float y, const char *species = "Ball")
    {
        auto *made = new DiscreteSpatialObject(species, new jovTools::jovProjectile(jovPosition(x, y), 0.0f, false), id);
        running->getObjEnvLayer(&channels)->addSpatialObject(made);
        return made;
    }
    // Replaces the whole map with a single entry, for the ball.
    void setMap(const char *name, float value)
    {
        static_cast<SpeciesNumberMapParameter *>(rule->getParameter(name))->setMap({{ball, value}});
    }

    WorldModel model;
    std::unique_ptr<ModelSiteImp> site;
    // Holds the species for the length of the test; model.species keeps plain pointers to the same
    // objects.
    std::vector<std::unique_ptr<SpeciesImp>> owned;
    SpeciesImp *ball = nullptr;
    std::unique_ptr<SimulationSiteImp> running;
    DiscreteEnvironmentImp walls;
    DiscreteEnvironmentImp channels;
    std::unique_ptr<EnvironmentRule> rule;
};

} // namespace

TEST_F(MovingWalls, AWallStopsAtTheFirstIndividualAndHandsOnItsMomentum)
{
    // The buffer is what lets the wall notice the ball ahead. The next test leaves it unset and
    // the same ball does not stop the wall.
    setFloat(rule.get(), "Radius buffer", 1.0f);
    jovTools::jovMovingLine *line = wall("w", 50.0f, 0.0f, 50.0f, 100.0f);
    // Added as moving and not rotating.
    ASSERT_TRUE(line->getMoving());
    ASSERT_FALSE(line->rotates);
    // Unhindered, the wall would end the step at 52, beyond the ball's near edge at 52.5 - 1 =
    // 51.5.
    line->setVelocity(jovPosition(2.0f, 0.0f));
    IndividualImp *ahead = add(52.5f, 50.0f);
    // Contact after 1.5 at speed 2: time 0.75; the wall stops just short.
    rule->doRule(running.get(), 99u);
    // The gap of 0.0002 before contact is larger than the tolerance, so a wall resting exactly on
    // the ball at 51.5 would fail here.
    EXPECT_NEAR(line->getLocation().x, 51.4998f, 1e-4f);
    // Wall and ball both have mass 1, so the collision swaps their velocities: the wall's 2 goes
    // to the ball and the ball's 0 to the wall.
    EXPECT_NEAR(line->getVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(ahead->getPositionTraitValue(jovString("Velocity")).x, 2.0f, 1e-6f);
    // The ball only receives velocity; this rule does not move it during the step.
    EXPECT_FLOAT_EQ(ahead->getPosition().x, 52.5f);
}

TEST_F(MovingWalls, WithoutReachAheadOrAtDistanceZeroNothingIsInTheWay)
{
    jovTools::jovMovingLine *line = wall("w", 50.0f, 0.0f, 50.0f, 100.0f);
    line->setVelocity(jovPosition(2.0f, 0.0f));
    add(52.5f, 50.0f);
    // Centre 51 less radius 1 puts the edge at 50, exactly on the wall. A distance of 0 does not
    // count as a collision, otherwise a wall could never leave an individual it touches.
    add(51.0f, 20.0f); // its edge touches the wall
    rule->doRule(running.get());
    // The full step is made, 50 + 2 x 1, and the velocity is kept.
    EXPECT_FLOAT_EQ(line->getLocation().x, 52.0f);
    EXPECT_FLOAT_EQ(line->getVelocity().x, 2.0f);
}

TEST_F(MovingWalls, SpeciesPassThroughOpeningsOrChannelsOfTheirName)
{
    setFloat(rule.get(), "Radius buffer", 1.0f);
    // Half of the wall is open in openings 2 wide, so opening and gap together repeat every 2 /
    // 0.5 = 4 units.
    setMap("Permeabilities", 0.5f);
    setMap("Channel widths", 2.0f);
    struct Case
    {
        const char *what;
        bool channels;
        float y;
        // 52 is the full step of a wall that lets the ball through; 51.4998 is the stop just short
        // of it.
        float expectedX;
    };
    // Openings 2 wide with gaps of 2: y 50 lies in one, 52 does not. The
    // channel of the species lies at y 30.
    const Case cases[] = {
        {"opening", false, 50.0f, 52.0f},
        {"solid part", false, 52.0f, 51.4998f},
        {"channel", true, 30.5f, 52.0f},
        {"away from the channel", true, 50.0f, 51.4998f},
    };
    channel("c", 50.0f, 30.0f);
    // This one lies at the very height of the ball in the last case and must still not let it
    // pass, because its name is another species.
    channel("other", 50.0f, 50.0f, "Pebble");
    static_cast<EnvironmentParameter *>(rule->getParameter("Channel environment"))->setObject(&channels);
    int n = 0;
    for (const Case &c : cases) {
        setBool(rule.get(), "Find channels?", c.channels);
        // Every case needs an empty site: a ball left from the case before would stop the new wall
        // at its own height.
        running->deleteAllIndividuals();
        running->clearDeadPool();
        const jovString id = jovString("w") + jovString::stringFromInt(n++);
        jovTools::jovMovingLine *line = wall(id.toCString(), 50.0f, 0.0f, 50.0f, 100.0f);
        line->setVelocity(jovPosition(2.0f, 0.0f));
        add(52.5f, c.y);
        rule->doRule(running.get());
        EXPECT_NEAR(line->getLocation().x, c.expectedX, 1e-4f) << c.what;
        // The old wall goes too, so the next doRule moves just the wall of its own case.
        running->getObjEnvLayer(&walls)->removeAllObjects();
    }
}

TEST_F(MovingWalls, WallsArePushedTowardTheBalanceOfBothSides)
{
    // Ten balls at x 5 to 14 and thirty at 60 to 89. The target divides the width as the counts
    // divide: 100 x 10 / 40 = 25.
    for (int i = 0; i < 10; ++i)
        add(5.0f + float(i), 50.0f);
    for (int i = 0; i < 30; ++i)
        add(60.0f + float(i), 50.0f);
    setBool(rule.get(), "Apply force toward equilibrium?", true);
    setFloat(rule.get(), "Equilibrium force constant", 100.0f);
    SiteTrait warm;
    warm.site = site.get();
    warm.trait = site->getTrait("Temperature");
    static_cast<SiteTraitParameter *>(rule->getParameter("Temperature factor site trait"))->setPair(warm);
    // k = 100 x 2. Target 25: from 50, d = -25; from 24, d = 1 is raised to
    // 10. A horizontal wall counts nobody: its target is the middle, 50.
    jovTools::jovMovingLine *middle = wall("a", 50.0f, 0.0f, 50.0f, 100.0f, 2.0f);
    jovTools::jovMovingLine *near = wall("b", 24.0f, 0.0f, 24.0f, 100.0f, 2.0f);
    jovTools::jovMovingLine *flat = wall("c", 0.0f, 20.0f, 100.0f, 20.0f, 1.0f);
    // A wall without mass gets no push, as there is nothing to divide the force by.
    jovTools::jovMovingLine *massless = wall("d", 70.0f, 0.0f, 70.0f, 100.0f, 0.0f);
    rule->doRule(running.get());
    // At rest they do not move this step; their velocity takes the push.
    EXPECT_FLOAT_EQ(middle->getLocation().x, 50.0f);
    EXPECT_FLOAT_EQ(middle->getVelocity().x, -4.0f);
    // With d raised to 10 the push is 200 / 10 / 2 = 10, where the true distance of 1 would give
    // 100.
    EXPECT_FLOAT_EQ(near->getVelocity().x, 10.0f);
    // From 20 to the middle at 50 is 30, and the push acts across the wall, so only y changes.
    EXPECT_NEAR(flat->getVelocity().y, 200.0f / 30.0f, 1e-4f);
    EXPECT_FLOAT_EQ(flat->getVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(massless->getVelocity().x, 0.0f);
    // Balanced by channels: the species passes, nobody counts, the target
    // is the middle.
    setBool(rule.get(), "Find channels?", true);
    static_cast<EnvironmentParameter *>(rule->getParameter("Channel environment"))->setObject(&channels);
    // The channel stands at (1, 1), well off the wall at x 40, and the ball still counts as able
    // to pass.
    channel("c", 1.0f, 1.0f);
    running->getObjEnvLayer(&walls)->removeAllObjects();
    jovTools::jovMovingLine *open = wall("e", 40.0f, 0.0f, 40.0f, 100.0f, 2.0f);
    rule->doRule(running.get());
    EXPECT_FLOAT_EQ(open->getVelocity().x, 200.0f / 10.0f / 2.0f);
}

TEST_F(MovingWalls, ADraggedWallPushesIndividualsAndTakesItsChannels)
{
    setFloat(rule.get(), "Wall width buffer", 1.0f);
    wall("w", 50.0f, 0.0f, 50.0f, 100.0f);
    DiscreteSpatialObject *held = channel("c0", 50.0f, 30.0f);
    // The wall finds its channels through this list, which the test fills by hand.
    dynamic_cast<DiscreteSpatialObject *>(running->getObjEnvLayer(&walls)->getSpatialObject("w"))
        ->relatedObjects()
        .push_back(held);
    IndividualImp *pushed = add(60.0f, 50.0f, 2.0f);
    // No doRule is called in this test: a drag arrives as a broadcast, with its numbers as text
    // and addressed to the model by name. It is handled before Broadcast returns, so the results
    // can be checked at once.
    auto drag = [](const char *id, const char *x, const char *y, const char *site) {
        jovTools::Broadcaster::Broadcast("SpatialObjectMoved", "Lab",
                                         {{"Id", id}, {"X", x}, {"Y", y}, {"Site", site}});
    };
    auto *line = dynamic_cast<jovTools::jovMovingLine *>(
        running->getObjEnvLayer(&walls)->getSpatialObject("w")->getShape());
    // Toward the edge: room for the pushed individual (2 x 2 + 1) is kept.
    drag("w", "97", "10", "A");
    // The wall is asked to go to 97 but stops at 100 - 5 = 95, which leaves the ball its diameter
    // and the buffer.
    EXPECT_FLOAT_EQ(line->getLocation().x, 95.0f);
    // A vertical wall is dragged along x only; the 10 given for y is ignored.
    EXPECT_FLOAT_EQ(line->getLocation().y, 50.0f);
    // Wall at 95, buffer 1 and radius 2 give 98, so the ball's far edge just meets the site's edge
    // at 100.
    EXPECT_FLOAT_EQ(pushed->getPosition().x, 98.0f);
    EXPECT_FLOAT_EQ(held->getShape()->getLocation().x, 95.0f);
    // Dragging the channel drags its wall; the individual behind stays.
    drag("c0", "40", "10", "A");
    EXPECT_FLOAT_EQ(line->getLocation().x, 40.0f);
    EXPECT_FLOAT_EQ(held->getShape()->getLocation().x, 40.0f);
    EXPECT_FLOAT_EQ(pushed->getPosition().x, 98.0f);
    // Unknown sites, ids and numbers change nothing.
    drag("w", "abc", "10", "A");
    // Not while the model steps.
    model.setIsProcessingStep(true);
    drag("w", "60", "10", "A");
    // Cleared before the next two drags, so that each is refused for its site or its id and not
    // for the running step.
    model.setIsProcessingStep(false);
    drag("w", "60", "10", "Nowhere");
    drag("nothing", "60", "10", "A");
    // One check covers all four refused drags, since any of them would have moved the wall off 40.
    EXPECT_FLOAT_EQ(line->getLocation().x, 40.0f);
    // A channel deleted elsewhere is forgotten when the wall moves.
    running->getObjEnvLayer(&channels)->removeAllObjects();
    drag("w", "30", "10", "A");
    EXPECT_FLOAT_EQ(line->getLocation().x, 30.0f);
    // The wall's list still named the removed channel, so the move has to drop it without using
    // it; held must not be touched from here on.
    EXPECT_TRUE(dynamic_cast<DiscreteSpatialObject *>(running->getObjEnvLayer(&walls)->getSpatialObject("w"))
                    ->relatedObjects()
                    .empty());
}

} // namespace moving_object_env_rule_test
