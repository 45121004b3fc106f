// Spatial immigration rules loaded from their elements: density over
// environment states, lattices, fires started at individuals or on burnable
// ground, burning ground, rings of patches and foraging around objects.

#include "../population/RuleWorld.h"

#include "model/immigration/ImmigrationRule.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"
#include "model/site/EnvironmentImp.h"
#include "model/site/ObjectEnvLayer.h"
#include "model/site/SpatialObject.h"

#include "jovTools/spatial/jovMovingCircle.h"
#include "jovTools/spatial/jovMovingRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace spatial_imm_rules_test {

namespace {

using namespace ruleworld;

// Flattens an element and, through recursion, its children into one string, so two trees can be
// compared with a plain string comparison. An A holding 1 with a child B holding 2 becomes
// <A>1<B>2</></>. The closing mark is the same at each level, so the result is for comparing, not
// for parsing again.
std::string spatialImmXmlText(jovXMLElement *element)
{
    std::string out = std::string("<") + element->getName().toCString() + ">" + element->getValue().toCString();
    for (jovXMLElement *child : element->getAllChildren())
        out += spatialImmXmlText(child);
    return out + "</>";
}

// Builds one parameter with several values under a single name, in the order given. The strings go
// in unescaped, so they must not contain markup characters. An empty list gives a parameter with a
// name and no value.
std::string spatialImmList(const char *name, const std::vector<const char *> &values)
{
    std::string xml = std::string("<Parameter><ParameterName>") + name + "</ParameterName>";
    for (const char *value : values)
        xml += std::string("<ParameterValue>") + value + "</ParameterValue>";
    return xml + "</Parameter>";
}

struct SpatialImmigration : testing::Test
{
    // Species, traits and states are all set up before start(); the layers are then made on
    // world.running, once the states they refer to exist.
    SpatialImmigration() : ground("Ground", GridLayer, 2.0f), rocks("Rocks", ObjectLayer, 10.0f)
    {
        fire = world.addSpecies("Fire");
        tree = world.addSpecies("Tree");
        grass = world.addSpecies("Grass");
        ash = world.addSpecies("Ash");
        // The trait is given 5 rather than 0, so the later check that immigrants have age 0 cannot
        // be met by the trait's own value.
        for (SpeciesImp *aged : {fire, ash})
            addQuantTrait(*aged, "Age", 5.0f);
        for (const char *state : {"Open", "Forest", "Burning", "Burnt"})
            ground.addState(state);
        rocks.addState("Rock");
        world.start();
        // 25 rows and 50 columns of 2 x 2 cells over the 100 x 50 site, all Open.
        world.running->createGridEnvironmentLayer(&ground, 2.0f, 25, 50);
        // Starting from Open everywhere means a test has to mark only the cells that matter to it
        // through setCell().
        world.running->populateEnvGrid(&ground, ground.getReverseState("Open"), true);
        world.running->createObjectEnvironmentLayer(&rocks);
    }
    // Loads a rule of the given kind from a minimal element, always for the species fire, which is
    // why the tests count fire to see who arrived. The element is freed on return while the rule
    // lives on. Load errors collect in the fixture's list, which the tests check at their end.
    std::unique_ptr<ImmigrationRule> load(const char *kind, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<ImmigrationRule><RuleName>") + kind +
                                                       "</RuleName>" + parameters + "</ImmigrationRule>");
        std::unique_ptr<ImmigrationRule> rule(
            ImmigrationRule::loadImmigrationRule(element.get(), fire, &world.model, links, &errors));
        // Skipped for a null rule, so a kind that does not load shows up as a failed expectation
        // naming the kind.
        if (rule)
            rule->setPtrParameterValues(&errors);
        EXPECT_TRUE(rule) << kind;
        return rule;
    }
    // Hands the rule its environment directly instead of naming it in the XML. The cast is
    // unchecked, so the name must be that of an environment parameter of this kind of rule. Null
    // is used too, to take an environment away again.
    static void setEnvironment(ImmigrationRule *rule, const char *name, Environment *environment)
    {
        static_cast<EnvironmentParameter *>(rule->getParameter(name))->setObject(environment);
    }
    // Same approach as setEnvironment(): the name must belong to a species parameter, as the cast
    // does not check it.
    static void setSpecies(ImmigrationRule *rule, const char *name, Species *species)
    {
        static_cast<SpeciesParameter *>(rule->getParameter(name))->setObject(species);
    }
    // Sets the whole map at once, so calling it again with an empty map leaves no flammable
    // species. The name is fixed, so it fits only rules that have a Flammabilities parameter.
    static void setFlammabilities(ImmigrationRule *rule, std::map<Species *, float> values)
    {
        static_cast<SpeciesNumberMapParameter *>(rule->getParameter("Flammabilities"))->setMap(values);
    }
    // Takes the row first, so y comes before x. With cells of 2 x 2, row 5 and column 12 cover x
    // 24..26 and y 10..12.
    void setCell(int row, int col, const char *state)
    {
        world.running->setEnvValueAtRowCol(&ground, row, col, ground.getReverseState(state), false);
    }
    // Looks up by point rather than by row and column, so a test can check the ground under an
    // individual without working out its cell.
    jovString stateAt(const jovPosition &p)
    {
        return world.running->getDiscreteEnvironmentValueAtPoint(&ground, p.x, p.y);
    }
    // Returns copies, which stay valid after the individuals are deleted. The order is that of the
    // species' own list; the lattice and ring tests compare by index and so depend on it matching
    // the order of placement.
    std::vector<jovPosition> positions(SpeciesImp *species)
    {
        std::vector<jovPosition> out;
        for (Individual *one : *world.running->getIndividuals(species))
            out.push_back(one->getPosition());
        return out;
    }

    World world;
    DiscreteEnvironmentImp ground;
    DiscreteEnvironmentImp rocks;
    SpeciesImp *fire = nullptr;
    SpeciesImp *tree = nullptr;
    SpeciesImp *grass = nullptr;
    SpeciesImp *ash = nullptr;
    std::vector<TempLinkedParamValue> links;
    // Shared by all loads within a test, so one check at the end covers each of them.
    std::vector<jovString> errors;
};

// The number placed is density times the area of the chosen states, not of the whole site. 40
// cells of area 4 make 160.
TEST_F(SpatialImmigration, DensityOverTheCellsOfChosenStates)
{
    // 40 cells of 2 x 2: 30 Forest and 10 Burnt.
    for (int col = 0; col < 30; ++col)
        setCell(3, col, "Forest");
    // A different row from the Forest cells, so none is overwritten and the two areas add up.
    for (int col = 0; col < 10; ++col)
        setCell(10, col, "Burnt");
    struct Case
    {
        const char *density;
        unsigned int timestep;
        int expected;
    };
    // 0.3 * 160 gives 48. 0.01 * 160 gives 1.6, and 1 is expected, so the fraction is dropped
    // rather than rounded or drawn for. The last case runs at step 1 while the rule is set for
    // step 2, so nobody comes.
    for (const Case &c : std::vector<Case>{{"0.3", 2, 48}, {"0.01", 2, 1}, {"0.3", 1, 0}}) {
        world.running->deleteAllIndividuals(fire);
        std::unique_ptr<ImmigrationRule> rule =
            load("Random In Discrete Environment Density-Based",
                 parameterXml("Timestep", "2") + parameterXml("Density", c.density) +
                     spatialImmList("Environment states for placement", {"Forest", "Burnt"}));
        setEnvironment(rule.get(), "Environment", &ground);
        rule->doImmRule(world.site.get(), c.timestep);
        EXPECT_EQ(world.count(fire), c.expected) << c.density;
        // The count alone would not show where they landed: all but 40 of the 1250 cells are Open,
        // and an individual there would be a failure.
        for (const jovPosition &p : positions(fire))
            EXPECT_TRUE(stateAt(p) == "Forest" || stateAt(p) == "Burnt") << p.x << "," << p.y;
    }
    // An object environment places nobody.
    std::unique_ptr<ImmigrationRule> objects = load("Random In Discrete Environment Density-Based",
                                                    parameterXml("Density", "1") +
                                                        spatialImmList("Environment states for placement", {"Rock"}));
    // The state Rock does exist in this environment and the density is 1, so it is the kind of
    // layer that keeps the count at zero.
    setEnvironment(objects.get(), "Environment", &rocks);
    world.running->deleteAllIndividuals(fire);
    objects->doImmRule(world.site.get(), 0);
    EXPECT_EQ(world.count(fire), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SpatialImmigration, LatticeFillsColumnByColumn)
{
    struct Case
    {
        std::string parameters;
        std::vector<jovPosition> expected;
    };
    // The lower bounds are included and the upper ones are not: 0 to 2 gives 0 and 1, and equal
    // bounds give nothing. A spacing of 0 must place nobody instead of stepping forever. In the
    // last case x runs 10, 14.5, 19, while y has only 5, since 5 + 4.5 = 9.5 is past 9. Within a
    // column y advances first, then x.
    const std::vector<Case> cases = {
        {"", {jovPosition(0, 0)}},
        {parameterXml("Max X", "2") + parameterXml("Max Y", "2"),
         {jovPosition(0, 0), jovPosition(0, 1), jovPosition(1, 0), jovPosition(1, 1)}},
        {parameterXml("Min X", "3") + parameterXml("Max X", "3") + parameterXml("Max Y", "5"), {}},
        {parameterXml("Max X", "4") + parameterXml("Spacing", "0"), {}},
        {parameterXml("Min X", "10") + parameterXml("Max X", "20") + parameterXml("Min Y", "5") +
             parameterXml("Max Y", "9") + parameterXml("Spacing", "4.5"),
         {jovPosition(10, 5), jovPosition(14.5f, 5), jovPosition(19, 5)}},
    };
    for (const Case &c : cases) {
        world.running->deleteAllIndividuals(fire);
        std::unique_ptr<ImmigrationRule> rule =
            load("Fixed Square Settlement", parameterXml("Timestep", "1") + c.parameters);
        rule->doImmRule(world.site.get(), 0);
        // Step 0 is not the rule's timestep. Checking for zero here also ensures that the list
        // read below comes from the second call alone.
        EXPECT_EQ(world.count(fire), 0);
        rule->doImmRule(world.site.get(), 1);
        const std::vector<jovPosition> got = positions(fire);
        // Must stop the test on a mismatch, because the loop below indexes the expected list by
        // the size of the actual one.
        ASSERT_EQ(got.size(), c.expected.size()) << c.parameters;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x, c.expected[i].x) << i;
            EXPECT_FLOAT_EQ(got[i].y, c.expected[i].y) << i;
        }
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(SpatialImmigration, FiresStartAtFlammableIndividuals)
{
    IndividualImp *inside = world.add(tree, 11.0f, 11.0f);
    // Copied before the rule runs, so the fire and ash can be compared with the spot after the
    // tree has died.
    const jovPosition insideAt = inside->getPosition();
    // Flammable but outside the 20 x 20 rectangle, so it must survive. The grass further down is
    // left out of the flammability map as well as standing outside.
    world.add(tree, 71.0f, 31.0f);
    world.add(grass, 41.0f, 21.0f);
    std::unique_ptr<ImmigrationRule> rule =
        load("Fire Starter", parameterXml("Number of fires", "1") + parameterXml("Placement attempts", "200") +
                                 parameterXml("Immigrants have age zero?", "true") +
                                 parameterXml("Constrain to rect?", "true") + parameterXml("Max X", "20") +
                                 parameterXml("Max Y", "20") + parameterXml("Burned environment state", "Burnt"));
    // A flammability of 1 leaves the outcome to the choice of individual: once the tree in the
    // rectangle is tried, it should burn.
    setFlammabilities(rule.get(), {{tree, 1.0f}});
    setSpecies(rule.get(), "Co-created species", ash);
    // The environment to change is set here by pointer, while the state it changes to, Burnt, came
    // by name in the element. The rule needs both to turn the cell.
    setEnvironment(rule.get(), "Co-created environment", &ground);
    rule->doImmRule(world.site.get(), 0);
    // Only the tree in the rectangle burns: a fire and ash where it stood,
    // both of age 0, and its cell turns Burnt.
    EXPECT_FALSE(inside->isAlive());
    ASSERT_EQ(positions(fire).size(), 1u);
    EXPECT_FLOAT_EQ(positions(fire)[0].x, insideAt.x);
    ASSERT_EQ(positions(ash).size(), 1u);
    EXPECT_FLOAT_EQ(positions(ash)[0].y, insideAt.y);
    EXPECT_EQ(world.count(tree), 1);
    EXPECT_EQ(stateAt(insideAt), jovString("Burnt"));
    for (SpeciesImp *made : {fire, ash})
        for (Individual *one : *world.running->getIndividuals(made))
            EXPECT_EQ(one->getQuantTraitValue(made->getAgeTrait()), 0.0f);

    // Two fires with no fraction still use a draw for it; grass has no
    // flammability and never takes a flammability draw; no attempts, no fire.
    struct Case
    {
        const char *fires;
        const char *attempts;
        SpeciesImp *standing;
        int draws;
        int burned;
    };
    // Attempts count per fire. Two fires with one attempt each take 1 draw for the fraction plus 2
    // for each fire, one to pick a tree and one for its flammability: 5 draws, 2 burned. With
    // grass, three attempts take one pick each: 1 + 3 = 4. With no attempts only the fraction's
    // draw is left.
    for (const Case &c : std::vector<Case>{{"2", "1", tree, 1 + 2 * 2, 2}, {"1", "3", grass, 1 + 3, 0},
                                           {"3", "0", tree, 1, 0}}) {
        // Ash is cleared along with the rest, so the three individuals added next are the only
        // ones of these species to pick from.
        for (SpeciesImp *species : {fire, tree, grass, ash})
            world.running->deleteAllIndividuals(species);
        for (float x : {15.0f, 35.0f, 55.0f})
            world.add(c.standing, x, 5.0f);
        std::unique_ptr<ImmigrationRule> fires = load(
            "Fire Starter", parameterXml("Number of fires", c.fires) + parameterXml("Placement attempts", c.attempts));
        setFlammabilities(fires.get(), {{tree, 1.0f}});
        // Each draw is 0.1, below the flammability of 1, so a tree that is picked burns. 100
        // values are far more than the 5 that the longest case takes.
        ScriptedDraws draws(std::vector<float>(100, 0.1f));
        // The site's individuals are shuffled beforehand, so the rule's own
        // look at them in random order takes no draw.
        std::list<Individual *> order;
        world.running->getAllIndividualsRandomOrder(order);
        // Read after the shuffle, so that draws made by the shuffle are not charged to the rule.
        const int before = ScriptedDraws::taken();
        fires->doImmRule(world.site.get(), 0);
        EXPECT_EQ(ScriptedDraws::taken() - before, c.draws) << c.fires << "/" << c.attempts;
        EXPECT_EQ(world.count(fire), c.burned) << c.fires << "/" << c.attempts;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(SpatialImmigration, FiresStartOnlyOnBurnableGround)
{
    // Burning ground covers x 20..40 and y 10..12, which holds the first tree but not the second.
    for (int col = 10; col < 20; ++col)
        setCell(5, col, "Burning");
    world.add(tree, 25.0f, 11.0f); // on burning ground
    world.add(tree, 61.0f, 31.0f);

    // At trees: a burn environment lets only a tree on burning ground ignite.
    std::unique_ptr<ImmigrationRule> atTrees =
        load("Fire Starter", parameterXml("Number of fires", "2") + parameterXml("Placement attempts", "200") +
                                 spatialImmList("Burned environment states", {"Burning"}));
    setFlammabilities(atTrees.get(), {{tree, 1.0f}});
    setEnvironment(atTrees.get(), "Burn environment", &ground);
    atTrees->doImmRule(world.site.get(), 0);
    // Two fires were asked for, but only one tree stands on burning ground. Once it has burned,
    // the second fire finds no other place and is dropped, leaving the tree at (61, 31).
    ASSERT_EQ(positions(fire).size(), 1u);
    EXPECT_EQ(stateAt(positions(fire)[0]), jovString("Burning"));
    EXPECT_EQ(world.count(tree), 1);

    // On the ground: every fire on a burning cell.
    world.running->deleteAllIndividuals(fire);
    // Only 10 of the 1250 cells burn, 40 of 5000 units of area, so many more attempts are allowed
    // here than at the trees to let all three fires find a place.
    std::unique_ptr<ImmigrationRule> onGround =
        load("Fire Starter 2", parameterXml("Number of fires", "3") + parameterXml("Placement attempts", "5000") +
                                   spatialImmList("Burned environment states", {"Burning"}));
    setEnvironment(onGround.get(), "Burn environment", &ground);
    onGround->doImmRule(world.site.get(), 0);
    ASSERT_EQ(world.count(fire), 3);
    for (const jovPosition &p : positions(fire))
        EXPECT_EQ(stateAt(p), jovString("Burning"));

    // A rectangle without burning ground, or no burn environment: no fire,
    // but the draw for the fraction is made.
    world.running->deleteAllIndividuals(fire);
    // The rectangle starts at x 60 while burning ground ends at x 40, so no attempt can succeed,
    // however many are made.
    std::unique_ptr<ImmigrationRule> elsewhere =
        load("Fire Starter 2", parameterXml("Number of fires", "1") + parameterXml("Placement attempts", "50") +
                                   parameterXml("Constrain to rect?", "true") + parameterXml("Min X", "60") +
                                   parameterXml("Max X", "90") + parameterXml("Max Y", "40") +
                                   spatialImmList("Burned environment states", {"Burning"}));
    setEnvironment(elsewhere.get(), "Burn environment", &ground);
    elsewhere->doImmRule(world.site.get(), 0);
    EXPECT_EQ(world.count(fire), 0);
    // The same rule is used again with its environment taken away; the rectangle and states stay
    // as they were.
    setEnvironment(elsewhere.get(), "Burn environment", nullptr);
    ScriptedDraws draws({});
    const int before = ScriptedDraws::taken();
    elsewhere->doImmRule(world.site.get(), 0);
    // Exactly one draw, although 50 attempts are allowed: without a burn environment the rule
    // stops before trying a single place.
    EXPECT_EQ(ScriptedDraws::taken() - before, 1);
    EXPECT_EQ(world.count(fire), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SpatialImmigration, BurningGroundConsumesFlammableIndividuals)
{
    setCell(2, 2, "Burning"); // x 4..6, y 4..6
    setCell(2, 3, "Burning"); // x 6..8
    // Added before the lucky tree because the order decides who gets which scripted draw: this one
    // is meant to meet 0.2, the next 0.7.
    IndividualImp *burning = world.add(tree, 5.0f, 5.0f);
    IndividualImp *lucky = world.add(tree, 7.0f, 5.0f);
    // Column 7 of the same row is still Open, so this tree takes no draw. The grass after it is on
    // a burning cell but has no flammability, so it takes none either.
    world.add(tree, 15.0f, 5.0f);
    world.add(grass, 5.5f, 5.5f);
    std::unique_ptr<ImmigrationRule> rule =
        load("Burn Discrete Environment", spatialImmList("Burned environment states", {"Burning"}));
    // Set between the two scripted draws: 0.2 is below 0.5 and burns the tree, 0.7 is above and
    // spares it.
    setFlammabilities(rule.get(), {{tree, 0.5f}});
    setSpecies(rule.get(), "Co-created species", ash);
    setEnvironment(rule.get(), "Burn environment", &ground);
    {
        // One draw per tree found on burning ground: 0.2 burns, 0.7 spares.
        ScriptedDraws draws({0.2f, 0.7f});
        rule->doImmRule(world.site.get(), 0);
        // Shows that both scripted values were used, so the lucky tree was really tested against
        // its draw and not just passed over.
        EXPECT_EQ(ScriptedDraws::left(), 0u);
    }
    EXPECT_FALSE(burning->isAlive());
    EXPECT_TRUE(lucky->isAlive());
    // Of the three trees only the one that drew 0.2 is gone.
    EXPECT_EQ(world.count(tree), 2);
    EXPECT_EQ(world.count(grass), 1);
    ASSERT_EQ(positions(fire).size(), 1u);
    EXPECT_FLOAT_EQ(positions(fire)[0].x, 5.0f);
    ASSERT_EQ(positions(ash).size(), 1u);

    // Without flammabilities nothing is looked at.
    setFlammabilities(rule.get(), {});
    ScriptedDraws draws({});
    const int before = ScriptedDraws::taken();
    // The lucky tree still stands on burning ground, so a draw would be taken here if the rule
    // went on to look for individuals.
    rule->doImmRule(world.site.get(), 0);
    EXPECT_EQ(ScriptedDraws::taken(), before);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SpatialImmigration, RingOfPatchesAroundTheCentre)
{
    std::unique_ptr<ImmigrationRule> rule =
        load("Ring of Patches Immigration",
             parameterXml("number of patches", "4") + parameterXml("number of immigrants per patch", "2") +
                 parameterXml("center horizontally", "true") + parameterXml("center vertically", "true") +
                 parameterXml("patch area", "3.14159") + parameterXml("ring radius", "10"));
    // The site is 100 x 50, so centring both ways puts the ring's centre at (50, 25). The patch
    // radius follows from the area: the square root of 3.14159 / pi is about 1. Four patches stand
    // 360 / 4 = 90 degrees apart.
    rule->doImmRule(world.site.get(), 0);
    // Patch centres at 0, 90, 180 and 270 degrees around (50, 25), radius 1.
    const std::vector<jovPosition> centres = {jovPosition(60, 25), jovPosition(50, 35), jovPosition(40, 25),
                                              jovPosition(50, 15)};
    const std::vector<jovPosition> got = positions(fire);
    ASSERT_EQ(got.size(), 8u);
    for (size_t i = 0; i < got.size(); ++i) {
        // Two immigrants per patch, placed patch by patch: indices 0 and 1 belong to the first
        // centre, 6 and 7 to the last.
        const jovPosition &c = centres[i / 2];
        // The small excess over the radius of 1 allows for float rounding at the edge of a patch.
        EXPECT_LE(std::hypot(got[i].x - c.x, got[i].y - c.y), 1.0001) << i;
    }

    // No area: nothing happens and nothing is drawn.
    world.running->deleteAllIndividuals(fire);
    // The patch area is left out, and the number per patch has a fraction. Even so no draw may be
    // taken, not even one to settle the fraction.
    std::unique_ptr<ImmigrationRule> empty = load(
        "Ring of Patches Immigration", parameterXml("number of patches", "4") +
                                           parameterXml("number of immigrants per patch", "2.5"));
    ScriptedDraws draws({});
    const int before = ScriptedDraws::taken();
    empty->doImmRule(world.site.get(), 0);
    EXPECT_EQ(ScriptedDraws::taken(), before);
    EXPECT_EQ(world.count(fire), 0);
    EXPECT_TRUE(errors.empty());
}

// The number in each circle is a polynomial in the distance of its centre from home: the 0th order
// coefficient plus the 1st times the distance.
TEST_F(SpatialImmigration, ForageFollowsTheDistanceFromHome)
{
    ObjectEnvLayer *layer = world.running->getObjEnvLayer(&rocks);
    const jovTools::jovRect bounds(0.0f, 100.0f, 0.0f, 50.0f);
    // Circles 3 and 1 away from home at (10, 10), and a rectangle.
    layer->addSpatialObject(new DiscreteSpatialObject(
        "Rock", new jovTools::jovMovingCircle(jovPosition(13, 10), 2.0f, 1, false, bounds), "far"));
    layer->addSpatialObject(new DiscreteSpatialObject(
        "Rock", new jovTools::jovMovingCircle(jovPosition(10, 11), 1.0f, 1, false, bounds), "near"));
    layer->addSpatialObject(
        new DiscreteSpatialObject("Rock", new jovTools::jovMovingRect(60, 70, 0, 10, 1, false, bounds), "box"));
    struct Case
    {
        const char *c1;
        std::vector<int> perCircle;
    };
    // With a slope of 0 both circles get 2. With -1 the far one gets 2 - 3 = -1, which counts as
    // none, and the near one 2 - 1 = 1.
    for (const Case &c : std::vector<Case>{{"0", {2, 2}}, {"-1", {0, 1}}}) {
        world.running->deleteAllIndividuals(fire);
        std::unique_ptr<ImmigrationRule> rule =
            load("Pika Forage", parameterXml("home base x", "10") + parameterXml("home base y", "10") +
                                    parameterXml("0th order coefficient", "2") +
                                    parameterXml("1st order coefficient", c.c1));
        setEnvironment(rule.get(), "Object environment", &rocks);
        rule->doImmRule(world.site.get(), 0);
        std::vector<int> counts = {0, 0};
        for (const jovPosition &p : positions(fire)) {
            // Immigrants are expected within 95 percent of a circle's radius, with a little room
            // for rounding. The centres are about 3.16 apart and the radii add up to 3, so no
            // point fits both circles. A point in the rectangle ends in the failure branch, which
            // is how the test shows that rectangles get nobody.
            if (std::hypot(p.x - 13.0f, p.y - 10.0f) <= 0.95f * 2.0f + 1e-4f)
                ++counts[0];
            else if (std::hypot(p.x - 10.0f, p.y - 11.0f) <= 0.95f * 1.0f + 1e-4f)
                ++counts[1];
            else
                ADD_FAILURE() << p.x << "," << p.y;
        }
        EXPECT_EQ(counts, c.perCircle) << c.c1;
    }
    // A grid environment is not an object environment.
    world.running->deleteAllIndividuals(fire);
    // A constant of 2 would place individuals whatever the distance, so a count of zero is due to
    // the environment's kind.
    std::unique_ptr<ImmigrationRule> grid = load("Pika Forage", parameterXml("0th order coefficient", "2"));
    setEnvironment(grid.get(), "Object environment", &ground);
    grid->doImmRule(world.site.get(), 0);
    EXPECT_EQ(world.count(fire), 0);
    EXPECT_TRUE(errors.empty());
}

// Writes a loaded rule, loads what was written and writes it again. The two written texts are
// compared with each other rather than with the input, which names only one parameter per kind.
TEST_F(SpatialImmigration, EveryKindWritesBackWhatItRead)
{
    const std::vector<std::pair<const char *, std::string>> kinds = {
        {"Random In Discrete Environment Density-Based", parameterXml("Density", "0.5")},
        {"Fixed Square Settlement", parameterXml("Spacing", "2.5")},
        {"Fire Starter", parameterXml("Number of fires", "1.5")},
        {"Fire Starter 2", parameterXml("Max X", "30")},
        {"Burn Discrete Environment", spatialImmList("Burned environment states", {"Burning", "Burnt"})},
        {"Ring of Patches Immigration", parameterXml("ring x", "-4")},
        {"Pika Forage", parameterXml("2nd order coefficient", "-0.5")},
    };
    for (const auto &kind : kinds) {
        std::unique_ptr<ImmigrationRule> rule = load(kind.first, kind.second);
        // load() only records a failure and goes on, so the test stops here before a null rule is
        // used.
        ASSERT_TRUE(rule);
        std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
        // The written name has to be the one the rule was loaded by, since the reload below picks
        // the kind from it; Fire Starter and Fire Starter 2 must not be mixed up.
        EXPECT_EQ(written->getFirstChild("RuleName")->getValue(), jovString(kind.first));
        // Calls the loader directly, without the pointer step in load(), as this copy is only
        // written out again and never run.
        std::unique_ptr<ImmigrationRule> again(
            ImmigrationRule::loadImmigrationRule(written.get(), fire, &world.model, links, &errors));
        ASSERT_TRUE(again) << kind.first;
        std::unique_ptr<jovXMLElement> rewritten(again->makeXMLRepresentation());
        EXPECT_EQ(spatialImmXmlText(rewritten.get()), spatialImmXmlText(written.get())) << kind.first;
    }
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().toCString());
}

} // namespace

} // namespace spatial_imm_rules_test
