// Cost of Living, Energy Death and Trait Threshold Death answer the engine's
// own individual on a short path: the number is read (and written) in place
// where its trait's hint finds it. An individual of a derived class, or one
// whose trait hint points elsewhere, takes the general path. Every way must
// give the same answer, the same value and the same death.

#include "BehaviorWorld.h"

#include "model/organism/IndividualImp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace energy_rules_path_test {

using namespace behtest;

namespace {

enum class Way { Short, HintElsewhere, HintBeyond, OwnClass };
const Way kWays[] = {Way::Short, Way::HintElsewhere, Way::HintBeyond, Way::OwnClass};

const char *wayName(Way way)
{
    switch (way) {
    case Way::Short:
        return "short";
    case Way::HintElsewhere:
        return "hint on another slot";
    case Way::HintBeyond:
        return "hint beyond the slots";
    case Way::OwnClass:
        return "derived class";
    }
    return "";
}

ZylModel::IndividualImp *makeIn(World &world, ZylModel::SpeciesImp &species, Way way)
{
    // Of a derived class, rules reach it through the general cast.
    return world.add(species, 10, 10, way == Way::OwnClass);
}

// Points the trait's hint where the way wants it, just before the rule runs.
void aimHint(ZylModel::IndividualImp *individual, ZylModel::Trait *trait, Way way)
{
    individual->getQuantTraitValue(trait); // leaves the hint on the trait's own slot
    if (way == Way::HintElsewhere)
        trait->setSlotHint((trait->slotHint() + 1) % 3);
    else if (way == Way::HintBeyond)
        trait->setSlotHint(40);
}

bool sameNumber(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(EnergyRulesPaths, EveryWayGivesTheSameAnswerValueAndDeath)
{
    struct Case
    {
        const char *label;
        std::string rule;
        bool mouse; // the mouse's energy is bounded to [0, 4]; the vole's is not
        float before;
        bool answer;
        float after;
    };
    const std::string costDies =
        rule("Cost of Living", param("Cost of living per timestep", "1") + param("Die at 0?", "true"));
    const std::string costOnly = rule("Cost of Living", param("Cost of living per timestep", "1.5"));
    const std::string gain = rule("Cost of Living", param("Cost of living per timestep", "-10"));
    const std::string energyDeath = rule("Energy Death");
    const std::string atOrBelow =
        rule("Trait Threshold Death", traitParam("Death trait", "Vole", "Energy") + param("Trait value", "1") +
                                          param("Above Max?", "false"));
    const std::string atOrAbove =
        rule("Trait Threshold Death", traitParam("Death trait", "Vole", "Energy") + param("Trait value", "1") +
                                          param("Above Max?", "true"));
    const std::vector<Case> cases = {
        {"cost, some left", costDies, false, 0.5f, true, -0.5f},
        {"cost, none left before", costDies, false, 0.0f, false, -1.0f},
        {"cost, below zero before", costDies, false, -2.0f, false, -3.0f},
        {"cost, not a number", costDies, false, kNaN, true, kNaN},
        {"cost without death", costOnly, false, 0.0f, true, -1.5f},
        {"cost, bounded below", costOnly, true, 1.0f, true, 0.0f},
        {"cost, bounded above", gain, true, 1.0f, true, 4.0f},
        {"cost, bounded, none before", costDies, true, 0.0f, false, 0.0f},
        {"energy death, some left", energyDeath, false, 0.01f, true, 0.01f},
        {"energy death, exactly none", energyDeath, false, 0.0f, false, 0.0f},
        {"energy death, below zero", energyDeath, false, -5.0f, false, -5.0f},
        {"energy death, not a number", energyDeath, false, kNaN, true, kNaN},
        {"energy death, bounded", energyDeath, true, 0.0f, false, 0.0f},
        {"threshold at the value (below)", atOrBelow, false, 1.0f, false, 1.0f},
        {"threshold above (below)", atOrBelow, false, 1.5f, true, 1.5f},
        {"threshold at the value (above)", atOrAbove, false, 1.0f, false, 1.0f},
        {"threshold below (above)", atOrAbove, false, 0.5f, true, 0.5f},
        {"threshold, not a number", atOrBelow, false, kNaN, true, kNaN},
    };
    for (const Case &c : cases) {
        for (Way way : kWays) {
            World world;
            ZylModel::TraitCreationInfo bounded;
            bounded.name = "Energy";
            bounded.traitType = ZylModel::QuantTraitType;
            bounded.initType = ZylModel::DefaultValueInit;
            bounded.bounded = true;
            bounded.minValue = 0.0f;
            bounded.maxValue = 4.0f;
            bounded.defaultValue = 2.0f;
            world.mouse.addTrait(&bounded, -1);
            ZylModel::SpeciesImp &species = c.mouse ? world.mouse : world.vole;
            ZylModel::Trait *energy = species.getEnergyTrait();
            ASSERT_TRUE(energy);
            ZylModel::BehaviorRule *loaded = world.load(c.rule);
            ASSERT_TRUE(loaded) << c.label;
            const std::string label = std::string(c.label) + ", " + wayName(way);

            ZylModel::IndividualImp *individual = makeIn(world, species, way);
            ASSERT_TRUE(individual->hasTraitValue(energy));
            individual->setQuantTraitValue(energy, c.before);
            ASSERT_TRUE(sameNumber(individual->getQuantTraitValue(energy), c.before)) << label;

            // Without a running site nobody dies, whatever the value.
            aimHint(individual, energy, way);
            EXPECT_TRUE(loaded->doRules(individual, nullptr)) << label;
            EXPECT_TRUE(individual->isAlive()) << label;
            individual->setQuantTraitValue(energy, c.before);

            aimHint(individual, energy, way);
            EXPECT_EQ(world.run(loaded, individual), c.answer) << label;
            EXPECT_EQ(individual->isAlive(), c.answer) << label;
            EXPECT_TRUE(sameNumber(individual->getQuantTraitValue(energy), c.after))
                << label << ": " << individual->getQuantTraitValue(energy);
            EXPECT_EQ(world.site->getPopSize(&species), c.answer ? 1 : 0) << label;
        }
    }
}

// A rule met by an individual of a species without the trait it reads, or
// a threshold on a trait that is no number, does nothing on any way.
TEST(EnergyRulesPaths, MissingOrOtherTraitsChangeNothing)
{
    const std::vector<std::pair<const char *, std::string>> rules = {
        {"cost", rule("Cost of Living", param("Cost of living per timestep", "1") + param("Die at 0?", "true"))},
        {"energy death", rule("Energy Death")},
        {"threshold on a state", rule("Trait Threshold Death", traitParam("Death trait", "Mouse", "Browsed") +
                                                                   param("Trait value", "1") +
                                                                   param("Above Max?", "false"))},
        {"threshold, no trait", rule("Trait Threshold Death", param("Trait value", "1e38"))},
    };
    for (const auto &r : rules) {
        for (Way way : {Way::Short, Way::OwnClass}) {
            World world;
            ZylModel::BehaviorRule *loaded = world.load(r.second, &world.mouse);
            ASSERT_TRUE(loaded) << r.first;
            ZylModel::IndividualImp *mouse = makeIn(world, world.mouse, way);
            EXPECT_TRUE(world.run(loaded, mouse)) << r.first << ", " << wayName(way);
            EXPECT_TRUE(mouse->isAlive()) << r.first << ", " << wayName(way);
        }
    }
}

} // namespace

} // namespace energy_rules_path_test
