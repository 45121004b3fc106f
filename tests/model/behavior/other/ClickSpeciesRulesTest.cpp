// Click counting, animation and species-change rules loaded from their
// elements.

#include "PlanktonWorld.h"

#include "model/core/ZylModelException.h"
#include "model/organism/Draws.h"

#include <gtest/gtest.h>

namespace click_species_rules_test {

using namespace othertest;
using ZylModel::BehaviorRule;

namespace {

// A constant draw just under 1 makes the probability cases below certain: 0.999 is below 1 and 5,
// so the change happens, and above 0, so it does not.
float clickSpeciesDraw()
{
    return 0.999f;
}

// N starts at 1 with a limit P of 3. The first run takes N to 2 and the vole lives; the second
// takes it to 3 and the vole is removed. Visits goes up on both runs, Rain only on the one that
// kills.
TEST(CustomIncrementTrait, CountsClicksAndRemovesAtTheLimit)
{
    PlanktonWorld world;
    BehaviorRule *rule = world.load(ruleOf(
        "Custom Increment Trait", speciesTrait("Trait to increment", "Vole", "N") +
                                      speciesTrait("Max value trait", "Vole", "P") +
                                      siteTrait("Clicks trait", "Meadow", "Visits") +
                                      siteTrait("Kills trait", "Meadow", "Rain")));
    ASSERT_TRUE(rule);
    EXPECT_TRUE(world.errors.empty());
    // Rain doubles as the kill counter here, so it has to start from a known zero.
    world.setWater("Rain", 0.0f);
    ZylModel::IndividualImp *vole = world.add(world.vole);
    world.set(vole, "N", 1.0f);
    world.set(vole, "P", 3.0f);
    EXPECT_TRUE(world.run(rule, vole));
    EXPECT_FLOAT_EQ(world.quant(vole, "N"), 2.0f);
    // Reaching the limit is enough, it need not be passed: N goes from 2 to 3, which equals P. The
    // false result goes together with the removal.
    EXPECT_FALSE(world.run(rule, vole));
    EXPECT_FALSE(vole->isAlive());
    EXPECT_FLOAT_EQ(world.water("Visits"), 2.0f);
    EXPECT_FLOAT_EQ(world.water("Rain"), 1.0f);
    // Without an individual only the click is counted.
    EXPECT_TRUE(rule->doRules(nullptr, world.site.get()));
    EXPECT_FLOAT_EQ(world.water("Visits"), 3.0f);
    EXPECT_FLOAT_EQ(world.water("Rain"), 1.0f);
}

TEST(FlapAndAnimate, StepThroughTheirCycles)
{
    PlanktonWorld world;
    // The trait starts at "4", so the first expected step is the wrap to "1".
    world.addDiscreteTrait(world.vole, "Wing", {"0", "1", "2", "3", "4"}, "4");
    BehaviorRule *flap = world.load(ruleOf("Flap", speciesTrait("Flap position trait", "Vole", "Wing")));
    ASSERT_TRUE(flap);
    ZylModel::IndividualImp *bird = world.add(world.vole);
    for (const char *expected : {"1", "2", "3", "4", "1"}) {
        EXPECT_TRUE(world.run(flap, bird));
        EXPECT_EQ(bird->getDiscreteTraitValue(jovString("Wing")), jovString(expected));
    }
    // "0" lies outside the cycle: the rule succeeds but leaves it alone, and the wrap from "4"
    // skips it.
    bird->setDiscreteTraitValue(jovString("Wing"), "0");
    EXPECT_TRUE(world.run(flap, bird));
    EXPECT_EQ(bird->getDiscreteTraitValue(jovString("Wing")), jovString("0"));
    // A species without the trait cannot be set: the step fails.
    ZylModel::IndividualImp *moss = world.add(world.moss);
    EXPECT_THROW(world.run(flap, moss), ZylModel::ZylModelException);

    struct Case
    {
        const char *images;
        float from, to;
    };
    // The value grows by 1 unless its whole part is the last image index, when it returns to 0.
    // With 4 images both 3 and 3.7 go to 0, while 1.5 becomes 2.5. With 1 image, 0 stays 0, but 5
    // is already past the last index and becomes 6.
    const std::vector<Case> cases = {{"4", 3.0f, 0.0f}, {"4", 3.7f, 0.0f}, {"4", 1.5f, 2.5f},
                                     {"1", 0.0f, 0.0f}, {"1", 5.0f, 6.0f}, {"0", 0.0f, 1.0f}};
    for (const Case &c : cases) {
        BehaviorRule *animate = world.load(ruleOf(
            "Animate", speciesTrait("Trait to increment", "Vole", "Dist") + param("Number of images", c.images)));
        ASSERT_TRUE(animate);
        world.set(bird, "Dist", c.from);
        EXPECT_TRUE(world.run(animate, bird));
        EXPECT_FLOAT_EQ(world.quant(bird, "Dist"), c.to) << c.images << " " << c.from;
    }
}

TEST(ChangeSpecies, ReplacesTheIndividualAtItsPosition)
{
    struct Case
    {
        std::string rule;
        float dist;
        bool changed;
    };
    // The threshold rows show that the limit is inclusive: 9.9 keeps the vole and 10 changes it.
    // With "Above Max?" false, 10.5 is on the wrong side and nothing changes.
    const std::vector<Case> cases = {
        {ruleOf("Change Species", param("Species", "Moss") + param("Transition probability", "1")), 0, true},
        {ruleOf("Change Species", param("Species", "Moss") + param("Transition probability", "0")), 0, false},
        {ruleOf("Change Species", param("Species", "Moss") + param("Transition probability", "5")), 0, true},
        // Already of the target species.
        {ruleOf("Change Species", param("Species", "Vole") + param("Transition probability", "1")), 0, false},
        {ruleOf("Trait Threshold Change Species", param("Species", "Moss") +
                                                      speciesTrait("Death trait", "Vole", "Dist") +
                                                      param("Trait value", "10")),
         9.9f, false},
        {ruleOf("Trait Threshold Change Species", param("Species", "Moss") +
                                                      speciesTrait("Death trait", "Vole", "Dist") +
                                                      param("Trait value", "10")),
         10.0f, true},
        {ruleOf("Trait Threshold Change Species", param("Species", "Moss") +
                                                      speciesTrait("Death trait", "Vole", "Dist") +
                                                      param("Trait value", "10") + param("Above Max?", "false")),
         10.5f, false},
    };
    ZylModel::Draws::setUniformSource(&clickSpeciesDraw);
    for (const Case &c : cases) {
        // A new world for each case keeps the moss count at zero before the run.
        PlanktonWorld world;
        BehaviorRule *rule = world.load(c.rule);
        ASSERT_TRUE(rule) << c.rule;
        EXPECT_TRUE(world.errors.empty()) << c.rule;
        ZylModel::IndividualImp *vole = world.add(world.vole, 12.0f, 34.0f);
        world.set(vole, "Dist", c.dist);
        // A replaced vole counts as gone, so the run returns false exactly when the species
        // changed.
        EXPECT_EQ(world.run(rule, vole), !c.changed) << c.rule;
        EXPECT_EQ(vole->isAlive(), !c.changed) << c.rule;
        // This must stop the test on a mismatch, because front() below needs a list that is not
        // empty.
        ASSERT_EQ(world.site->getPopSize(&world.moss), c.changed ? 1 : 0) << c.rule;
        if (c.changed) {
            EXPECT_EQ(world.site->getIndividuals(&world.moss)->front()->getPosition(), jovPosition(12.0f, 34.0f));
        }
    }
    ZylModel::Draws::setUniformSource(nullptr);
}

} // namespace

} // namespace click_species_rules_test
