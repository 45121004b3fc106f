// Every salmon life-cycle rule name of the growth, migration, survival,
// spawner and river groups: made by its family's factory by the exact name
// only, loaded from its element, run at a few steps without failing, and
// written back so that the written element loads to the same rule.

#include "SalmonLifeCycleWorld.h"

#include "model/rule/InfoGetterClasses.h"

#include <gtest/gtest.h>

namespace salmon_rule_names_test {

namespace {

using namespace lifecycleworld;

const std::vector<const char *> kBehaviorNames = {"Density Dependent Death Filter",
                                                  "Linear Survival Filter",
                                                  "Site Linear Survival Filter",
                                                  "Exponential Survival Filter",
                                                  "Site Exponential Survival Filter",
                                                  "Inverse Exponential Survival Filter",
                                                  "Quadratic Survival Filter",
                                                  "Stabilizing Selection Filter",
                                                  "Site Stabilizing Selection Filter",
                                                  "Stabilizing Selection Juvenile Filter",
                                                  "Site Stabilizing Selection Juvenile Filter",
                                                  "Salmon Survival Filter",
                                                  "Salmon Spawner Age Death",
                                                  "Juvenile Growth",
                                                  "Salmon Growth",
                                                  "Adjust Degree Days",
                                                  "Salmon Migrate Time",
                                                  "Does Juvenile Grow",
                                                  "Decide To Migrate",
                                                  "Return Salmon To River",
                                                  "Move To Site"};
const std::vector<const char *> kSiteNames = {"Set Climate Change Trait",
                                              "Set Climate Change Values Array",
                                              "Average Trait Timeperiod",
                                              "Calculate Egg Development Time",
                                              "Calculate Salmon Density Dependence",
                                              "Add Trait Values",
                                              "Set Trait From List By Time",
                                              "Store Salmon Density",
                                              "Calculate Spawning Ne"};

jovString written(jovTools::jovXMLSaver *saver)
{
    std::unique_ptr<jovXMLElement> element(saver->makeXMLRepresentation());
    return element ? element->toJovString() : jovString();
}

TEST(SalmonRuleNames, OnlyTheExactNamesAreKnown)
{
    registerEngine();
    for (const char *name : kBehaviorNames)
        EXPECT_TRUE(BehaviorRule::factory().has(name)) << name;
    for (const char *name : kSiteNames)
        EXPECT_TRUE(SiteRule::kinds().has(name)) << name;
    EXPECT_TRUE(PopulationRule::factory().has("Density Dependent Survival Filter"));
    EXPECT_TRUE(InfoGetter::factory().has("Base Plus Trait"));
    EXPECT_FALSE(BehaviorRule::factory().has("Move To Site "));
    EXPECT_FALSE(BehaviorRule::factory().has("salmon growth"));
    EXPECT_FALSE(SiteRule::kinds().has("calculate spawning ne"));
}

TEST(SalmonRuleNames, EveryRuleLoadsRunsAndWritesBack)
{
    SalmonWorld world;
    QueuedMoves moves;
    ScriptedDraws draws({});
    for (const char *name : kBehaviorNames) {
        BehaviorRule *rule = world.behavior(name, "");
        ASSERT_TRUE(rule) << name;
        EXPECT_EQ(rule->getRuleName(), jovString(name));
        for (int t : {0, 17, 52}) {
            world.model.run.timestep = t;
            IndividualImp *one = world.fish(world.a(), 200.0f);
            EXPECT_NO_THROW(rule->doRules(one, world.a())) << name;
        }
        const jovString first = written(rule);
        BehaviorRule *again = world.behavior(name, "");
        std::unique_ptr<jovXMLElement> element(rule->makeXMLRepresentation());
        std::unique_ptr<BehaviorRule> reread(
            BehaviorRule::loadBehaviorRule(element.get(), {}, {}, &world.model, world.salmon, world.links, nullptr));
        ASSERT_TRUE(reread) << name;
        reread->setPtrParameterValues(nullptr);
        EXPECT_EQ(written(reread.get()), first) << name;
        EXPECT_EQ(written(again), first) << name;
    }
    for (const char *name : kSiteNames) {
        SiteRule *rule = world.siteRule(name, "");
        ASSERT_TRUE(rule) << name;
        for (unsigned int t = 0; t < 60; ++t)
            EXPECT_NO_THROW(rule->doRule(t)) << name << " at " << t;
        const jovString first = written(rule);
        std::unique_ptr<jovXMLElement> element(rule->makeXMLRepresentation());
        std::unique_ptr<SiteRule> reread(
            SiteRule::loadSiteRule(element.get(), &world.model, world.sites[0].get(), world.links, nullptr));
        ASSERT_TRUE(reread) << name;
        reread->setPtrParameterValues(nullptr);
        EXPECT_EQ(written(reread.get()), first) << name;
    }
    {
        PopulationRule *rule = world.population("Density Dependent Survival Filter", "");
        ASSERT_TRUE(rule);
        world.fish();
        EXPECT_NO_THROW(rule->doRule(world.sites[0].get()));
        const jovString first = written(rule);
        std::unique_ptr<jovXMLElement> element(rule->makeXMLRepresentation());
        std::unique_ptr<PopulationRule> reread(
            PopulationRule::makePopulationRule(element.get(), world.salmon, &world.model, world.links, nullptr));
        ASSERT_TRUE(reread);
        EXPECT_EQ(written(reread.get()), first);
    }
    {
        InfoGetter *getter = world.getter("Base Plus Trait", "");
        ASSERT_TRUE(getter);
        auto *number = dynamic_cast<NumericalGetter *>(getter);
        ASSERT_TRUE(number);
        EXPECT_EQ(number->getValue(world.fish(), world.a()), 0.0f);
        const jovString first = written(getter);
        std::unique_ptr<jovXMLElement> element(getter->makeXMLRepresentation());
        std::unique_ptr<InfoGetter> reread(InfoGetter::loadGetter(element.get(), &world.model, world.links, nullptr));
        ASSERT_TRUE(reread);
        EXPECT_EQ(written(reread.get()), first);
    }
}

TEST(SalmonRuleNames, SettingsSurviveWritingBack)
{
    SalmonWorld world;
    SiteRule *rule = world.siteRule("Calculate Spawning Ne", siteTraitXml("Ne trait", "B", "Ne") +
                                                                 parameterXml("Timesteps per year", "52") +
                                                                 parameterXml("Ne equals Nb", "true"));
    ASSERT_TRUE(rule);
    std::unique_ptr<jovXMLElement> element(rule->makeXMLRepresentation());
    std::unique_ptr<SiteRule> reread(
        SiteRule::loadSiteRule(element.get(), &world.model, world.sites[0].get(), world.links, nullptr));
    ASSERT_TRUE(reread);
    reread->setPtrParameterValues(nullptr);
    EXPECT_EQ(static_cast<IntParameter *>(reread->getParameter("Timesteps per year"))->getInt(), 52);
    EXPECT_TRUE(static_cast<BoolParameter *>(reread->getParameter("Ne equals Nb"))->getBool());
    auto *ne = static_cast<SiteTraitParameter *>(reread->getParameter("Ne trait"));
    EXPECT_EQ(ne->getSite(), world.sites[1].get());
    EXPECT_EQ(ne->getTrait(), world.sites[1]->getTrait("Ne"));
}

} // namespace

} // namespace salmon_rule_names_test
