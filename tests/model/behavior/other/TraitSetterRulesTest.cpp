// Trait-setting rules loaded from their elements: fixed values, sliders,
// distributions, positions, correlated pairs, acclimation and boundary
// layer speeds.

#include "PlanktonWorld.h"

#include "model/organism/Draws.h"
#include "model/param/StringParameters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace trait_setter_rules_test {

using namespace othertest;
using ZylModel::BehaviorRule;

namespace {

// A draw of 0.25 lies off the middle of a range, so a uniform value cannot be mistaken for the
// mean or for either end.
float scriptedSetterDraw()
{
    return 0.25f;
}

TEST(TraitSetters, FixedSliderAndDistributionValues)
{
    struct Case
    {
        std::string rule;
        float expected; // "Size" starts at 10
    };
    // The link to the vole's "Size" is common to all cases; each one adds its own parameters.
    const std::string size = speciesTrait("Trait", "Vole", "Size");
    // The bare slider gives 5, which differs from the starting 10 and so shows that the defaults
    // were applied. With its parameters it gives 2 + 0.25 * (6 - 2) = 3. The uniform draw gives 2
    // + 0.25 * (4 - 2) = 2.5. A normal distribution with a spread of 0 returns its mean, 3,
    // whatever is drawn, and "normalpositive" raises a mean of -3 to 0.
    const std::vector<Case> cases = {
        {ruleOf("Set Quantitative Trait To", size + param("Value", "3.5")), 3.5f},
        {ruleOf("Set Slider Trait", size), 5.0f},
        {ruleOf("Set Slider Trait",
                size + param("Slider position", "0.25") + param("Min trait value", "2") + param("Max trait value", "6")),
         3.0f},
        // A capital letter is no known type: "Value 1" without a draw.
        {ruleOf("Set Trait From Distribution", size + param("Distribution type", "Normal") + param("Value 1", "7")),
         7.0f},
        {ruleOf("Set Trait From Distribution",
                size + param("Distribution type", "uniform") + param("Value 1", "2") + param("Value 2", "4")),
         2.5f},
        {ruleOf("Set Trait From Distribution",
                size + param("Distribution type", "normal") + param("Value 1", "3") + param("Value 2", "0")),
         3.0f},
        {ruleOf("Set Trait From Distribution",
                size + param("Distribution type", "normalpositive") + param("Value 1", "-3") + param("Value 2", "0")),
         0.0f},
    };
    ZylModel::Draws::setUniformSource(&scriptedSetterDraw);
    for (const Case &c : cases) {
        // A new world for each case, so that "Size" starts at 10 again and no value is left over
        // from the previous rule.
        PlanktonWorld world;
        BehaviorRule *rule = world.load(c.rule);
        ASSERT_TRUE(rule) << c.rule;
        EXPECT_TRUE(world.errors.empty()) << c.rule;
        ZylModel::IndividualImp *vole = world.add(world.vole);
        EXPECT_TRUE(world.run(rule, vole));
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), c.expected) << c.rule;
    }
    ZylModel::Draws::setUniformSource(nullptr);
}

TEST(TraitSetters, DistributionFollowsItsTypeWhenSetBetweenRuns)
{
    // The kind of distribution is kept from one run to the next: a type set
    // in between (to another word, an unknown one, or back) must be taken.
    PlanktonWorld world;
    BehaviorRule *rule = world.load(ruleOf("Set Trait From Distribution",
                                           speciesTrait("Trait", "Vole", "Size") + param("Distribution type", "uniform") +
                                               param("Value 1", "-2") + param("Value 2", "0")));
    ASSERT_TRUE(rule);
    // getParameter is cast to the string kind to reach setString. The cast gives null for another
    // kind of parameter, hence the check before it is used.
    auto *type = dynamic_cast<ZylModel::StringParameter *>(rule->getParameter("Distribution type"));
    ASSERT_NE(type, nullptr);
    ZylModel::IndividualImp *vole = world.add(world.vole);
    // Value 1 is -2 and Value 2 is 0. "uniform" gives -2 + 0.25 * 2 = -1.5, "normalpositive"
    // raises -2 to 0, and the unknown "Uniform" falls back to Value 1, -2. The last two runs go
    // back to "uniform" and then repeat it, so both a changed and an unchanged type are covered.
    const std::vector<std::pair<const char *, float>> runs = {
        {"uniform", -1.5f}, {"normalpositive", 0.0f}, {"Uniform", -2.0f}, {"uniform", -1.5f}, {"uniform", -1.5f}};
    ZylModel::Draws::setUniformSource(&scriptedSetterDraw);
    for (const auto &run : runs) {
        // The type is changed on the loaded rule itself; loading it again would hide a stale kind
        // of distribution.
        ASSERT_TRUE(type->setString(jovString(run.first)));
        EXPECT_TRUE(world.run(rule, vole));
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), run.second) << run.first;
    }
    ZylModel::Draws::setUniformSource(nullptr);
}

TEST(TraitSetters, DiscreteAndPositionValues)
{
    PlanktonWorld world;
    BehaviorRule *grey = world.load(ruleOf("Set Discrete Trait To", speciesTrait("Trait", "Vole", "Colour") +
                                                                        param("Value", "Grey")));
    // A value that "Colour" does not have still loads without a message.
    BehaviorRule *unknown = world.load(ruleOf("Set Discrete Trait To", speciesTrait("Trait", "Vole", "Colour") +
                                                                           param("Value", "Blue")));
    // x goes to a moss trait (not the rule's species): only y is recorded.
    BehaviorRule *coordinates = world.load(ruleOf("Set Position Trait", speciesTrait("X position trait", "Moss", "Size") +
                                                                            speciesTrait("Y position trait", "Vole", "Dist")));
    // The target (3, 4) lies inside the range of "Home" and differs from its default (8, 9), so
    // the final check can only pass if the rule wrote it.
    BehaviorRule *home = world.load(ruleOf("Set Position Trait To", speciesTrait("Position trait", "Vole", "Home") +
                                                                        param("X value", "3") + param("Y value", "4")));
    ASSERT_TRUE(grey && unknown && coordinates && home);
    EXPECT_TRUE(world.errors.empty());
    // The two coordinates differ from each other and from the starting "Size" of 10, so a swapped
    // or misdirected write would show.
    ZylModel::IndividualImp *vole = world.add(world.vole, 12.0f, 7.0f);
    EXPECT_TRUE(world.run(grey, vole));
    // Run after the grey rule on purpose: the unknown value must report success and leave "Grey"
    // in place.
    EXPECT_TRUE(world.run(unknown, vole));
    EXPECT_EQ(vole->getDiscreteTraitValue(world.colour), jovString("Grey"));
    EXPECT_TRUE(world.run(coordinates, vole));
    EXPECT_FLOAT_EQ(world.quant(vole, "Dist"), 7.0f);
    // The x coordinate of 12 was not written to the vole's own "Size", although the moss trait
    // named in the rule is also called "Size".
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), 10.0f);
    EXPECT_TRUE(world.run(home, vole));
    EXPECT_EQ(vole->getPositionTraitValue(jovString("Home")), jovPosition(3.0f, 4.0f));
}

TEST(CorrelateTraits, MixesTheRawValuesByTheCoefficient)
{
    struct Case
    {
        const char *coefficient;
        float trait1, trait2; // raw 4 and 2; slope 1 is 2, base 1 is 1
    };
    // With coefficient 0 the raw values stay apart: 4 * 2 + 1 = 9 and 2. With 1 both become the
    // mean, (4 + 2) / 2 = 3, giving 3 * 2 + 1 = 7 and 3. With -1 they become half the difference
    // with opposite signs, 1 and -1, giving 1 * 2 + 1 = 3 and -1. No slope or base is set for
    // trait 2, so its mixed value appears unchanged.
    for (const Case &c : std::vector<Case>{{"0", 9.0f, 2.0f}, {"1", 7.0f, 3.0f}, {"-1", 3.0f, -1.0f}}) {
        PlanktonWorld world;
        BehaviorRule *rule = world.load(ruleOf(
            "Correlate Traits", speciesTrait("Trait 1", "Vole", "Size") + speciesTrait("Trait 2", "Vole", "Dist") +
                                    speciesTrait("Trait 1 raw", "Vole", "N") + speciesTrait("Trait 2 raw", "Vole", "P") +
                                    param("Correlation coefficient", c.coefficient) + param("Slope 1", "2") +
                                    param("Base 1", "1")));
        ASSERT_TRUE(rule);
        ZylModel::IndividualImp *vole = world.add(world.vole);
        // The raw values are kept in traits of their own, so the rule reads "N" and "P" and writes
        // "Size" and "Dist".
        world.set(vole, "N", 4.0f);
        world.set(vole, "P", 2.0f);
        EXPECT_TRUE(world.run(rule, vole));
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), c.trait1) << c.coefficient;
        EXPECT_FLOAT_EQ(world.quant(vole, "Dist"), c.trait2) << c.coefficient;
    }
}

TEST(CorrelateTraits, AnUnsetTraitStopsTheChain)
{
    PlanktonWorld world;
    // "Trait 2 raw" is left out. The rule still loads, but its run returns false, and "Size" must
    // keep its 10 rather than receive half of the result.
    BehaviorRule *rule = world.load(ruleOf("Correlate Traits", speciesTrait("Trait 1", "Vole", "Size") +
                                                                   speciesTrait("Trait 2", "Vole", "Dist") +
                                                                   speciesTrait("Trait 1 raw", "Vole", "N")));
    ASSERT_TRUE(rule);
    ZylModel::IndividualImp *vole = world.add(world.vole);
    EXPECT_FALSE(world.run(rule, vole));
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), 10.0f);
}

TEST(AcclimateTrait, MovesTowardTheEnvironmentWithinTheBoundaries)
{
    struct Case
    {
        std::string bounds;
        float acclimated, current;
    };
    // The acclimation starts at 1 and moves by the rate times the gap between environment and
    // current value: 1 + 0.5 * (20 - 10) = 6. Boundaries of 3 cut it to 3, boundaries of 30 let it
    // through, and without boundaries it ends at 0. The new current value is the genetic 9 plus
    // the acclimation: 12, 15 and 9.
    const std::vector<Case> cases = {
        {param("Lower boundary", "-3") + param("Upper boundary", "3"), 3.0f, 12.0f},
        {param("Lower boundary", "-30") + param("Upper boundary", "30"), 6.0f, 15.0f},
        {"", 0.0f, 9.0f},
    };
    for (const Case &c : cases) {
        PlanktonWorld world;
        BehaviorRule *rule = world.load(ruleOf(
            "Acclimate Trait", speciesTrait("Current value trait", "Vole", "N") +
                                   speciesTrait("Acclimate trait", "Vole", "P") +
                                   speciesTrait("Genetic trait", "Vole", "Fe") +
                                   param("Environment trait name", "Sun") + param("Acclimation rate", "0.5") + c.bounds));
        ASSERT_TRUE(rule);
        // The environment is found by name among the site's traits, so the value goes on the
        // running site and not on the vole.
        world.setWater("Sun", 20.0f);
        ZylModel::IndividualImp *vole = world.add(world.vole);
        // The current value of 10 is not the genetic 9 plus the acclimation 1 by accident: these
        // three agree before the run, as they must again after it.
        world.set(vole, "N", 10.0f);
        world.set(vole, "P", 1.0f);
        world.set(vole, "Fe", 9.0f);
        EXPECT_TRUE(world.run(rule, vole));
        EXPECT_FLOAT_EQ(world.quant(vole, "P"), c.acclimated) << c.bounds;
        EXPECT_FLOAT_EQ(world.quant(vole, "N"), c.current) << c.bounds;
    }
}

TEST(BoundaryLayerVelocity, SlowsNearTheBoundaryInsideTheRange)
{
    struct Case
    {
        float x, y;
        const char *layer;
        float speed;
    };
    // Inside the layer the speed grows in line with the distance from the boundary: at y = 1 in a
    // layer of 2 it is 1 + (5 - 1) * 1 / 2 = 3. At y = 2, the layer's edge, and beyond it is the
    // normal 5. At x = 50, outside 0 to 10, it is 5 even close to the boundary.
    const std::vector<Case> cases = {
        {5, 1, "2", 3}, {5, 2, "2", 5}, {5, 3, "2", 5}, {50, 1, "2", 5},
        // A layer of size 0: the minimum on the boundary, no value that is not a number.
        {5, 0, "0", 1}, {5, 1, "0", 5},
    };
    for (const Case &c : cases) {
        PlanktonWorld world;
        BehaviorRule *rule = world.load(ruleOf(
            "Set Boundary Layer Velocity", speciesTrait("Speed trait", "Vole", "Size") + param("Min X", "0") +
                                               param("Max X", "10") + param("Boundary Y", "0") +
                                               param("Boundary layer size", c.layer) + param("Minimum speed", "1") +
                                               param("Normal speed", "5")));
        ASSERT_TRUE(rule);
        // The rule works from the position given here. "Size" starts at 10, which no case expects,
        // so a rule that wrote nothing would fail every row.
        ZylModel::IndividualImp *vole = world.add(world.vole, c.x, c.y);
        EXPECT_TRUE(world.run(rule, vole));
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), c.speed) << c.x << " " << c.y << " " << c.layer;
    }
}

} // namespace

} // namespace trait_setter_rules_test
