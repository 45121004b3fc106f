// Environments: states and codes, rules per site, the "Environment" element
// read and written back.

#include "SiteTestWorld.h"

#include "model/core/EngineAlert.h"
#include "model/param/ParameterElement.h"
#include "model/site/EnvironmentImp.h"

#include <gtest/gtest.h>

namespace environment_test {

using namespace sitetest;
using ZylModel::DiscreteEnvironmentImp;
using ZylModel::QuantEnvironmentImp;

namespace {

// A function-local static lets the alert handler reach the list without capturing the fixture. It
// outlives each test, so the fixture clears it before installing the handler.
std::vector<jovString> &alerts()
{
    static std::vector<jovString> texts;
    return texts;
}

struct EnvironmentFixture : testing::Test
{
    EnvironmentFixture()
    {
        registerTestKinds();
        alerts().clear();
        ZylModel::setEngineAlertHandler(
            [](const jovString &title, const jovString &text) { alerts().push_back(title + "|" + text); });
        a = model.addSite("A");
        b = model.addSite("B");
        c = model.addSite("C");
    }
    // The handler is shared by the whole program, so it is taken out again here and alerts raised
    // after the test no longer land in this list.
    ~EnvironmentFixture() override { ZylModel::setEngineAlertHandler(nullptr); }

    // One element may name several sites, and loading turns it into a separate rule for each. The
    // pointer is returned so that a test can still alter the element before loading it.
    static jovXMLElement *oldRule(jovXMLElement *env, const jovString &tag, std::vector<jovString> sites,
                                  bool nickname = true)
    {
        auto *rule = new jovXMLElement(tag);
        child(rule, "RuleName", "Count");
        if (nickname)
            child(rule, "Nickname", "Counter");
        for (const jovString &site : sites)
            child(rule, "SiteName", site);
        env->addElement(rule);
        return rule;
    }
    // An empty site leaves the "SiteName" child out altogether, which is a different case for the
    // loader from a name it does not know.
    static jovXMLElement *mfRule(jovXMLElement *env, const jovString &tag, const jovString &site,
                                 const jovString &tagText)
    {
        auto *rule = new jovXMLElement(tag);
        child(rule, "Type", "TestMF");
        child(rule, "Tag", tagText);
        if (!site.IsEmpty())
            child(rule, "SiteName", site);
        env->addElement(rule);
        return rule;
    }

    SiteModel model;
    ZylModel::ModelSiteImp *a = nullptr;
    ZylModel::ModelSiteImp *b = nullptr;
    ZylModel::ModelSiteImp *c = nullptr;
    std::vector<ZylModel::TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

// Keeps the order of the children and gives an empty list when there are none, so one comparison
// checks both number and order.
std::vector<jovString> childValues(jovXMLElement *element, const jovString &name)
{
    std::vector<jovString> out;
    for (jovXMLElement *e : element->getChildren(name))
        out.push_back(e->getValue(false));
    return out;
}

} // namespace

TEST_F(EnvironmentFixture, StatesGetCodesInOrderWithTheDefaultFirst)
{
    DiscreteEnvironmentImp env("Terrain", ZylModel::GridLayer, 1.0f);
    // With no state added yet there is no default to return, and this fixed text comes back
    // instead.
    EXPECT_EQ(env.getDefaultState(), jovString("MODEL ERROR"));
    jovXMLElement element("Environment");
    child(&element, "DefaultState", "Water");
    child(&element, "State", "Water");
    child(&element, "State", "Land");
    ASSERT_TRUE(env.loadDiscreteEnvironment(&element, &model, links, &errors));
    // "Water" is given as the default and again as a state, yet it takes a single code, 0, and
    // "Land" follows with 1.
    EXPECT_EQ(env.getStates(), (std::vector<jovString>{"Water", "Land"}));
    EXPECT_EQ(env.getReverseState("Land"), 1);
    // An unknown name gives -1 and a code without a state gives an empty string, so neither lookup
    // fails loudly. Adding "Land" again is refused and leaves its code at 1.
    EXPECT_EQ(env.getReverseState("Lava"), -1);
    EXPECT_EQ(env.getState(7), jovString());
    EXPECT_FALSE(env.addState("Land"));
    EXPECT_EQ(env.getReverseState("Land"), 1);
    EXPECT_FALSE(env.setName(""));
    EXPECT_EQ(env.getName(), jovString("Terrain"));

    // The caller owns the element returned. It names the default twice, as "DefaultState" and
    // among the "State" children, just as the input did.
    std::unique_ptr<jovXMLElement> written(env.makeXMLRepresentation());
    EXPECT_EQ(childValues(written.get(), "State"), (std::vector<jovString>{"Water", "Land"}));
    EXPECT_EQ(childValues(written.get(), "DefaultState"), std::vector<jovString>{"Water"});
    EXPECT_EQ(childValues(written.get(), "VariableType"), std::vector<jovString>{"discrete"});
    EXPECT_EQ(childValues(written.get(), "LayerType"), std::vector<jovString>{"grid"});
}

TEST_F(EnvironmentFixture, MissingDefaultStateIsAnError)
{
    DiscreteEnvironmentImp env("Terrain", ZylModel::GridLayer, 1.0f);
    jovXMLElement element("Environment");
    child(&element, "State", "Land");
    // The first "State" is not taken as the default in its place; loading fails with one error
    // that names the environment.
    EXPECT_FALSE(env.loadDiscreteEnvironment(&element, &model, links, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], jovString("No default state given for environment Terrain"));
}

TEST_F(EnvironmentFixture, AnUnknownSiteIsReportedAndTheOthersGetTheirRules)
{
    QuantEnvironmentImp env("Heat", ZylModel::GridLayer, 1.0f);
    jovXMLElement element("Environment");
    child(&element, "DefaultValue", "2.5");
    // One element names A, X and B. X makes the load return false, but reading goes on past it, so
    // two rules result and the default value is kept as well. A false return therefore does not
    // mean an unchanged environment.
    oldRule(&element, "InitializationRule", {"A", "X", "B"}, false);
    EXPECT_FALSE(env.loadQuantEnvironment(&element, &model, links, &errors));
    EXPECT_FLOAT_EQ(env.getDefaultValue(), 2.5f);
    EXPECT_EQ(errors, std::vector<jovString>{"Site name not recognized: X"});
    ASSERT_EQ(env.getAllInitializationRules().size(), 2u);
    EXPECT_EQ(env.getInitializationRules(a).size(), 1u);
    EXPECT_EQ(env.getInitializationRules(b).size(), 1u);
    EXPECT_TRUE(env.getInitializationRules(c).empty());
    // Without "Nickname" the rule name serves.
    auto *rule = static_cast<ZylModel::EnvironmentRule *>(env.getInitializationRules(a)[0]);
    EXPECT_EQ(rule->getNickname(), jovString("Count"));
    EXPECT_GE(model.registered, 2);
}

TEST_F(EnvironmentFixture, AnUnknownRuleNameIsReported)
{
    QuantEnvironmentImp env("Heat", ZylModel::GridLayer, 1.0f);
    jovXMLElement element("Environment");
    auto *rule = oldRule(&element, "SimulationRule", {"A"});
    // The element is changed after it was built, so everything but the rule name is as in a valid
    // rule.
    rule->getFirstChild("RuleName")->setValue("Melt");
    EXPECT_FALSE(env.loadQuantEnvironment(&element, &model, links, &errors));
    EXPECT_EQ(errors, std::vector<jovString>{"Environment rule name not recognized: Melt"});
    ASSERT_EQ(alerts().size(), 1u);
    // An unknown rule name is reported twice, in the error list and as an alert. The alert's title
    // is empty, hence the text beginning with the bar.
    EXPECT_EQ(alerts()[0], jovString("|Environment Rule 'Melt' for environment 'Heat' is not a known rule."));
}

TEST_F(EnvironmentFixture, ModelFunctionRuleWithoutSiteStopsItsKind)
{
    QuantEnvironmentImp env("Heat", ZylModel::GridLayer, 1.0f);
    jovXMLElement element("Environment");
    // Rule "two" has no site and ends the reading of simulation rules, so "three" is not made
    // although site B exists. "one", read before it, stays. These problems raise alerts only, and
    // the load still returns true.
    mfRule(&element, "SimulationRuleMF", "A", "one");
    mfRule(&element, "SimulationRuleMF", "", "two");
    mfRule(&element, "SimulationRuleMF", "B", "three");
    mfRule(&element, "InitializationRuleMF", "Nowhere", "four");
    EXPECT_TRUE(env.loadQuantEnvironment(&element, &model, links, &errors));
    EXPECT_EQ(env.getSimMF_Rules(a).size(), 1u);
    EXPECT_TRUE(env.getSimMF_Rules(b).empty());
    EXPECT_TRUE(env.getInitMF_Rules(a).empty());
    // Initialisation rules are read before simulation rules.
    EXPECT_EQ(alerts(), (std::vector<jovString>{"MODEL ERROR|Incorrect site specified for rule for environment Heat",
                                                "MODEL ERROR|No site specified for rule for environment Heat"}));
}

TEST_F(EnvironmentFixture, WrittenRulesReadBackOnTheSameSites)
{
    DiscreteEnvironmentImp env("Terrain", ZylModel::GridLayer, 5.0f);
    jovXMLElement element("Environment");
    child(&element, "DefaultState", "Water");
    oldRule(&element, "InitializationRule", {"A", "B"});
    oldRule(&element, "SimulationRule", {"C"});
    mfRule(&element, "InitializationRuleMF", "B", "init");
    mfRule(&element, "SimulationRuleMF", "C", "sim");
    ASSERT_TRUE(env.loadDiscreteEnvironment(&element, &model, links, &errors));

    std::unique_ptr<jovXMLElement> written(env.makeXMLRepresentation());
    const auto inits = written->getChildren("InitializationRule");
    // The rule read for A and B is written as two elements with one site each, so the written form
    // has more elements than the one read.
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_EQ(childValues(inits[0], "SiteName"), std::vector<jovString>{"A"});
    EXPECT_EQ(childValues(inits[1], "SiteName"), std::vector<jovString>{"B"});
    EXPECT_EQ(childValues(inits[0], "RuleName"), std::vector<jovString>{"Count"});
    EXPECT_EQ(childValues(inits[0], "Nickname"), std::vector<jovString>{"Counter"});
    EXPECT_EQ(childValues(written.get(), "CellSize"), std::vector<jovString>{"5"});

    // Everything, the model-function rules included, reads back.
    DiscreteEnvironmentImp again("Terrain", ZylModel::GridLayer, 5.0f);
    // Loading on the same model lets the rules be looked up with the same site pointers. The
    // errors vector is shared with the first load, which left it empty if it succeeded cleanly.
    ASSERT_TRUE(again.loadDiscreteEnvironment(written.get(), &model, links, &errors)) << errors.size();
    EXPECT_EQ(again.getInitializationRules(a).size(), 1u);
    EXPECT_EQ(again.getInitializationRules(b).size(), 1u);
    EXPECT_EQ(again.getSimulationRules(c).size(), 1u);
    ASSERT_EQ(again.getInitMF_Rules(b).size(), 1u);
    ASSERT_EQ(again.getSimMF_Rules(c).size(), 1u);
    // The tag is text of the rule's own, so finding "sim" here shows that a model-function rule
    // keeps its parameters through writing and reading.
    EXPECT_EQ(static_cast<TestEnvRuleMF *>(again.getSimMF_Rules(c)[0])->tag(), jovString("sim"));
    EXPECT_EQ(again.getSitesForRule(again.getSimulationRules(c)[0]), std::vector<ZylModel::ModelSite *>{c});
    EXPECT_TRUE(alerts().empty());
}

} // namespace environment_test
