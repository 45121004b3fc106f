// Trait-setting immigration rules loaded from their elements: the batch is
// made only at the rule's timestep, and values are shared over it in order.

#include "../population/RuleWorld.h"

#include "model/immigration/ImmigrationRule.h"

#include <gtest/gtest.h>

namespace trait_setting_imm_rules_test {

namespace {

using namespace ruleworld;

// Both traits are added before world.start(), and their defaults matter to the tests: an immigrant
// whose trait a rule leaves alone shows up with size -1 and colour red.
struct TraitSettingImmigration : testing::Test
{
    TraitSettingImmigration()
    {
        fish = world.addSpecies("Fish");
        size = addQuantTrait(*fish, "Size", -1.0f);
        colour = addDiscreteTrait(*fish, "Colour", {"red", "blue"}, "red");
        world.start();
    }
    // Wraps the parameters in a rule element and loads it as the program would. The pointer
    // parameters are set in a second step, which is skipped when no rule came back, so callers
    // must check for null before using the result. Links and errors collect over all loads in one
    // test.
    std::unique_ptr<ImmigrationRule> load(const char *kind, const std::string &parameters)
    {
        std::unique_ptr<jovXMLElement> element = parse(std::string("<ImmigrationRule><RuleName>") + kind +
                                                       "</RuleName>" + parameters + "</ImmigrationRule>");
        std::unique_ptr<ImmigrationRule> rule(
            ImmigrationRule::loadImmigrationRule(element.get(), fish, &world.model, links, &errors));
        if (rule)
            rule->setPtrParameterValues(&errors);
        return rule;
    }
    // Keeps the order of the species' list of individuals, because the tests compare sizes by
    // position, not just how many there are of each.
    std::vector<float> sizes()
    {
        std::vector<float> out;
        for (Individual *one : *world.running->getIndividuals(fish))
            out.push_back(one->getQuantTraitValue(size));
        return out;
    }
    // The species name is fixed to the one the constructor adds, so only traits of that species
    // can be named here.
    static std::string pair(const char *name, const char *trait)
    {
        return std::string("<Parameter><ParameterName>") + name +
               "</ParameterName><SpeciesTraitParameterValue><SpeciesName>Fish</SpeciesName><TraitName>" + trait +
               "</TraitName></SpeciesTraitParameterValue></Parameter>";
    }
    // Writes one ParameterValue per entry in the given order, which is what lets a value and its
    // proportion be matched by position.
    static std::string numbers(const char *name, const std::vector<const char *> &values)
    {
        std::string xml = std::string("<Parameter><ParameterName>") + name + "</ParameterName>";
        for (const char *value : values)
            xml += std::string("<ParameterValue>") + value + "</ParameterValue>";
        return xml + "</Parameter>";
    }

    World world;
    SpeciesImp *fish = nullptr;
    Trait *size = nullptr;
    Trait *colour = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(TraitSettingImmigration, FixedValuesAreSetOnlyAtTheTimestepAndWhenNotIgnored)
{
    std::unique_ptr<ImmigrationRule> rule =
        load("Fixed at Timestep and Set Trait",
             parameterXml("Timestep", "3") + parameterXml("Number of immigrants", "2") + pair("Trait to set", "Size") +
                 pair("Discrete trait to set", "Colour") + parameterXml("Trait value", "7") +
                 parameterXml("Ignore trait", "false") + parameterXml("Discrete trait value", "blue"));
    ASSERT_TRUE(rule);
    EXPECT_TRUE(errors.empty());
    // Timestep 2 is one short of the rule's 3, so nobody may arrive yet.
    rule->doImmRule(world.site.get(), 2);
    EXPECT_EQ(world.count(fish), 0);
    rule->doImmRule(world.site.get(), 3);
    EXPECT_EQ(sizes(), (std::vector<float>{7, 7}));
    for (Individual *one : *world.running->getIndividuals(fish))
        EXPECT_EQ(one->getDiscreteTraitValue(colour), jovString("blue"));

    // Without an "Ignore trait" parameter the 9 is not applied, so the newcomer keeps the default
    // -1. With no "Timestep" given, the rule already acts at 0. The two earlier fish stay at 7.
    std::unique_ptr<ImmigrationRule> ignoring =
        load("Fixed at Timestep and Set Trait", parameterXml("Number of immigrants", "1") + pair("Trait to set", "Size") +
                                                    parameterXml("Trait value", "9"));
    ignoring->doImmRule(world.site.get(), 0);
    EXPECT_EQ(sizes(), (std::vector<float>{7, 7, -1}));
}

TEST_F(TraitSettingImmigration, DistributedValuesFollowTheirShares)
{
    struct Case
    {
        std::vector<const char *> values;
        std::vector<const char *> proportions;
        int number;
        std::vector<float> sizes;
    };
    // Ten fish at equal shares are expected as six and four, and eight at 1:1:2 as three, three
    // and two, so exact shares are not what is checked. Lists of different lengths still make the
    // fish but leave their size at -1. When all proportions are zero, the first value goes to
    // everyone.
    const std::vector<Case> cases = {
        {{"1", "2"}, {"1", "1"}, 10, {1, 1, 1, 1, 1, 1, 2, 2, 2, 2}},
        {{"1", "2", "3"}, {"1", "1", "2"}, 8, {1, 1, 1, 2, 2, 2, 3, 3}},
        {{"1", "2"}, {"1", "1", "1"}, 3, {-1, -1, -1}},
        {{"4", "5"}, {"0", "0"}, 3, {4, 4, 4}},
    };
    for (const Case &c : cases) {
        // Clears the fish of the previous case, since sizes() reads everybody in the population.
        world.running->deleteAllIndividuals(fish);
        std::unique_ptr<ImmigrationRule> rule =
            load("Set Distributed Quantitative Trait",
                 parameterXml("Number of immigrants", std::to_string(c.number).c_str()) + pair("Trait to set", "Size") +
                     numbers("Trait values", c.values) + numbers("Trait value proportions", c.proportions) +
                     parameterXml("Ignore trait", "false"));
        ASSERT_TRUE(rule);
        rule->doImmRule(world.site.get(), 0);
        EXPECT_EQ(sizes(), c.sizes) << c.number;
    }
    // A discrete trait to set makes nobody.
    world.running->deleteAllIndividuals(fish);
    std::unique_ptr<ImmigrationRule> discrete =
        load("Set Distributed Quantitative Trait", parameterXml("Number of immigrants", "4") + pair("Trait to set", "Colour"));
    discrete->doImmRule(world.site.get(), 0);
    EXPECT_EQ(world.count(fish), 0);
    // The list covers every load in this test, so the unequal lists and the discrete trait were
    // accepted without a message too.
    EXPECT_TRUE(errors.empty());
}

} // namespace

} // namespace trait_setting_imm_rules_test
