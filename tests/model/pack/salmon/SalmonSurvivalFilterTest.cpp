// The salmon survival filters: the survival chance each computes (checked
// with one draw just below it, which survives, and one at it, which dies),
// that a killed fish ends its chain, the density-dependent death chance,
// the curve-function filter's bindings, and the year arithmetic of the
// juvenile filters.

#include "SalmonLifeCycleWorld.h"

#include "jovTools/calc/jovFunction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace salmon_survival_filter_test {

namespace {

using namespace lifecycleworld;

// One row describes a filter, its parameters and the values that feed them. The expected chance is
// worked out by hand, apart from the rule's own code.
struct FilterCase
{
    const char *name;
    std::string parameters;
    float trait;    // the fish's "Size"
    // Depending on the row this value is the linear term, the exponent or the shift of the
    // optimum. Rows that don't link it leave it at 0.
    float site;     // site A's "Temperature"
    float survival; // the expected chance
};

TEST(SalmonSurvivalFilters, EachFilterSurvivesBelowItsChanceAndDiesAtIt)
{
    // The linear rows give 0.5 + 0.1 x 3 = 0.8, 0.5 + 0.1 x 2 = 0.7 and 0.2 + 0.05 x 4 = 0.4. The
    // quadratic subtracts its B term: 0.9 - 0.5 x 2 + 0.1 x 4 = 0.3. In the second stabilizing row
    // the modifier 3 moves the optimum from 5 to 8, the fish's size, so the full 0.8 remains. In
    // the site row the loss is (6 - 4)^2 / (2 x 2^2) = 0.5, hence e^-0.5. The first exponential
    // row leaves the exponent to its default, where size 50 gives e^-1.
    const std::vector<FilterCase> cases = {
        {"Linear Survival Filter",
         parameterXml("Base probability of survival", "0.5") + parameterXml("Slope", "0.1") +
             speciesTraitXml("Trait", "Size"),
         3.0f, 0.0f, 0.8f},
        {"Linear Survival Filter",
         parameterXml("Base probability of survival", "0.5") + parameterXml("Slope", "0.1") +
             siteTraitXml("Site trait", "A", "Temperature"),
         0.0f, 2.0f, 0.7f},
        {"Site Linear Survival Filter",
         siteMapXml("Base probability of survival", "A", "0.2") + siteMapXml("Slope", "A", "0.05") +
             speciesTraitXml("Trait", "Size"),
         4.0f, 0.0f, 0.4f},
        {"Exponential Survival Filter", speciesTraitXml("Trait", "Size"), 50.0f, 0.0f, float(std::exp(-1.0))},
        {"Exponential Survival Filter",
         speciesTraitXml("Trait", "Size") + siteTraitXml("Exponent trait", "A", "Temperature"), 2.0f, -0.5f,
         float(std::exp(-1.0))},
        {"Site Exponential Survival Filter", siteMapXml("Exponent", "A", "-0.1") + speciesTraitXml("Trait", "Size"),
         5.0f, 0.0f, float(std::exp(-0.5))},
        {"Inverse Exponential Survival Filter",
         parameterXml("Base value", "0.5") + parameterXml("Exponent", "-0.1") + speciesTraitXml("Trait", "Size"), 10.0f,
         0.0f, float(1.0 - 0.5 * std::exp(-1.0))},
        {"Quadratic Survival Filter",
         parameterXml("A", "0.9") + parameterXml("B", "0.5") + parameterXml("C", "0.1") +
             speciesTraitXml("Trait", "Size"),
         2.0f, 0.0f, 0.3f},
        {"Stabilizing Selection Filter",
         parameterXml("Base probability of survival", "1") + speciesTraitXml("Trait", "Size"), 20.0f, 0.0f,
         float(std::exp(-0.5))},
        {"Stabilizing Selection Filter",
         parameterXml("Base probability of survival", "0.8") + parameterXml("Optimal value", "5") +
             parameterXml("Environmental modifier trait name", "Temperature") + speciesTraitXml("Trait", "Size"),
         8.0f, 3.0f, 0.8f},
        {"Site Stabilizing Selection Filter",
         siteMapXml("Site optimal value", "A", "4") + siteMapXml("Site width of fitness function", "A", "2") +
             speciesTraitXml("Trait", "Size"),
         6.0f, 0.0f, float(std::exp(-0.5))},
    };
    for (const FilterCase &c : cases) {
        // Each side of the chance gets its own world, since the second run needs a living fish and
        // an unused draw.
        for (bool below : {true, false}) {
            SalmonWorld world;
            BehaviorRule *rule = world.behavior(c.name, c.parameters);
            ASSERT_TRUE(rule) << c.name;
            // The site value is set after the rule is built, so the filter has to read it when it
            // runs.
            world.setSiteValue(world.a(), "Temperature", c.site);
            IndividualImp *fish = world.fish();
            world.set(fish, "Size", c.trait);
            // The draw is moved 0.01 percent off the chance so that float rounding inside the rule
            // can't flip the result. For a chance of 0.8 the draws are about 0.79992 and 0.80008.
            const float u = below ? std::nextafter(c.survival, 0.0f) * 0.9999f : c.survival * 1.0001f;
            ScriptedDraws draws({u});
            EXPECT_EQ(rule->doRules(fish, world.a()), below) << c.name << " p " << c.survival;
            EXPECT_EQ(fish->isAlive(), below) << c.name;
            // The filter must have used its one draw. A rule that decided without drawing would
            // leave it behind.
            EXPECT_EQ(ScriptedDraws::left(), 0u) << c.name;
        }
    }
}

TEST(SalmonSurvivalFilters, SiteWithoutEntriesAndDefaults)
{
    SalmonWorld world;
    // No entry for the site: b = 0, p = 1.
    BehaviorRule *siteExp = world.behavior("Site Exponential Survival Filter", speciesTraitXml("Trait", "Size"));
    // The default W0 = 0 kills every fish.
    BehaviorRule *stabilizing = world.behavior("Stabilizing Selection Filter", speciesTraitXml("Trait", "Size"));
    ASSERT_TRUE(siteExp && stabilizing);
    IndividualImp *fish = world.fish();
    world.set(fish, "Size", 10.0f);
    // The draws are used in call order. The first filter has chance 1 and passes at 0.9999. The
    // second has chance 0, and even a draw of 0 kills, so a draw equal to the chance doesn't save
    // the fish.
    ScriptedDraws draws({0.9999f, 0.0f});
    EXPECT_TRUE(siteExp->doRules(fish, world.a()));
    // The same fish goes through both filters, so the one that kills it has to run last.
    EXPECT_FALSE(stabilizing->doRules(fish, world.a()));
    EXPECT_FALSE(fish->isAlive());
}

TEST(SalmonSurvivalFilters, AKilledFishRunsNoSubrule)
{
    SalmonWorld world;
    // The growth rule is nested as a subrule and serves as a probe: Size changes only if the chain
    // goes on after the filter. Both fish start at size 0, so the chance is the base of 0.5
    // whatever the slope is.
    BehaviorRule *rule = world.behavior(
        "Linear Survival Filter",
        parameterXml("Base probability of survival", "0.5") + speciesTraitXml("Trait", "Size"),
        "<BehaviorRule><RuleName>Salmon Growth</RuleName>" + speciesTraitXml("Base growth rate trait", "Rate") +
            speciesTraitXml("Size trait", "Size") + "</BehaviorRule>");
    ASSERT_TRUE(rule);
    IndividualImp *lives = world.fish();
    IndividualImp *dies = world.fish();
    for (IndividualImp *one : {lives, dies})
        world.set(one, "Rate", 1.0f);
    // The first draw, 0.2, is below 0.5 and spares the first fish. The second, 0.7, kills the
    // other, so the calls must keep this order.
    ScriptedDraws draws({0.2f, 0.7f});
    EXPECT_TRUE(rule->doRules(lives, world.a()));
    EXPECT_FALSE(rule->doRules(dies, world.a()));
    // The survivor grew by its rate of 1 from size 0. The killed fish had the same rate and stayed
    // at 0, which shows that its subrule did not run.
    EXPECT_FLOAT_EQ(world.value(lives, "Size"), 1.0f);
    EXPECT_FLOAT_EQ(world.value(dies, "Size"), 0.0f);
    // A killed fish leaves the site's count at once, within the call that kills it.
    EXPECT_EQ(world.a()->getPopSize(world.salmon), 1);
}

TEST(SalmonSurvivalFilters, JuvenileEmergenceTimeWrapsIntoTheYear)
{
    SalmonWorld world;
    // P 52, global timestep 60 (s = 8), D 100, z 0: c = 108 - 104 = 4. With
    // the optimum 4 the chance is W0; one step off it falls to e^-0.5.
    const std::string common =
        parameterXml("Base probability of survival", "1") + parameterXml("Width of fitness function", "1") +
        speciesTraitXml("Development time spec trait", "Development") + speciesTraitXml("Trait", "Size");
    BehaviorRule *atOptimum =
        world.behavior("Stabilizing Selection Juvenile Filter", common + parameterXml("Optimal value", "4"));
    // The optimum is 5 against the computed 4, with a width of 1: (4 - 5)^2 / 2 = 0.5, so the
    // chance is e^-0.5, about 0.607.
    BehaviorRule *offOptimum =
        world.behavior("Stabilizing Selection Juvenile Filter", common + parameterXml("Optimal value", "5"));
    // The site version takes the development time from a trait of the site, and the optimum and
    // width from the entries for site A. With the same numbers it must reach the same chance as
    // the filter at its optimum.
    BehaviorRule *bySite = world.behavior(
        "Site Stabilizing Selection Juvenile Filter",
        siteTraitXml("Development time trait", "A", "Temperature") + speciesTraitXml("Trait", "Size") +
            siteMapXml("Site optimal value", "A", "4") + siteMapXml("Site width of fitness function", "A", "1"));
    // A year length of 0 can't be used to wrap a time. The load reports an error but still returns
    // a rule, which the test then runs.
    BehaviorRule *noYear =
        world.behavior("Stabilizing Selection Juvenile Filter", common + parameterXml("Timesteps per year", "0"));
    ASSERT_TRUE(atOptimum && offOptimum && bySite && noYear);
    EXPECT_TRUE(world.errorMentions("\"Timesteps per year\" of 0 for rule Stabilizing Selection Juvenile Filter"));
    // The timestep is changed after the rules are built, so they must read it at each run. 60 lies
    // 8 steps into the second year of 52.
    world.model.run.timestep = 60;
    world.setSiteValue(world.a(), "Temperature", 100.0f);
    IndividualImp *fish = world.fish();
    world.set(fish, "Development", 100.0f);
    const float offChance = float(std::exp(-0.5));
    // The draws go to the filters in call order: at the optimum, off it, by site. The fourth is
    // left for the last call, as the rule without a year must not take it.
    ScriptedDraws draws({0.9999f, offChance * 0.999f, 0.9999f, offChance * 1.001f});
    EXPECT_TRUE(atOptimum->doRules(fish, world.a()));
    EXPECT_TRUE(offOptimum->doRules(fish, world.a()));
    EXPECT_TRUE(bySite->doRules(fish, world.a()));
    // A year of no steps draws nothing and keeps the fish.
    EXPECT_TRUE(noYear->doRules(fish, world.a()));
    // Four draws were scripted and three filters drew, so one left proves that the rule without a
    // year took none.
    EXPECT_EQ(ScriptedDraws::left(), 1u);
    // The last draw is just above e^-0.5 and kills the fish. It comes at the end because the
    // earlier calls need the same fish alive.
    EXPECT_FALSE(offOptimum->doRules(fish, world.a()));
}

TEST(SalmonSurvivalFilters, DensityDependentDeathChance)
{
    struct Case
    {
        const char *target;
        int fish; // on site A, area 100
        // This is a chance of death, so a low draw kills here, while in the survival filters a low
        // draw saves.
        float death;
    };
    // dmax 0.5: density 1 of target 2 gives 0.25, density 3 gives 0.5;
    // a target of 0 gives dmax at any density.
    for (const Case &c : std::vector<Case>{{"2", 100, 0.25f}, {"2", 300, 0.5f}, {"0", 1, 0.5f}}) {
        for (bool dies : {true, false}) {
            SalmonWorld world;
            BehaviorRule *rule =
                world.behavior("Density Dependent Death Filter", parameterXml("Maximum probability of death", "0.5") +
                                                                     parameterXml("Target density", c.target));
            ASSERT_TRUE(rule);
            IndividualImp *first = nullptr;
            // The fish are there to set the density: 300 on an area of 100 give 3. Only the first
            // is run through the rule, and the others just have to be present. With target 2 the
            // chance would be 0.5 x 3 / 2 = 0.75, but it is capped at the maximum of 0.5.
            for (int i = 0; i < c.fish; ++i) {
                IndividualImp *one = world.fish();
                first = first ? first : one;
            }
            // A draw equal to the chance still kills, and one just above it spares. The expected
            // chances, 0.25 and 0.5, are exact in binary, so the test can rely on equality here.
            ScriptedDraws draws({dies ? c.death : c.death * 1.001f});
            EXPECT_EQ(rule->doRules(first, world.a()), !dies) << c.target << " " << c.fish;
            EXPECT_EQ(first->isAlive(), !dies);
        }
    }
}

TEST(SalmonSurvivalFilters, SurvivalFunctionsBindByUseNameAndSite)
{
    SalmonWorld world;
    // The coefficients run from the highest power down: "0.1,0" is 0.1 x size + 0, and "0.05" is a
    // constant.
    const std::string functions =
        "<Function><Type>poly</Type><Id>f1</Id><Poly.Coefficients>0.1,0</Poly.Coefficients></Function>"
        "<Function><Type>poly</Type><Id>f2</Id><Poly.Coefficients>0.05</Poly.Coefficients></Function>";
    auto bind = [](const char *use, const char *id) {
        return std::string("<UseFunction><UseName>") + use + "</UseName><FunctionID>" + id +
               "</FunctionID></UseFunction>";
    };
    // The use name decides the role of each function: the first serves sites in general, the
    // second only the site given as "Site", here B. The third binding has an unknown use name. It
    // is reported, but the rule is still built with the other two.
    BehaviorRule *rule =
        world.behavior("Salmon Survival Filter", speciesTraitXml("Trait", "Size") + parameterXml("Site", "B") +
                                                     functions + bind("Survival function", "f1") +
                                                     bind("Survival function 2", "f2") + bind("Third", "f1"));
    ASSERT_TRUE(rule);
    EXPECT_TRUE(world.errorMentions("Unrecognized name 'Third' for a function in Salmon Survival Filter"));
    IndividualImp *inA = world.fish(world.a());
    IndividualImp *inB = world.fish(world.b());
    world.set(inA, "Size", 5.0f); // 0.1 x 5 = 0.5 at A
    world.set(inB, "Size", 5.0f); // 0.05 at B, the site of the second function
    // 0.49 is below 0.5, so the fish at A lives. 0.06 is above 0.05, so the fish at B dies. With
    // the first function it would have had 0.5 and lived, which shows that the second was used.
    ScriptedDraws draws({0.49f, 0.06f});
    EXPECT_TRUE(rule->doRules(inA, world.a()));
    EXPECT_FALSE(rule->doRules(inB, world.b()));

    // Written back with its functions and bindings, it reads to the same rule.
    std::unique_ptr<jovXMLElement> written(rule->makeXMLRepresentation());
    std::vector<jovString> rereadErrors;
    std::unique_ptr<BehaviorRule> reread(BehaviorRule::loadBehaviorRule(written.get(), {}, {}, &world.model,
                                                                        world.salmon, world.links, &rereadErrors));
    ASSERT_TRUE(reread);
    reread->setPtrParameterValues(nullptr);
    std::unique_ptr<jovXMLElement> again(reread->makeXMLRepresentation());
    // The two texts are compared whole, so a function, binding or parameter lost on reading would
    // show as a difference in the second writing.
    EXPECT_EQ(again->toJovString(), written->toJovString());
    EXPECT_TRUE(reread->getFunction("Survival function 2"));

    // Without its function the filter does nothing and says so at load.
    world.errors.clear();
    // The errors were cleared just before, so the message found next can only come from loading
    // this rule.
    BehaviorRule *unbound = world.behavior("Salmon Survival Filter", speciesTraitXml("Trait", "Size"));
    ASSERT_TRUE(unbound);
    EXPECT_TRUE(world.errorMentions("Survival function"));
    ScriptedDraws none({0.99f});
    // This fish survived the first filter and can be used again. The rule answers true and leaves
    // the draw of 0.99 untouched.
    EXPECT_TRUE(unbound->doRules(inA, world.a()));
    EXPECT_EQ(ScriptedDraws::left(), 1u);
}

} // namespace

} // namespace salmon_survival_filter_test
