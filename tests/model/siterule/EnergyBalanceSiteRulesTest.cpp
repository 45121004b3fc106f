// Energy-balance site rules loaded from their elements: black-body
// temperature, albedo bands, water potentials, temperature estimates, and
// rules that skip their work when their traits are not chosen.

#include "../population/RuleWorld.h"

#include "model/siterule/SiteRule.h"

#include <cmath>

#include <gtest/gtest.h>

namespace energy_balance_site_rules_test {

namespace {

using namespace ruleworld;

// The names are pasted into the XML unescaped, so neither may hold a character such as < or &. The
// site is fixed to "A", the one site these tests use.
std::string energyTraitXml(const char *name, const char *trait)
{
    return std::string("<Parameter><ParameterName>") + name +
           "</ParameterName><SiteTraitParameterValue><SiteName>A</SiteName><TraitName>" + trait +
           "</TraitName></SiteTraitParameterValue></Parameter>";
}

struct EnergyRules : testing::Test
{
    // The traits are added before world.start(), since value() and set() work on the running site
    // and not on the model site. Each begins at 0, so a test that expects 0 has to set another
    // value first to show that a rule wrote anything.
    EnergyRules()
    {
        for (const char *name : {"T", "Albedo", "CO2", "TSI", "Soil", "Seg2", "Seg3", "Seg5", "Top", "Speed", "Gain"}) {
            TraitCreationInfo info;
            info.name = name;
            info.traitType = QuantTraitType;
            info.initType = DefaultValueInit;
            info.defaultValue = 0.0f;
            world.site->addTrait(&info, -1);
        }
        world.start();
    }
    // Follows the two steps a rule needs before doRule(): build it from its element, then resolve
    // its pointer parameters. The element is freed on return, so a rule must not hold on to its
    // nodes. Messages from both steps gather in errors, which most tests check once at the end.
    std::unique_ptr<SiteRule> load(const char *ruleName, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element =
            parse(std::string("<SiteRule><RuleName>") + ruleName + "</RuleName>" + parameters + "</SiteRule>");
        std::unique_ptr<SiteRule> rule(
            SiteRule::loadSiteRule(element.get(), &world.model, world.site.get(), links, &errors));
        // A rule that could not be made is handed back as null, so that the caller can assert on
        // it.
        if (rule)
            rule->setPtrParameterValues(&errors);
        return rule;
    }
    float value(const char *trait) { return world.running->getQuantTraitValue(jovString(trait)); }
    void set(const char *trait, float v) { world.running->setQuantTraitValue(jovString(trait), v); }

    World world;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(EnergyRules, BlackBodyTemperatureAndAlbedoBands)
{
    // Only the output trait is chosen here; the absorption is left unset. T is set to 5
    // beforehand, so the 0 read afterwards must have been written by the rule and is not the
    // starting value.
    std::unique_ptr<SiteRule> dark = load("Black Body Temperature", energyTraitXml("Temperature site trait", "T"));
    set("T", 5.0f);
    dark->doRule(0);
    EXPECT_FLOAT_EQ(value("T"), 0.0f) << "no absorption, no temperature";

    std::unique_ptr<SiteRule> lit =
        load("Black Body Temperature", energyTraitXml("Temperature site trait", "T") +
                                           parameterXml("Solar output", "1") + parameterXml("Planetary albedo", "0.3") +
                                           energyTraitXml("Absorption site trait", "TSI"));
    set("TSI", 1.0f);
    lit->doRule(0);
    const double d = 1.496e11;
    // With an albedo of 0.3 the share kept is 0.7, and the fourth root comes to about 254.95. The
    // first check compares the rule with this formula to one part in ten thousand; the second
    // holds the result near 255 without relying on the formula.
    const double expected = std::pow(0.7 * 3.85e26 / (50.2654824608 * d * d * 5.67e-8), 0.25);
    EXPECT_NEAR(value("T"), expected, expected * 1e-4);
    EXPECT_NEAR(value("T"), 255.0, 2.0);

    struct Case
    {
        float t;
        float albedo;
    };
    std::unique_ptr<SiteRule> albedo =
        load("Albedo From Temperature", energyTraitXml("Albedo site trait", "Albedo") +
                                            energyTraitXml("Temperature site trait", "T") +
                                            parameterXml("Ice-covered temperature", "250") +
                                            parameterXml("Ice-covered albedo", "0.7") +
                                            parameterXml("Ice-free temperature", "280") +
                                            parameterXml("Ice-free albedo", "0.3"));
    // Both limits belong to their flat bands: 250 still gives 0.7 and 280 already gives 0.3. In
    // between the albedo slides, so 265, halfway, gives 0.7 - 0.4 x 15 / 30 = 0.5.
    for (const Case &c : {Case{240, 0.7f}, Case{250, 0.7f}, Case{265, 0.5f}, Case{280, 0.3f}, Case{300, 0.3f}}) {
        set("T", c.t);
        albedo->doRule(0);
        EXPECT_NEAR(value("Albedo"), c.albedo, 1e-6) << c.t;
    }
    // Without a temperature trait the parameter serves.
    std::unique_ptr<SiteRule> fixed =
        load("Albedo From Temperature", energyTraitXml("Albedo site trait", "Albedo") + parameterXml("Temperature", "100") +
                                            parameterXml("Ice-covered temperature", "250") +
                                            parameterXml("Ice-covered albedo", "0.6"));
    // The loop left T at 300 and Albedo at 0.3. A result of 0.6 therefore comes from the
    // parameter's 100, which is below 250, and is neither a leftover nor a reading of T.
    fixed->doRule(0);
    EXPECT_FLOAT_EQ(value("Albedo"), 0.6f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(EnergyRules, WaterPotentialsFollowTheSoilBands)
{
    const std::string outputs = energyTraitXml("Psi soil trait", "Soil") + energyTraitXml("Psi seg 2 trait", "Seg2") +
                                energyTraitXml("Psi seg 3 trait", "Seg3") + energyTraitXml("Psi seg 5 trait", "Seg5") +
                                energyTraitXml("Psi top trait", "Top") + energyTraitXml("Speed trait", "Speed");
    struct Case
    {
        const char *moisture;
        float soil;
    };
    // Moisture is text because it goes straight into the XML; soil is the potential expected for
    // it. The cases run from wet to dry, and the potential falls with each one.
    for (const Case &c : {Case{"0.5", 0.01f}, Case{"0.34", 0.0f}, Case{"0.28", -0.5f}, Case{"0.2", -2.0f},
                          Case{"0.18", -3.0f}}) {
        // Moisture is a parameter, fixed when the rule is loaded, so each case needs a rule of its
        // own. The output traits are shared and overwritten in every round.
        std::unique_ptr<SiteRule> rule =
            load("Calculate Water Potentials", outputs + parameterXml("Soil type", "Sand") +
                                                   parameterXml("Soil moisture", c.moisture) +
                                                   parameterXml("Number segments", "2") +
                                                   parameterXml("Psi per segment", "-1"));
        rule->doRule(0);
        EXPECT_NEAR(value("Soil"), c.soil, 1e-5) << c.moisture;
        // Two segments: the top is segment 2, and segments 3 to 5 are still written.
        // G = (0.5 x 1 - 0) x 1; segment k = k x -1 + (k x G / 2 + soil).
        EXPECT_NEAR(value("Seg2"), -2.0f + 0.5f + c.soil, 1e-5);
        EXPECT_NEAR(value("Seg3"), -3.0f + 0.75f + c.soil, 1e-5);
        EXPECT_NEAR(value("Seg5"), -5.0f + 1.25f + c.soil, 1e-5);
        EXPECT_NEAR(value("Top"), value("Seg2"), 1e-6);
        // Top always lies 1.5 below the soil, so the speed is either 1.5 x 2 = 3 or 0. At moisture
        // 0.28 the top is -2 + 0.5 - 0.5 = -2, which is not below the limit, and the speed is
        // still 3. At 0.2 the top is -3.5 and the flow stops.
        const float expectedSpeed = value("Top") < -2.0f ? 0.0f : (c.soil - value("Top")) * 2.0f;
        EXPECT_NEAR(value("Speed"), expectedSpeed, 1e-5);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(EnergyRules, TemperatureEstimatesAreRelativeToTheFirstStep)
{
    std::unique_ptr<SiteRule> rule =
        load("Estimate Temperature", energyTraitXml("Temperature trait", "T") + energyTraitXml("CO2 trait", "CO2") +
                                         energyTraitXml("TSI trait", "TSI") + parameterXml("Offset", "14") +
                                         parameterXml("Climate sensitivity", "2") +
                                         parameterXml("Benchmark CO2 concentration", "280"));
    set("CO2", 280.0f);
    set("TSI", 1361.0f);
    // The first step supplies the baselines, so both differences are zero and only the offset of
    // 14 remains.
    rule->doRule(0);
    EXPECT_FLOAT_EQ(value("T"), 14.0f);
    set("CO2", 560.0f);
    set("TSI", 1362.0f);
    rule->doRule(1);
    // CO2 has doubled and TSI has risen by 1, which gives (0.6931 + 1) x 2 + 14, about 17.386.
    EXPECT_NEAR(value("T"), (std::log(2.0) + 1.0) * 2.0 + 14.0, 1e-4);
    // After a reset the next step takes new baselines.
    rule->resetRule();
    // CO2 is still 560 here. Measured against the benchmark of 280 the result would be about
    // 15.386, so 14 shows that the CO2 term starts again from the new baseline as well. The step
    // number is 2, so it is the reset and not timestep 0 that renews the baselines.
    rule->doRule(2);
    EXPECT_FLOAT_EQ(value("T"), 14.0f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(EnergyRules, EveryKindRunsAndSkipsUnsetTraits)
{
    const std::vector<const char *> names = {"Black Body Temperature",     "Albedo From Temperature",
                                             "Calculate 1 Var Function",   "Calculate Water Potentials",
                                             "Calculate Net Heat Gain",    "Estimate Temperature"};
    set("T", 3.0f);
    // With no parameters at all, no trait is chosen. T holds 3 rather than its default of 0, so
    // that a rule writing a zero by mistake would be noticed.
    for (const char *name : names) {
        std::unique_ptr<SiteRule> rule = load(name, "");
        // A fatal check, because the next line dereferences the rule.
        ASSERT_TRUE(rule) << name;
        EXPECT_NO_THROW(rule->doRule(0)) << name;
        EXPECT_FLOAT_EQ(value("T"), 3.0f) << name;
    }
    std::unique_ptr<SiteRule> heat = load("Calculate Net Heat Gain", energyTraitXml("Output trait", "Gain"));
    heat->doRule(0);
    // Both checks are needed: NaN and infinity also differ from 0 and would pass the second one
    // alone. Gain starts at 0, so a nonzero value proves that the rule wrote its output even
    // though its inputs were left at their defaults.
    EXPECT_TRUE(std::isfinite(value("Gain")));
    EXPECT_NE(value("Gain"), 0.0f);
    EXPECT_TRUE(errors.empty());
}

} // namespace

} // namespace energy_balance_site_rules_test
