// Population estimates, the hawk-dove game and the cell-cycle rules, loaded
// from their elements.

#include "../population/RuleWorld.h"

#include "model/siterule/SiteRule.h"

#include <cmath>

#include <gtest/gtest.h>

namespace population_game_site_rules_test {

namespace {

using namespace ruleworld;

// Builds a parameter whose value is a pair of site and trait. The site is fixed as "A", the name
// of the world's site, and the texts go in unescaped, so they must not contain markup characters.
std::string gameTraitXml(const char *name, const char *trait)
{
    return std::string("<Parameter><ParameterName>") + name +
           "</ParameterName><SiteTraitParameterValue><SiteName>A</SiteName><TraitName>" + trait +
           "</TraitName></SiteTraitParameterValue></Parameter>";
}

// Fixture for rules that read and write site traits. Each test loads a rule from an element, sets
// its input traits on the running site, runs it by timestep and reads the output trait back.
struct GameRules : testing::Test
{
    GameRules()
    {
        fish = world.addSpecies("Fish");
        for (const char *name : {"Estimate", "H", "D", "E", "L1", "L2", "Out"}) {
            TraitCreationInfo info;
            info.name = name;
            info.traitType = QuantTraitType;
            info.initType = DefaultValueInit;
            info.defaultValue = 0.0f;
            world.site->addTrait(&info, -1);
        }
        TraitCreationInfo stage;
        stage.name = "Stage";
        stage.traitType = DiscreteTraitType;
        stage.initType = DefaultValueInit;
        // "g1" is a state of its own, there to show that stages are compared with their letter
        // case.
        stage.states = {"G1", "S", "g1"};
        stage.defaultState = "G1";
        world.site->addTrait(&stage, -1);
        // The traits are added to the model site before the start, because value() and set() work
        // on the running site.
        world.start();
    }
    // Loading takes two steps: the rule is made from its element, then its parameters that point
    // to model objects are filled in. Both report into errors, and a null result means that no
    // rule was made.
    std::unique_ptr<SiteRule> load(const char *ruleName, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element =
            parse(std::string("<SiteRule><RuleName>") + ruleName + "</RuleName>" + parameters + "</SiteRule>");
        std::unique_ptr<SiteRule> rule(
            SiteRule::loadSiteRule(element.get(), &world.model, world.site.get(), links, &errors));
        if (rule)
            rule->setPtrParameterValues(&errors);
        return rule;
    }
    float value(const char *trait) { return world.running->getQuantTraitValue(jovString(trait)); }
    void set(const char *trait, float v) { world.running->setQuantTraitValue(jovString(trait), v); }
    // Only adds, so a number below the present count changes nothing; a test has to let its
    // population grow.
    void populate(int n)
    {
        while (world.count(fish) < n)
            world.add(fish, 5.0f, 5.0f);
    }

    World world;
    SpeciesImp *fish = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(GameRules, FuturePopulationsExtrapolateThePastRate)
{
    std::unique_ptr<SiteRule> rule =
        load("Estimate Future Population Size", gameTraitXml("Estimate trait", "Estimate") +
                                                    parameterXml("Species", "Fish") +
                                                    parameterXml("Number of past timesteps", "1") +
                                                    parameterXml("Number of future timesteps", "2"));
    set("Estimate", -1.0f);
    // The trait was set to -1 just before, a value no estimate can take, so finding it again
    // proves that the rule wrote nothing.
    populate(10);
    rule->doRule(0);
    populate(20);
    rule->doRule(1);
    // With a look back of one step, two recorded sizes are still too few; the third run is the
    // first to give an estimate.
    EXPECT_FLOAT_EQ(value("Estimate"), -1.0f) << "not enough history yet";
    populate(40);
    rule->doRule(2);
    // The population doubles at each step, 10, 20, 40, and the estimate carries that on for two
    // steps: 40 x 2 x 2 = 160. Growth by a constant 20 would give only 80.
    EXPECT_NEAR(value("Estimate"), 160.0f, 0.01f);

    // An older size of 0 gives no estimate; k of 0 never does.
    rule->resetRule();
    set("Estimate", -1.0f);
    std::unique_ptr<SiteRule> empty = load("Estimate Future Population Size",
                                           gameTraitXml("Estimate trait", "Estimate") + parameterXml("Species", "Fish") +
                                               parameterXml("Number of past timesteps", "0"));
    // Four runs are more than the three that were enough above, so a lack of history cannot be the
    // reason for the missing estimate.
    for (unsigned int t = 0; t < 4; ++t)
        empty->doRule(t);
    EXPECT_FLOAT_EQ(value("Estimate"), -1.0f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(GameRules, HawkDoveKeepsTheTotalAndMovesByPayoff)
{
    const std::string traits = gameTraitXml("Number of hawks trait", "H") + gameTraitXml("Number of doves trait", "D");
    set("H", 30.0f);
    set("D", 70.0f);
    // Without any payoff given, hawks and doves do equally well and their shares stay as they are.
    std::unique_ptr<SiteRule> neutral = load("Hawk Dove Etc", traits);
    neutral->doRule(0);
    EXPECT_NEAR(value("H"), 30.0f, 1e-4);
    EXPECT_NEAR(value("D"), 70.0f, 1e-4);

    // Hawks gain against doves: WH = 10 + 4 x 0.7 = 12.8, WD = 10, W = 10.84.
    std::unique_ptr<SiteRule> game = load("Hawk Dove Etc", traits + parameterXml("E(HD)", "4"));
    // Starts from the 30 and 70 that the neutral rule has just written back, so the two runs must
    // keep this order.
    game->doRule(0);
    // New hawks are total x share x WH / W, with W = 0.3 x 12.8 + 0.7 x 10 = 10.84. That gives
    // about 35.4, and the doves keep the other 64.6.
    EXPECT_NEAR(value("H"), 100.0f * 12.8f * 0.3f / 10.84f, 1e-3);
    EXPECT_NEAR(value("H") + value("D"), 100.0f, 1e-3);

    // Nobody playing: nothing changes, nothing breaks.
    set("H", 0.0f);
    set("D", 0.0f);
    // Shares of a total of 0 cannot be formed. A division here would leave NaN in the trait, and
    // the comparison below would fail on it.
    game->doRule(1);
    EXPECT_FLOAT_EQ(value("H"), 0.0f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(GameRules, CellCycleRules)
{
    std::unique_ptr<SiteRule> stage =
        load("Cell Cycle Stage", gameTraitXml("Stage trait", "Stage") + parameterXml("Target stage", "G1") +
                                     parameterXml("Next stage", "S") + gameTraitXml("Trait 1", "L1") +
                                     gameTraitXml("Trait 2", "L2"));
    set("L1", 1.0f);
    set("L2", 0.5f);
    // One trait at 1 is not enough: the second, at 0.5, holds the stage back.
    stage->doRule(0);
    EXPECT_EQ(world.running->getDiscreteTraitValue("Stage"), jovString("G1"));
    set("L2", 1.0f);
    stage->doRule(1);
    EXPECT_EQ(world.running->getDiscreteTraitValue("Stage"), jovString("S"));

    // A stage differing in letter case does not match; "Trait to set" leaves the stage.
    world.running->setDiscreteTraitValue("Stage", "g1");
    // Both traits still stand at 1, so only the stage's name can keep the rule from acting.
    stage->doRule(2);
    EXPECT_EQ(world.running->getDiscreteTraitValue("Stage"), jovString("g1"));
    world.running->setDiscreteTraitValue("Stage", "G1");
    // No next stage is named here; the rule writes 7 into a trait instead, under the same
    // conditions as before.
    std::unique_ptr<SiteRule> setter =
        load("Cell Cycle Stage", gameTraitXml("Stage trait", "Stage") + parameterXml("Target stage", "G1") +
                                     gameTraitXml("Trait 1", "L1") + gameTraitXml("Trait 2", "L2") +
                                     gameTraitXml("Trait to set", "Out") + parameterXml("Trait value", "7"));
    setter->doRule(3);
    EXPECT_FLOAT_EQ(value("Out"), 7.0f);
    EXPECT_EQ(world.running->getDiscreteTraitValue("Stage"), jovString("G1"));

    std::unique_ptr<SiteRule> free = load("Free E2F Level", gameTraitXml("E2F trait", "L1") +
                                                                gameTraitXml("Rb trait", "L2") +
                                                                gameTraitXml("Free E2F trait", "Out"));
    set("L1", 10.0f);
    set("L2", 5.0f);
    free->doRule(0);
    // The trait still held 7 from the rule before, so this 0 was really written. The results fit
    // L1 - 2 x L2: first 10 - 10 = 0, then 10 - 8 = 2.
    EXPECT_FLOAT_EQ(value("Out"), 0.0f);
    set("L2", 4.0f);
    free->doRule(1);
    EXPECT_FLOAT_EQ(value("Out"), 2.0f);

    std::unique_ptr<SiteRule> reset =
        load("Reset Cell At G1", gameTraitXml("Stage trait", "Stage") + parameterXml("Target stage", "G1") +
                                     gameTraitXml("CycA trait", "L1") + parameterXml("Threshold 1", "0.5") +
                                     gameTraitXml("MPhase trait", "L2") + gameTraitXml("Trait", "Out") +
                                     parameterXml("Value", "-3"));
    set("L1", 0.5f);
    set("L2", 1.0f);
    // The stage is G1 again since the setter ran, and L1 lies exactly on its threshold of 0.5, so
    // equality is enough to fire.
    reset->doRule(0);
    EXPECT_FLOAT_EQ(value("Out"), -3.0f);
    EXPECT_TRUE(errors.empty());

    // Unset traits: every kind runs and changes nothing.
    for (const char *name : {"Estimate Future Population Size", "Hawk Dove Etc", "Cell Cycle Stage", "Free E2F Level",
                             "Reset Cell At G1"}) {
        // Errors are no longer checked from here on: what matters is that a rule without
        // parameters is still made and runs without throwing.
        std::unique_ptr<SiteRule> bare = load(name, "");
        ASSERT_TRUE(bare) << name;
        EXPECT_NO_THROW(bare->doRule(0)) << name;
    }
    // The -3 of the reset rule has to survive all five bare rules.
    EXPECT_FLOAT_EQ(value("Out"), -3.0f);
}

} // namespace

} // namespace population_game_site_rules_test
