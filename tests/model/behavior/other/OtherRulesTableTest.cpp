// Every name of the other-rules table makes its rule, which loads from its
// element, runs with its defaults and writes an element that loads again;
// a chain of the per-step rules runs without allocating.

#include "PlanktonWorld.h"

#include "jovTools/values/jovValue.h"

#include <gtest/gtest.h>

#include <sstream>

#include "AllocationCounter.h"

namespace other_rules_table_test {

using namespace othertest;
using ZylModel::BehaviorRule;

namespace {

// Written out by hand, so a new rule is not covered by the round trip until its name is added
// here. The names must match exactly, including their uneven capitals. The list is built once, on
// the first call, and returned by reference.
const std::vector<const char *> &otherRuleNames()
{
    static const std::vector<const char *> names = {
        "Cost of Living", "Boost Energy", "Custom Increment Trait", "Constant Trait Change",
        "Change Site Trait Value", "Limit Trait", "Flap", "Nutrient Uptake", "Multi Nutrient Uptake",
        "Enforce Stoichiometry", "Grow With Sunlight", "Animate", "Proportional Trait Change",
        "Set Trait From Other Trait", "Set Trait from Population Density", "Change Species",
        "Trait Threshold Change Species", "Disease Spread", "Trait Spread to Neighbors",
        "Calculate Individual Distance", "Find Unoccupied Nest", "Set Discrete Trait To",
        "Set Quantitative Trait To", "Set Slider Trait", "Set Trait From Distribution", "Set Trait Ratio",
        "Fire Spread", "Set Position Trait", "Set Position Trait To", "Correlate Traits",
        "Probabilistic Change Stage", "Set Encounter Rate", "Infect With Parasite", "Parasite Reproduction",
        "Set Boundary Layer Velocity", "Acclimate Trait"};
    return names;
}

// The element made for the rule belongs to the caller, so it is held here and freed once its text
// has been taken.
std::string written(BehaviorRule *rule)
{
    std::unique_ptr<jovXMLElement> element(rule->makeXMLRepresentation());
    std::ostringstream out;
    element->write(&out, 0);
    return out.str();
}

// A round trip for each name: load with no parameters at all, run, write, load the written text,
// and write again. Leaving out every parameter must not be an error, so each rule has to cope with
// its defaults alone.
TEST(OtherRuleTable, EveryNameLoadsRunsAndWritesBack)
{
    for (const char *name : otherRuleNames()) {
        // A new world for each name, so the traits one rule changes and the errors it reports
        // cannot reach the next.
        PlanktonWorld world;
        BehaviorRule *rule = world.load(ruleOf(name));
        ASSERT_TRUE(rule) << name;
        EXPECT_TRUE(world.errors.empty()) << name;
        EXPECT_EQ(rule->getRuleName(), jovString(name));
        ZylModel::IndividualImp *vole = world.add(world.vole);
        // Defaults bind nothing: a run changes at most the individual.
        world.run(rule, vole);
        // Written after the run, so the text also shows the rule as a run leaves it.
        const std::string text = written(rule);
        BehaviorRule *again = world.load(text);
        ASSERT_TRUE(again) << name << "\n" << text;
        EXPECT_EQ(again->getRuleName(), jovString(name));
        EXPECT_EQ(again->getParameters().size(), rule->getParameters().size()) << name;
        // Equal text from both rules means that what was written is also what is read back. The
        // name in each message tells which rule of the loop failed.
        EXPECT_EQ(written(again), text) << name;
    }
}

// Covers rules that read and write traits of the individual and of the water in one chain, so
// later rules work on values that earlier ones have just changed. The order of the elements is the
// order of the chain.
TEST(OtherRuleTable, PerStepRulesRunWithoutAllocating)
{
    if (!allocationcount::active)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    PlanktonWorld world;
    // Shared by the three nutrient rules below, which all need the volume to turn amounts into
    // concentrations.
    const std::string volume = siteTrait("Site volume trait", "Meadow", "Volume");
    BehaviorRule *chain = world.load(
        "<BehaviorRule>" +
        ruleOf("Set Trait From Other Trait", speciesTrait("Dependent trait", "Vole", "Dist") +
                                                 speciesTrait("Independent trait", "Vole", "Size") +
                                                 param("Function", "Linear") + param("Parameter1", "0.5")) +
        ruleOf("Set Trait Ratio", speciesTrait("Reference trait", "Vole", "Size") +
                                      speciesTrait("Dependent trait", "Vole", "Fe") + param("Ratio", "2")) +
        ruleOf("Nutrient Uptake", param("Nutrient name", "N") + siteTrait("Nutrient uptake trait", "Meadow", "Uptake") +
                                      volume) +
        ruleOf("Grow With Sunlight", siteTrait("Sunlight trait", "Meadow", "Sun") +
                                         siteTrait("Attenuation coeff trait", "Meadow", "Atten") +
                                         param("Carbon growth rate", "0.01") + param("Max Carbon growth rate", "1")) +
        ruleOf("Enforce Stoichiometry", param("Nutrient 1 name", "N") + param("Nutrient 1 ratio", "10") + volume) +
        ruleOf("Multi Nutrient Uptake", param("Nutrient 1 name", "P") + param("Nutrient 1 ratio", "5") + volume) +
        ruleOf("Disease Spread", speciesTrait("Disease state trait", "Vole", "Disease")) +
        ruleOf("Set Slider Trait", speciesTrait("Trait", "Vole", "Light")) +
        ruleOf("Correlate Traits", speciesTrait("Trait 1", "Vole", "Light") + speciesTrait("Trait 2", "Vole", "Fe") +
                                       speciesTrait("Trait 1 raw", "Vole", "N") +
                                       speciesTrait("Trait 2 raw", "Vole", "P") +
                                       param("Correlation coefficient", "0.5")) +
        ruleOf("Set Boundary Layer Velocity", speciesTrait("Speed trait", "Vole", "Light") + param("Max X", "50") +
                                                  param("Boundary layer size", "3") + param("Normal speed", "2")) +
        ruleOf("Animate", speciesTrait("Trait to increment", "Vole", "Energy") + param("Number of images", "4")) +
        ruleOf("Probabilistic Change Stage", speciesTrait("Stage trait", "Vole", "Colour") +
                                                 param("From stage", "Grey") + param("To stage", "Brown")) +
        "</BehaviorRule>");
    ASSERT_TRUE(chain);
    EXPECT_TRUE(world.errors.empty());
    // Chosen so that the water hardly changes: 20 cells over 21 rounds take up 0.01 each time,
    // which in a volume of 100 lowers N by only 0.042 out of 1000.
    world.setWater("Volume", 100.0f);
    world.setWater("Uptake", 0.01f);
    world.setWater("N", 1000.0f);
    world.setWater("Sun", 10.0f);
    std::vector<ZylModel::IndividualImp *> cells;
    for (int i = 0; i < 20; ++i) {
        cells.push_back(world.add(world.vole, float(i), 5.0f));
        // Starts each cell within both ratios: 1 N at a ratio of 10 carries 10 carbon, and 1 P at
        // a ratio of 5 carries just these 5.
        world.set(cells.back(), "Carbon", 5.0f);
        world.set(cells.back(), "N", 1.0f);
        world.set(cells.back(), "P", 1.0f);
    }
    // A first round outside the count, so that only repeated steps have to be free of allocations.
    for (ZylModel::IndividualImp *cell : cells)
        world.run(chain, cell);
    allocationcount::allocations = 0;
    allocationcount::counting = true;
    for (int step = 0; step < 20; ++step)
        for (ZylModel::IndividualImp *cell : cells)
            world.run(chain, cell);
    allocationcount::counting = false;
    EXPECT_EQ(allocationcount::allocations.load(), 0);
    // Guards against a chain that trims all carbon away, which would leave the counted steps with
    // little to work on.
    EXPECT_GT(world.quant(cells.front(), "Carbon"), 0.0f);
}

} // namespace

} // namespace other_rules_table_test
