// Energy and simple trait-change rules loaded from their elements: names,
// parameters, energy cost and death, boosts, constant and random changes,
// site traits, limits, proportional changes, and a run without allocation.

#include "OtherRulesWorld.h"

#include "model/behavior/other/EnergyTraitRules.h"

#include "jovTools/calc/jovRandom.h"
#include "jovTools/values/jovValue.h"

#include <gtest/gtest.h>

#include <cmath>

#include "AllocationCounter.h"

namespace energy_trait_rules_test {

using namespace othertest;
using ZylModel::BehaviorRule;

namespace {

// Calls the factory directly instead of loading an element. Each near miss differs from a real
// name in one small way: a lower-case letter, a trailing space, or all lower case. So the lookup
// must neither fold case nor trim.
TEST(OtherRuleNames, KindsAreMadeByTheirExactNames)
{
    // Building the world registers the behaviour rules, so it has to come before the first call of
    // makeBehaviorRule.
    World world;
    struct Case
    {
        const char *name;
        bool made;
        std::vector<const char *> parameters;
    };
    const std::vector<Case> cases = {
        {"Cost of Living", true, {"Cost of living per timestep", "Die at 0?"}},
        {"Boost Energy", true, {"Energy increase amount"}},
        {"Constant Trait Change", true, {"Trait", "Constant", "Variance"}},
        {"Change Site Trait Value", true, {"Trait", "Trait name", "Constant"}},
        {"Limit Trait", true, {"Trait", "Constant", "Minimum", "Above or below?"}},
        {"Proportional Trait Change", true, {"Trait", "Proportional change", "Site proportional change"}},
        {"Cost of living", false, {}},
        {"Boost Energy ", false, {}},
        {"limit trait", false, {}},
    };
    for (const Case &c : cases) {
        // Fresh for each case, because the comparison below expects exactly one message and would
        // trip over one left by an earlier name.
        std::vector<jovString> errors;
        std::unique_ptr<BehaviorRule> made(
            BehaviorRule::makeBehaviorRule(c.name, "Nick", &world, &world.vole, &errors));
        EXPECT_EQ(bool(made), c.made) << c.name;
        // An unknown name must give null and one message that quotes the name as it was passed.
        // The continue keeps the null pointer away from the checks below.
        if (!made) {
            EXPECT_EQ(errors, std::vector<jovString>{jovString("Behavior Rule '") + c.name + "' is not a known rule."});
            continue;
        }
        EXPECT_EQ(made->getRuleName(), jovString(c.name));
        EXPECT_EQ(made->getName(), jovString("Nick"));
        std::vector<jovString> names;
        for (jovTools::jovValue *parameter : made->getParameters())
            names.push_back(parameter->getName());
        // Comparing whole vectors pins the order and the number of the parameters as well as their
        // names.
        EXPECT_EQ(names, std::vector<jovString>(c.parameters.begin(), c.parameters.end())) << c.name;
    }
}

// The order inside the rule matters: it looks at the energy held before the charge, then charges,
// then decides. With a cost of 1, 0.5 becomes -0.5 and the vole lives. The next run starts at
// -0.5, charges to -1.5 and removes it. Testing after the charge would kill it one step early.
TEST(CostOfLiving, ChargesEnergyAndRemovesOnlyWhatHadNoneLeftBefore)
{
    World world;
    BehaviorRule *rule =
        world.load(ruleOf("Cost of Living", param("Cost of living per timestep", "1") + param("Die at 0?", "true")));
    ASSERT_TRUE(rule);
    EXPECT_TRUE(world.errors.empty());
    ZylModel::IndividualImp *vole = world.add(world.vole);
    vole->setQuantTraitValue(world.energy, 0.5f);
    // 0.5 before the cost: it lives on at -0.5 ...
    EXPECT_TRUE(world.run(rule, vole));
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.energy), -0.5f);
    EXPECT_TRUE(vole->isAlive());
    // ... and is removed the next time, after paying once more.
    EXPECT_FALSE(world.run(rule, vole));
    // Death does not skip the payment, so the removed vole still shows the second charge.
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.energy), -1.5f);
    EXPECT_FALSE(vole->isAlive());
}

// Two separate reasons to survive: the first rule leaves out "Die at 0?", so death is off by
// default, and the second has it on but runs on a species without an energy trait.
TEST(CostOfLiving, NeverRemovesWithoutDeathOrWithoutEnergyTrait)
{
    World world;
    BehaviorRule *keep = world.load(ruleOf("Cost of Living", param("Cost of living per timestep", "2")));
    // Loaded with moss as its species. Without the second argument, load would resolve the names
    // for the vole.
    BehaviorRule *kill = world.load(
        ruleOf("Cost of Living", param("Cost of living per timestep", "2") + param("Die at 0?", "true")), &world.moss);
    ASSERT_TRUE(keep && kill);
    ZylModel::IndividualImp *vole = world.add(world.vole);
    // Starts below zero, so a rule that killed by default would already do so in the first run.
    // Three charges of 2 take -3 to -9.
    vole->setQuantTraitValue(world.energy, -3.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(world.run(keep, vole));
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.energy), -9.0f);
    EXPECT_TRUE(vole->isAlive());

    // Moss has no energy trait: nothing to pay, nobody dies.
    ZylModel::IndividualImp *moss = world.add(world.moss);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(world.run(kill, moss));
    EXPECT_TRUE(moss->isAlive());
}

// The vole starts with its default energy of 5, so 2.5 more gives 7.5. The same rule then runs on
// moss, which has no energy trait, and must still report that the individual lives on.
TEST(BoostEnergy, AddsToTheEnergyTrait)
{
    World world;
    BehaviorRule *rule = world.load(ruleOf("Boost Energy", param("Energy increase amount", "2.5")));
    ZylModel::IndividualImp *vole = world.add(world.vole);
    EXPECT_TRUE(world.run(rule, vole));
    EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.energy), 7.5f);
    ZylModel::IndividualImp *moss = world.add(world.moss);
    EXPECT_TRUE(world.run(rule, moss));
}

// A trait that does not fit the individual is skipped at run time and is no load error: Moss does
// have a "Size" and Vole a "Colour", so both names resolve, yet the vole's size stays at 10.
TEST(ConstantTraitChange, AddsTheConstantToAQuantitativeTraitOfItsOwnSpecies)
{
    struct Case
    {
        std::string species;
        std::string trait;
        const char *variance;
        float expected;
    };
    // The variance of 1e-8 covers a value that is tiny but not zero. A draw of that size is far
    // below the spacing of floats near 12.5, so the expected result is the same as without a
    // variance.
    const std::vector<Case> cases = {
        {"Vole", "Size", "0", 12.5f},
        {"Vole", "Size", "1e-8", 12.5f},
        // Another species' trait, or a discrete one: no change.
        {"Moss", "Size", "0", 10.0f},
        {"Vole", "Colour", "0", 10.0f},
    };
    for (const Case &c : cases) {
        World world;
        BehaviorRule *rule = world.load(ruleOf("Constant Trait Change", speciesTrait("Trait", c.species, c.trait) +
                                                                         param("Constant", "2.5") +
                                                                         param("Variance", c.variance)));
        ASSERT_TRUE(rule);
        EXPECT_TRUE(world.errors.empty()) << c.trait;
        ZylModel::IndividualImp *vole = world.add(world.vole);
        EXPECT_TRUE(world.run(rule, vole));
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), c.expected) << c.species << " " << c.trait;
        // Checked in every case, but it matters most where "Colour" is the named trait: adding a
        // number must leave the discrete state as it was.
        EXPECT_EQ(vole->getDiscreteTraitValue(world.colour), jovString("Brown"));
    }
}

// The "Variance" parameter is used as a standard deviation. With 0.5 the measured spread must be
// near 0.5. If it were taken as a true variance, the spread would be about 0.707 and fail the
// tolerance of 0.05.
TEST(ConstantTraitChange, WithAVarianceAddsANormalDrawOfThatStandardDeviation)
{
    World world;
    BehaviorRule *rule = world.load(ruleOf("Constant Trait Change", speciesTrait("Trait", "Vole", "Size") +
                                                                     param("Constant", "1") + param("Variance", "0.5")));
    ZylModel::IndividualImp *vole = world.add(world.vole);
    // A fixed seed gives the same draws in each run of the test, so the statistical checks cannot
    // fail now and then by chance.
    jovRandom::initRandSeed(4711);
    const int n = 4000;
    double sum = 0.0;
    double squares = 0.0;
    for (int i = 0; i < n; ++i) {
        // Put back to 10 before each run, so that each change is one single draw and not the sum
        // of all draws so far.
        vole->setQuantTraitValue(world.size, 10.0f);
        world.run(rule, vole);
        const double change = vole->getQuantTraitValue(world.size) - 10.0;
        sum += change;
        squares += change * change;
    }
    const double mean = sum / n;
    // The mean of the squares less the square of the mean. For a mean of 1 and a deviation of 0.5
    // that is 1.25 - 1 = 0.25, whose root is 0.5.
    const double sd = std::sqrt(squares / n - mean * mean);
    // With 4000 draws the standard error of the mean is 0.5 / sqrt(4000), about 0.008, so 0.05
    // leaves roughly six standard errors of room.
    EXPECT_NEAR(mean, 1.0, 0.05);
    EXPECT_NEAR(sd, 0.5, 0.05);
}

// Both ways of naming the trait are covered: a "Trait" parameter with site and trait, and a plain
// "Trait name". The site starts with Rain 2 and Visits 0, so Rain becomes 3.5 or Visits becomes 1.
// An unknown name, or none, changes nothing and is no load error.
TEST(ChangeSiteTraitValue, AddsToTheCurrentSitesTrait)
{
    struct Case
    {
        std::string parameters;
        float rain;
        float visits;
    };
    const std::vector<Case> cases = {
        {siteTrait("Trait", "Meadow", "Rain") + param("Constant", "1.5"), 3.5f, 0.0f},
        // The trait is looked for on the current site only: another site's
        // trait of the same name is not one it carries.
        {siteTrait("Trait", "Marsh", "Rain") + param("Constant", "1.5"), 2.0f, 0.0f},
        {param("Trait name", "Visits") + param("Constant", "1"), 2.0f, 1.0f},
        {param("Trait name", "Snow") + param("Constant", "1"), 2.0f, 0.0f},
        {param("Constant", "1"), 2.0f, 0.0f},
    };
    for (const Case &c : cases) {
        World world;
        BehaviorRule *rule = world.load(ruleOf("Change Site Trait Value", c.parameters));
        ASSERT_TRUE(rule) << c.parameters;
        EXPECT_TRUE(world.errors.empty()) << c.parameters;
        // The individual only gives the rule something to run on. The change is read from the site
        // afterwards.
        EXPECT_TRUE(world.run(rule, world.add(world.vole)));
        // Both site traits are checked in each case, so a change that lands on the wrong one shows
        // up too.
        EXPECT_FLOAT_EQ(world.site->getQuantTraitValue("Rain"), c.rain) << c.parameters;
        EXPECT_FLOAT_EQ(world.site->getQuantTraitValue("Visits"), c.visits) << c.parameters;
    }
}

// Above raises a value to the constant, Below cuts it down to the constant, and Range keeps it
// between minimum and constant. The lower-case rows show that case does not matter, and an empty
// or unknown mode acts like Below: 4 becomes 3.
TEST(LimitTrait, KeepsTheTraitAboveBelowOrWithinItsLimits)
{
    struct Case
    {
        const char *mode;
        const char *minimum;
        float value;
        float expected;
    };
    // "Constant" is 3 throughout.
    const std::vector<Case> cases = {
        {"Above", "0", 1.0f, 3.0f},
        {"above", "0", 4.0f, 4.0f},
        {"Below", "0", 4.0f, 3.0f},
        {"Below", "0", 1.0f, 1.0f},
        {"", "0", 4.0f, 3.0f},
        {"x", "0", 4.0f, 3.0f},
        {"Range", "1", 0.5f, 1.0f},
        {"range", "1", 4.0f, 3.0f},
        {"R", "1", 2.0f, 2.0f},
        // The minimum is tested first.
        {"Range", "5", 4.0f, 5.0f},
    };
    for (const Case &c : cases) {
        World world;
        BehaviorRule *rule = world.load(ruleOf("Limit Trait", speciesTrait("Trait", "Vole", "Size") +
                                                               param("Constant", "3") + param("Minimum", c.minimum) +
                                                               param("Above or below?", c.mode)));
        ASSERT_TRUE(rule);
        ZylModel::IndividualImp *vole = world.add(world.vole);
        vole->setQuantTraitValue(world.size, c.value);
        EXPECT_TRUE(world.run(rule, vole));
        EXPECT_FLOAT_EQ(vole->getQuantTraitValue(world.size), c.expected) << c.mode << " " << c.value;
    }
}

// The new value is the old one times (1 + proportion), starting from a size of 10: 0.1 gives 11,
// -1 gives 0 and -0.5 gives 5. A proportion listed for the current site replaces the common one
// and is not added to it.
TEST(ProportionalTraitChange, ScalesByTheSitesProportionOrTheCommonOne)
{
    struct Case
    {
        std::string change;
        std::string siteMap;
        float expected;
    };
    const std::string meadow = "<Parameter><ParameterName>Site proportional change</ParameterName>"
                               "<ParameterValue><Site>Meadow</Site><Number>-0.5</Number></ParameterValue>"
                               "</Parameter>";
    // Its proportion of 2 would give 30, so using another site's entry by mistake could not pass
    // for the expected 11.
    const std::string marsh = "<Parameter><ParameterName>Site proportional change</ParameterName>"
                              "<ParameterValue><Site>Marsh</Site><Number>2</Number></ParameterValue>"
                              "</Parameter>";
    const std::vector<Case> cases = {
        {"0.1", "", 11.0f},
        {"-1", "", 0.0f},
        {"0.1", meadow, 5.0f},
        // The current site is missing from the map: the common proportion.
        {"0.1", marsh, 11.0f},
    };
    for (const Case &c : cases) {
        World world;
        BehaviorRule *rule = world.load(ruleOf("Proportional Trait Change", speciesTrait("Trait", "Vole", "Size") +
                                                                             param("Proportional change", c.change) +
                                                                             c.siteMap));
        ASSERT_TRUE(rule);
        EXPECT_TRUE(world.errors.empty()) << c.siteMap;
        ZylModel::IndividualImp *vole = world.add(world.vole);
        EXPECT_TRUE(world.run(rule, vole));
        // An absolute tolerance, because one case expects 0, where a comparison relative to the
        // size of the value leaves almost no room for rounding.
        EXPECT_NEAR(vole->getQuantTraitValue(world.size), c.expected, 1e-5) << c.change << c.siteMap;
    }
}

TEST(OtherRules, RunningAChainOfThemAllocatesNothing)
{
    if (!allocationcount::active)
        GTEST_SKIP() << "allocations are not counted under a sanitizer";
    World world;
    // Nested rule elements inside an outer one form a chain that a single run call works through.
    // The cost and the boost are both 0.001 and cancel out, and death is not switched on, so all
    // voles last to the end. The limit holds Size between 1 and 50 against the repeated growth.
    BehaviorRule *chain = world.load(
        "<BehaviorRule>" + ruleOf("Cost of Living", param("Cost of living per timestep", "0.001")) +
        ruleOf("Boost Energy", param("Energy increase amount", "0.001")) +
        ruleOf("Constant Trait Change",
             speciesTrait("Trait", "Vole", "Size") + param("Constant", "0.1") + param("Variance", "0.2")) +
        ruleOf("Change Site Trait Value", param("Trait name", "Visits") + param("Constant", "1")) +
        ruleOf("Change Site Trait Value", siteTrait("Trait", "Meadow", "Rain") + param("Constant", "1")) +
        ruleOf("Limit Trait", speciesTrait("Trait", "Vole", "Size") + param("Constant", "50") +
                                param("Minimum", "1") + param("Above or below?", "Range")) +
        ruleOf("Proportional Trait Change", speciesTrait("Trait", "Vole", "Size") +
                                              param("Proportional change", "0.01") +
                                              "<Parameter><ParameterName>Site proportional change</ParameterName>"
                                              "<ParameterValue><Site>Meadow</Site><Number>0.02</Number>"
                                              "</ParameterValue></Parameter>") +
        "</BehaviorRule>");
    ASSERT_TRUE(chain);
    EXPECT_TRUE(world.errors.empty());
    std::vector<ZylModel::IndividualImp *> voles;
    for (int i = 0; i < 20; ++i)
        voles.push_back(world.add(world.vole, float(i), 5.0f));
    // One uncounted round first, so that anything set up once on a first run is not charged to the
    // steady state measured below.
    for (ZylModel::IndividualImp *vole : voles)
        world.run(chain, vole);
    // Reset before counting is switched on, and switched off again before the checks, so that only
    // the runs themselves are measured.
    allocationcount::allocations = 0;
    allocationcount::counting = true;
    for (int step = 0; step < 50; ++step)
        for (ZylModel::IndividualImp *vole : voles)
            world.run(chain, vole);
    allocationcount::counting = false;
    EXPECT_EQ(allocationcount::allocations.load(), 0);
    // One warm-up round and 50 counted ones for 20 voles make 51 * 20 = 1020 visits. This proves
    // that the chain really ran, since a chain that did nothing would not allocate either.
    EXPECT_FLOAT_EQ(world.site->getQuantTraitValue("Visits"), 51.0f * 20.0f);
}

} // namespace

} // namespace energy_trait_rules_test
