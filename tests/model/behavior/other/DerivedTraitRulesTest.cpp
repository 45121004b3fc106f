// Rules that derive a trait from other values, loaded from their elements:
// the function table, where the independent value comes from, population
// counts, ratios and distances; no write of a value that is not a number.

#include "PlanktonWorld.h"

#include "model/param/StringParameters.h"

#include "jovTools/values/jovValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace derived_trait_rules_test {

using namespace othertest;
using ZylModel::BehaviorRule;

namespace {

// Names are matched with their case: "From Other Trait" but "from Population Density". The last
// two rows swap the capital and must produce no rule.
TEST(DerivedTraitRuleNames, KindsAreMadeByTheirExactNamesWithTheirParameters)
{
    PlanktonWorld world;
    struct Case
    {
        const char *name;
        bool made;
        // Listed in the order in which the rule returns its parameters, since whole vectors are
        // compared; a missing, extra or moved parameter fails the test.
        std::vector<const char *> parameters;
    };
    const std::vector<Case> cases = {
        {"Set Trait From Other Trait",
         true,
         {"Dependent trait", "Independent trait", "Independent site trait", "Independent site trait name", "Function",
          "Parameter1", "Parameter2", "Parameter1 trait"}},
        {"Set Trait from Population Density",
         true,
         {"Dependent trait", "Species for independent variable", "Function", "Parameter1", "Parameter2",
          "Parameter1 trait"}},
        {"Set Trait Ratio", true, {"Reference trait", "Dependent trait", "Ratio"}},
        {"Calculate Individual Distance", true, {"Reference trait", "Distance trait"}},
        {"Set Trait From Population Density", false, {}},
        {"Set Trait from Other Trait", false, {}},
    };
    for (const Case &c : cases) {
        std::vector<jovString> errors;
        // The rule is made directly and not through world.load, so the test owns it and has to
        // delete it.
        std::unique_ptr<BehaviorRule> made(
            BehaviorRule::makeBehaviorRule(c.name, "Nick", &world, &world.vole, &errors));
        EXPECT_EQ(bool(made), c.made) << c.name;
        // For an unknown name the null result is the expected outcome, and there is nothing more
        // to inspect.
        if (!made)
            continue;
        EXPECT_EQ(made->getRuleName(), jovString(c.name));
        std::vector<jovString> names;
        for (jovTools::jovValue *parameter : made->getParameters())
            names.push_back(parameter->getName());
        EXPECT_EQ(names, std::vector<jovString>(c.parameters.begin(), c.parameters.end())) << c.name;
    }
}

// Size starts at 10, x is the vole's Energy, p1 varies and Parameter2 is fixed at 1. Parameter2
// shows only in Linear: 3 x 2 + 1 = 7, while Add gives 10 + 2.5 = 12.5 without it.
TEST(SetTraitFromOtherTrait, FunctionTableFromAnotherTrait)
{
    struct Case
    {
        const char *function;
        float x;
        const char *p1;
        float expected; // the dependent trait starts at 10
    };
    // The plain fraction functions keep the sign: -2.75 has fraction -0.75, so adding gives 9.25.
    // The Pos ones measure up from the next lower whole number: -2.75 gives 0.25, and -2 gives a
    // full 1, hence 11. The proportion rows scale x by the part of p1 after the point: 4 x 0.5
    // gives 12, and p1 of 3 leaves 10. A zero divisor or an unknown name, "linear" included, also
    // leaves 10.
    const std::vector<Case> cases = {
        {"Linear", 3.0f, "2", 7.0f},          {"linear", 3.0f, "2", 10.0f},
        {"Add", 2.5f, "0", 12.5f},            {"Subtract", 2.5f, "0", 7.5f},
        {"AddFraction", 2.75f, "0", 10.75f},  {"AddFraction", -2.75f, "0", 9.25f},
        {"SubtractFraction", 2.75f, "0", 9.25f},
        {"AddFractionPos", -2.75f, "0", 10.25f}, {"AddFractionPos", -2.0f, "0", 11.0f},
        {"SubtractFractionPos", -0.25f, "0", 9.25f},
        {"AddProportion", 4.0f, "1.5", 12.0f}, {"AddProportion", 4.0f, "3", 10.0f},
        {"SubtractProportion", 4.0f, "1.25", 9.0f},
        {"Divide", 4.0f, "0", 2.5f},          {"Divide", 0.0f, "0", 10.0f},
        {"Equal", 3.5f, "0", 3.5f},           {"function", 3.5f, "0", 10.0f},
    };
    for (const Case &c : cases) {
        PlanktonWorld world;
        BehaviorRule *rule = world.load(ruleOf(
            "Set Trait From Other Trait", speciesTrait("Dependent trait", "Vole", "Size") +
                                              speciesTrait("Independent trait", "Vole", "Energy") +
                                              param("Function", c.function) + param("Parameter1", c.p1) +
                                              param("Parameter2", "1")));
        ASSERT_TRUE(rule);
        EXPECT_TRUE(world.errors.empty());
        ZylModel::IndividualImp *vole = world.add(world.vole);
        vole->setQuantTraitValue(world.energy, c.x);
        // The run succeeds even when the function is unknown or the divisor is zero; such a case
        // shows only in the unchanged trait.
        EXPECT_TRUE(world.run(rule, vole));
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), c.expected) << c.function << " " << c.x;
    }
}

// Energy is 5 by default, so Add takes Size from 10 to 15 and Subtract brings it back to 10. A
// rule that held on to the function it was loaded with would reach 20 instead.
TEST(SetTraitFromOtherTrait, AFunctionChangedWhileRunningTakesEffectAtTheNextUse)
{
    PlanktonWorld world;
    BehaviorRule *rule = world.load(ruleOf("Set Trait From Other Trait",
                                           speciesTrait("Dependent trait", "Vole", "Size") +
                                               speciesTrait("Independent trait", "Vole", "Energy") +
                                               param("Function", "Add")));
    ASSERT_TRUE(rule);
    ZylModel::IndividualImp *vole = world.add(world.vole);
    EXPECT_TRUE(world.run(rule, vole));
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), 15.0f);
    ZylModel::StringParameter *function = nullptr;
    for (jovTools::jovValue *parameter : rule->getParameters())
        if (parameter->getName() == "Function")
            function = dynamic_cast<ZylModel::StringParameter *>(parameter);
    // Null here means either that no parameter is called "Function" or that it is not a string
    // parameter; both must stop the test before the pointer is used.
    ASSERT_TRUE(function);
    // The edit goes through the rule's own parameter object, without loading the rule again.
    ASSERT_TRUE(function->setString("Subtract"));
    EXPECT_TRUE(world.run(rule, vole));
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), 10.0f);
}

TEST(SetTraitFromOtherTrait, IndependentValueAndFirstParameterSources)
{
    PlanktonWorld world;
    // The named site's trait, then the current site's trait by name; p1 from a trait.
    BehaviorRule *fromSite = world.load(ruleOf(
        "Set Trait From Other Trait", speciesTrait("Dependent trait", "Vole", "Size") +
                                          siteTrait("Independent site trait", "Meadow", "Rain") +
                                          param("Function", "Linear") + param("Parameter1", "100") +
                                          speciesTrait("Parameter1 trait", "Vole", "Dist")));
    // Only the trait's name is given, with no site, so the value comes from the site the vole is
    // run on.
    BehaviorRule *byName = world.load(ruleOf("Set Trait From Other Trait",
                                             speciesTrait("Dependent trait", "Vole", "Size") +
                                                 param("Independent site trait name", "Visits") +
                                                 param("Function", "Equal")));
    ASSERT_TRUE(fromSite && byName);
    EXPECT_TRUE(world.errors.empty());
    ZylModel::IndividualImp *vole = world.add(world.vole);
    // Dist replaces the typed Parameter1 of 100: the result is 2 x 3 = 6, where the typed number
    // would give 200. Parameter2 is left out and adds nothing.
    world.set(vole, "Dist", 3.0f);
    EXPECT_TRUE(world.run(fromSite, vole));
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), 6.0f); // Rain 2 x 3
    // Visits is set to 4 so that the result differs from the 6 left in Size by the rule before;
    // otherwise a run that wrote nothing could pass.
    world.setWater("Visits", 4.0f);
    EXPECT_TRUE(world.run(byName, vole));
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), 4.0f);
}

// 1e30 x 1e30 is 1e60, far above the largest float of about 3.4e38, so the product cannot be
// stored as a finite value. The rule then keeps the old Size of 10 and still reports success.
TEST(SetTraitFromOtherTrait, NeverWritesAValueThatIsNotANumber)
{
    PlanktonWorld world;
    BehaviorRule *rule = world.load(ruleOf("Set Trait From Other Trait",
                                           speciesTrait("Dependent trait", "Vole", "Size") +
                                               speciesTrait("Independent trait", "Vole", "Energy") +
                                               param("Function", "Linear") + param("Parameter1", "1e30")));
    ASSERT_TRUE(rule);
    ZylModel::IndividualImp *vole = world.add(world.vole);
    vole->setQuantTraitValue(world.energy, 1e30f);
    EXPECT_TRUE(world.run(rule, vole));
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), 10.0f);
}

// The count of three moss plants takes the place of x. It is a whole number, so AddFraction has
// nothing to add and Size stays 10.
TEST(SetTraitFromPopulation, UsesTheCountOfTheSpeciesAtTheSite)
{
    struct Case
    {
        const char *species;
        const char *function;
        float expected; // the dependent trait starts at 10; three moss plants
    };
    const std::vector<Case> cases = {
        {"Moss", "Equal", 3.0f},
        {"Moss", "Add", 13.0f},
        {"Moss", "AddFraction", 10.0f},
        {"Moss", "SubtractFraction", 10.0f}, // not one of this rule's functions
        {"Moss", "Linear", 7.0f},            // 3 x 2 + 1
        {"", "Equal", 10.0f},
    };
    for (const Case &c : cases) {
        PlanktonWorld world;
        // An empty name leaves the whole parameter out of the element. No species is then
        // different from a count of zero: Equal would write 0 for a zero count, but Size stays 10.
        const std::string species = *c.species ? param("Species for independent variable", c.species) : "";
        BehaviorRule *rule =
            world.load(ruleOf("Set Trait from Population Density",
                              speciesTrait("Dependent trait", "Vole", "Size") + species +
                                  param("Function", c.function) + param("Parameter1", "2") + param("Parameter2", "1")));
        ASSERT_TRUE(rule);
        // Loading reports no error for a missing species or for a function this rule lacks; both
        // appear only as an unchanged trait when the rule runs.
        EXPECT_TRUE(world.errors.empty()) << c.function;
        for (int i = 0; i < 3; ++i)
            world.add(world.moss);
        // The vole shares the site with the moss, yet Equal still gives 3 and not 4, so only the
        // named species is counted.
        ZylModel::IndividualImp *vole = world.add(world.vole);
        EXPECT_TRUE(world.run(rule, vole));
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), c.expected) << c.species << " " << c.function;
    }
}

// With Energy at 4, a ratio of 1 gives 4 and a ratio of 2 gives 2. A ratio of 0 skips the division
// and leaves Size at its starting 10.
TEST(SetTraitRatio, DividesByTheRatioAndIgnoresZero)
{
    for (const auto &c : std::vector<std::pair<const char *, float>>{{"1", 4.0f}, {"2", 2.0f}, {"0", 10.0f}}) {
        PlanktonWorld world;
        BehaviorRule *rule =
            world.load(ruleOf("Set Trait Ratio", speciesTrait("Reference trait", "Vole", "Energy") +
                                                     speciesTrait("Dependent trait", "Vole", "Size") +
                                                     param("Ratio", c.first)));
        ASSERT_TRUE(rule);
        ZylModel::IndividualImp *vole = world.add(world.vole);
        vole->setQuantTraitValue(world.energy, 4.0f);
        EXPECT_TRUE(world.run(rule, vole));
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), c.second) << c.first;
    }
}

// The vole stands at (5, 5) and both targets lie at (8, 9), so the offsets of 3 and 4 give a
// distance of exactly 5.
TEST(CalculateIndividualDistance, MeasuresToTheFirstListedIndividualOrAPosition)
{
    PlanktonWorld world;
    BehaviorRule *toMate = world.load(ruleOf("Calculate Individual Distance",
                                             speciesTrait("Reference trait", "Vole", "Mate") +
                                                 speciesTrait("Distance trait", "Vole", "Dist")));
    BehaviorRule *toHome = world.load(ruleOf("Calculate Individual Distance",
                                             speciesTrait("Reference trait", "Vole", "Home") +
                                                 speciesTrait("Distance trait", "Vole", "Dist")));
    // The distance target here is a discrete trait, which cannot hold a number. Loading accepts
    // it, and the run below must leave the colour alone.
    BehaviorRule *discrete = world.load(ruleOf("Calculate Individual Distance",
                                               speciesTrait("Reference trait", "Vole", "Home") +
                                                   speciesTrait("Distance trait", "Vole", "Colour")));
    ASSERT_TRUE(toMate && toHome && discrete);
    EXPECT_TRUE(world.errors.empty());
    ZylModel::IndividualImp *vole = world.add(world.vole, 5.0f, 5.0f);
    // No distance can be negative, so -1 shows that nothing was written, which a starting value of
    // 0 could not.
    world.set(vole, "Dist", -1.0f);
    // An empty list changes nothing.
    EXPECT_TRUE(world.run(toMate, vole));
    EXPECT_FLOAT_EQ(world.quant(vole, "Dist"), -1.0f);
    ZylModel::IndividualImp *mate = world.add(world.vole, 8.0f, 9.0f);
    world.link(vole, "Mate", mate);
    EXPECT_TRUE(world.run(toMate, vole));
    EXPECT_FLOAT_EQ(world.quant(vole, "Dist"), 5.0f);
    // Both rules should give 5, so the result of the first must be cleared; otherwise the second
    // could do nothing and still pass.
    world.set(vole, "Dist", -1.0f);
    EXPECT_TRUE(world.run(toHome, vole)); // home (8, 9)
    EXPECT_FLOAT_EQ(world.quant(vole, "Dist"), 5.0f);
    EXPECT_TRUE(world.run(discrete, vole));
    // Still the default colour: the run succeeded without writing to the discrete trait.
    EXPECT_EQ(vole->getDiscreteTraitValue(world.colour), jovString("Brown"));
}

} // namespace

} // namespace derived_trait_rules_test
