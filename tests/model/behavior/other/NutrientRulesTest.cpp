// Nutrient uptake, growth from light and element ratios, loaded from their
// elements: the amounts moved between individual and water, the light
// limit, the ratio limits with luxury and fixation, and a zero volume.

#include "PlanktonWorld.h"

#include "model/behavior/other/NutrientRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nutrient_rules_test {

using namespace othertest;
using ZylModel::BehaviorRule;

namespace {

// The volume is read from the running site's "Volume" trait.
std::string siteVolume()
{
    return siteTrait("Site volume trait", "Meadow", "Volume");
}

// The individual gains the full uptake, while the water loses it divided by the volume, because
// the water holds a concentration. An uptake of 2 in a volume of 4 takes the cell from 1 to 3 and
// the water from 10 to 9.5.
TEST(NutrientUptake, MovesTheUptakeFromTheWaterOverTheVolume)
{
    PlanktonWorld world;
    BehaviorRule *rule = world.load(ruleOf("Nutrient Uptake", param("Nutrient name", "N") +
                                                                  siteTrait("Nutrient uptake trait", "Meadow", "Uptake") +
                                                                  siteVolume()));
    ASSERT_TRUE(rule);
    EXPECT_TRUE(world.errors.empty());
    world.setWater("Uptake", 2.0f);
    world.setWater("Volume", 4.0f);
    world.setWater("N", 10.0f);
    ZylModel::IndividualImp *cell = world.add(world.vole);
    world.set(cell, "N", 1.0f);
    EXPECT_TRUE(world.run(rule, cell));
    EXPECT_FLOAT_EQ(world.quant(cell, "N"), 3.0f);
    EXPECT_FLOAT_EQ(world.water("N"), 9.5f);

    // A volume of 0 would divide by zero: nothing moves.
    world.setWater("Volume", 0.0f);
    // The skipped uptake is still a normal run: the rule returns true and the cell lives on.
    EXPECT_TRUE(world.run(rule, cell));
    EXPECT_FLOAT_EQ(world.quant(cell, "N"), 3.0f);
    EXPECT_FLOAT_EQ(world.water("N"), 9.5f);
}

// The gain is light * exp(-attenuation * depth) * growth rate, capped at the maximum. At y = 0,
// ten below the surface, that is 100 * exp(-1) * 0.01, about 0.368, or 0.2 when the maximum is
// 0.2.
TEST(GrowWithSunlight, GainsLightThatWeakensWithDepthUpToTheMaximum)
{
    struct Case
    {
        float y;
        const char *maximum;
        float gain;
    };
    // The first cell lies above the surface at 10. It gets the plain surface light, 100 * 0.01 =
    // 1. Carrying the formula on to a negative depth would give about 1.094 instead.
    const std::vector<Case> cases = {
        {10.9f, "5", 1.0f},
        {0.0f, "5", float(100.0 * std::exp(-1.0) * 0.01)},
        {0.0f, "0.2", 0.2f},
    };
    for (const Case &c : cases) {
        PlanktonWorld world;
        BehaviorRule *rule = world.load(ruleOf(
            "Grow With Sunlight", siteTrait("Sunlight trait", "Meadow", "Sun") +
                                      siteTrait("Attenuation coeff trait", "Meadow", "Atten") +
                                      param("Water surface position", "10") + param("Carbon growth rate", "0.01") +
                                      param("Max Carbon growth rate", c.maximum)));
        ASSERT_TRUE(rule);
        EXPECT_TRUE(world.errors.empty());
        world.setWater("Sun", 100.0f);
        world.setWater("Atten", 0.1f);
        ZylModel::IndividualImp *cell = world.add(world.vole, 5.0f, c.y);
        world.set(cell, "Carbon", 1.0f);
        EXPECT_TRUE(world.run(rule, cell));
        EXPECT_NEAR(world.quant(cell, "Carbon"), 1.0f + c.gain, 1e-5) << c.y << " " << c.maximum;
    }
}

// Each cell starts with 50 carbon at 10 carbon per unit of nutrient. What exceeds the ratio goes
// to the water, divided by the volume of 2. Without extras, a nutrient of 2 carries 20 carbon, so
// 30 leave and the water gains 15.
TEST(EnforceStoichiometry, TrimsToTheRatiosWithFixationAndLuxury)
{
    struct Case
    {
        std::string extra;
        float nutrient;
        float carbon, nutrientAfter, waterCarbon, waterNutrient; // the volume is 2
    };
    // With fixation at a cost of 5, fixing 2 balances both sides: (2 + 2) * 10 = 50 - 2 * 5 = 40.
    // A reference luxury of 0.5 lets 20 carbon grow to 30. In the last row carbon is the scarce
    // one: 50 carbon need 5 nutrient, the luxury of 0.2 allows 6, and the other 4 raise the water
    // by 2.
    const std::vector<Case> cases = {
        {"", 2.0f, 20.0f, 2.0f, 15.0f, 0.0f},
        {param("Max fixation rate", "1") + param("Fixation cost", "5"), 2.0f, 40.0f, 4.0f, 5.0f, 0.0f},
        {param("Reference nutrient luxury proportion", "0.5"), 2.0f, 30.0f, 2.0f, 10.0f, 0.0f},
        {param("Nutrient 1 luxury proportion", "0.2"), 10.0f, 50.0f, 6.0f, 0.0f, 2.0f},
    };
    for (const Case &c : cases) {
        PlanktonWorld world;
        BehaviorRule *rule = world.load(ruleOf("Enforce Stoichiometry", param("Nutrient 1 name", "N") +
                                                                            param("Nutrient 1 ratio", "10") +
                                                                            siteVolume() + c.extra));
        ASSERT_TRUE(rule);
        EXPECT_TRUE(world.errors.empty());
        world.setWater("Volume", 2.0f);
        ZylModel::IndividualImp *cell = world.add(world.vole);
        world.set(cell, "Carbon", 50.0f);
        world.set(cell, "N", c.nutrient);
        EXPECT_TRUE(world.run(rule, cell));
        EXPECT_FLOAT_EQ(world.quant(cell, "Carbon"), c.carbon) << c.extra;
        EXPECT_FLOAT_EQ(world.quant(cell, "N"), c.nutrientAfter) << c.extra;
        EXPECT_FLOAT_EQ(world.water("Carbon"), c.waterCarbon) << c.extra;
        EXPECT_FLOAT_EQ(world.water("N"), c.waterNutrient) << c.extra;
    }
}

// Calls the limit calculation directly, with the amounts passed in, so neither an individual nor
// the water is involved. The results are changes to apply, negative where something must be given
// up.
TEST(EnforceStoichiometry, LimitGrowthByTheScarcestNutrient)
{
    PlanktonWorld world;
    BehaviorRule *rule = world.load(ruleOf(
        "Enforce Stoichiometry", param("Nutrient 1 ratio", "10") + param("Nutrient 2 ratio", "5") +
                                     param("Nutrient 3 ratio", "100")));
    // limitGrowth is reached through the concrete class, while load returns the base type. The
    // cast also checks that the name made the expected rule.
    auto *limits = dynamic_cast<ZylModel::EnforceStoichiometryBehaviorRule *>(rule);
    ASSERT_TRUE(limits);
    // Left unset on purpose, as the call fills them in.
    float dC, d1, fixed, d2, d3;
    // Nutrient 2 supports 20 carbon, fewer than nutrient 1 (40) or 3 (100).
    limits->limitGrowth(true, true, true, dC, d1, fixed, d2, d3, 50.0f, 4.0f, 4.0f, 1.0f);
    EXPECT_FLOAT_EQ(dC, -30.0f);
    EXPECT_FLOAT_EQ(fixed, 0.0f);
    EXPECT_FLOAT_EQ(d1, -2.0f); // 20 carbon call for 2 of nutrient 1
    // The scarcest nutrient is used up completely by the 20 carbon, so nothing of it is released.
    EXPECT_FLOAT_EQ(d2, 0.0f);
    // 20 carbon at a ratio of 100 need 0.2 of nutrient 3, so 0.8 of the 1 held is surplus.
    EXPECT_FLOAT_EQ(d3, -0.8f);
    // Nothing held of nutrient 1 and nothing to divide: no value that is not a number.
    limits->limitGrowth(true, false, false, dC, d1, fixed, d2, d3, 0.0f, 0.0f, 0.0f, 0.0f);
    // Only the results for carbon and nutrient 1 are checked, since the flags leave nutrients 2
    // and 3 out of this call.
    EXPECT_TRUE(std::isfinite(dC) && std::isfinite(d1) && std::isfinite(fixed));
}

// The cell gains 20 carbon and 1 nutrient first and is limited after that. It then holds 30 carbon
// and 2 nutrient, which carry 20 carbon, or 25 with a luxury of 0.25. A luxury of 1 would allow
// 40, but only 30 are there, so nothing is cut.
TEST(MultiNutrientUptake, GainsCarbonAndNutrientUnderTheRatio)
{
    struct Case
    {
        const char *carbonLuxury;
        float carbon;
    };
    for (const Case &c : std::vector<Case>{{"0", 20.0f}, {"0.25", 25.0f}, {"1", 30.0f}}) {
        PlanktonWorld world;
        // Light 20 at the surface, so the gain is 20.
        BehaviorRule *rule = world.load(ruleOf(
            "Multi Nutrient Uptake",
            param("Nutrient 1 name", "N") + siteTrait("Nutrient 1 uptake trait", "Meadow", "Uptake") +
                siteTrait("Sunlight trait", "Meadow", "Sun") + siteTrait("Attenuation coeff trait", "Meadow", "Atten") +
                param("Carbon growth rate", "1") + param("Max Carbon growth rate", "100") +
                param("Carbon luxury proportion", c.carbonLuxury) + siteVolume() + param("Nutrient 1 ratio", "10")));
        ASSERT_TRUE(rule);
        EXPECT_TRUE(world.errors.empty());
        world.setWater("Sun", 20.0f);
        world.setWater("Uptake", 1.0f);
        world.setWater("Volume", 1.0f);
        world.setWater("N", 5.0f);
        ZylModel::IndividualImp *cell = world.add(world.vole, 5.0f, 0.0f);
        world.set(cell, "Carbon", 10.0f);
        world.set(cell, "N", 1.0f);
        EXPECT_TRUE(world.run(rule, cell));
        EXPECT_FLOAT_EQ(world.quant(cell, "Carbon"), c.carbon) << c.carbonLuxury;
        EXPECT_FLOAT_EQ(world.quant(cell, "N"), 2.0f);
        EXPECT_FLOAT_EQ(world.water("N"), 4.0f);
        // Unlike in Enforce Stoichiometry, carbon cut by the ratio does not go into the water: it
        // stays at 0 even in the first case, where 10 are cut.
        EXPECT_FLOAT_EQ(world.water("Carbon"), 0.0f);
    }
}

} // namespace

} // namespace nutrient_rules_test
