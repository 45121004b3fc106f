// Trade-off cloning on its own schedule and the rules writing traits from a
// lab's controls.

#include "RuleWorld.h"

#include "model/population/PopulationRule.h"
#include "model/population/TraitSettingPopulationRules.h"

#include <gtest/gtest.h>

#include <string>

namespace trait_setting_population_test {

namespace {

using namespace ruleworld;

// Each test gets a new fixture, and so its own world with one species. The traits are added before
// start(), as World requires. A test then loads a rule from XML, points its trait parameters at
// the members below and runs it on individuals placed by add().
struct TraitSettingRules : testing::Test
{
    TraitSettingRules()
    {
        fish = world.addSpecies("Fish");
        age = addQuantTrait(*fish, "Age", 0.0f);
        maturity = addQuantTrait(*fish, "Maturity", 3.0f);
        energy = addQuantTrait(*fish, "Energy", 0.0f);
        stage = addDiscreteTrait(*fish, "Stage", {"Juvenile", "Adult"}, "Juvenile");
        colour = addDiscreteTrait(*fish, "Colour", {"Red", "Blue"}, "Red");
        world.start();
    }
    std::unique_ptr<PopulationRule> load(const char *name, const std::string &parameters)
    {
        // The element is freed when load() returns, before a test runs the rule.
        std::unique_ptr<jovXMLElement> element = parse(std::string("<PopulationRule><RuleName>") + name +
                                                       "</RuleName>" + parameters + "</PopulationRule>");
        std::unique_ptr<PopulationRule> rule(
            PopulationRule::makePopulationRule(element.get(), fish, &world.model, links, &errors));
        // An ASSERT cannot be used in a function that returns a value, so a failed load is
        // reported here and the null pointer still goes back to the test.
        EXPECT_TRUE(rule) << name;
        return rule;
    }
    // Everyone starts at the centre of the 100 by 50 site, well away from its edges.
    IndividualImp *add(float years)
    {
        IndividualImp *one = world.add(fish, 50.0f, 25.0f);
        one->setQuantTraitValue(age, years);
        return one;
    }
    // Sets the clock directly and runs just this rule, so timesteps can be skipped or repeated and
    // no other part of a step changes the ages.
    void step(PopulationRule *rule, unsigned int t)
    {
        world.running->setTimestep(t);
        rule->doRule(world.site.get());
    }
    // Values come in the order of the running site's list, which lets a test match them to
    // scripted draws one by one.
    std::vector<float> values(Trait *trait)
    {
        std::vector<float> out;
        for (Individual *one : *world.running->getIndividuals(fish))
            out.push_back(one->getQuantTraitValue(trait));
        return out;
    }

    World world;
    SpeciesImp *fish = nullptr;
    Trait *age = nullptr;
    Trait *maturity = nullptr;
    Trait *energy = nullptr;
    Trait *stage = nullptr;
    Trait *colour = nullptr;
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
};

TEST_F(TraitSettingRules, TradeoffCloneFollowsItsScheduleAndTheMaturityLine)
{
    // Age 4 lies above the Maturity default of 3 and age 2 below it, so one of the two can clone.
    IndividualImp *mature = add(4.0f);
    add(2.0f);
    std::unique_ptr<PopulationRule> rule =
        load("Tradeoff Clone", parameterXml("First clone timestep", "5") +
                                   parameterXml("Clone period (timesteps)", "3") + parameterXml("Slope", "2") +
                                   parameterXml("Offspring distance", "2"));
    setSpeciesTrait(rule.get(), "Age at maturity trait", fish, maturity);
    std::vector<int> counts;
    for (unsigned int t = 0; t <= 11; ++t) {
        step(rule.get(), t);
        counts.push_back(world.count(fish));
    }
    // 2 * 3 + 1 = 7 clones of the mature one at 5, 8 and 11; the clones are young.
    EXPECT_EQ(counts, (std::vector<int>{2, 2, 2, 2, 2, 9, 9, 9, 16, 16, 16, 23}));
    // The age check leaves out the individual added at age 2; what remains are the clones, which
    // start at the Age default of 0.
    for (Individual *one : *world.running->getIndividuals(fish))
        if (one != mature && one->getQuantTraitValue(age) == 0.0f) {
            EXPECT_NEAR(one->getPosition().getDistanceTo(mature->getPosition()), 2.0f, 1e-4);
        }

    // A period of 0 clones at the first timestep only.
    static_cast<IntParameter *>(rule->getParameter("Clone period (timesteps)"))->setInt(0);
    // The clock goes back to the first clone timestep: 23 + 7 = 30 there, and timestep 8, which
    // cloned before, now adds nothing.
    step(rule.get(), 5);
    step(rule.get(), 8);
    EXPECT_EQ(world.count(fish), 30);
}

TEST_F(TraitSettingRules, DoubleTradeoffSetsStagesAndEnergiesFromTheSliders)
{
    // With the sliders untouched, the change of stage falls between these two ages: 6 becomes
    // Adult, while 5 stays Juvenile with energy 1.
    IndividualImp *adult = add(6.0f);
    IndividualImp *young = add(5.0f);
    std::unique_ptr<PopulationRule> rule = load(
        "Double Tradeoff Clone", parameterXml("Juvenile stage", "Juvenile") + parameterXml("Adult stage", "Adult"));
    setSpeciesTrait(rule.get(), "Stage trait", fish, stage);
    setSpeciesTrait(rule.get(), "Reproductive energy trait", fish, energy);
    step(rule.get(), 1);
    EXPECT_EQ(adult->getDiscreteTraitValue(stage), jovString("Adult"));
    EXPECT_FLOAT_EQ(adult->getQuantTraitValue(energy), 5.5f);
    EXPECT_EQ(young->getDiscreteTraitValue(stage), jovString("Juvenile"));
    EXPECT_FLOAT_EQ(young->getQuantTraitValue(energy), 1.0f);
    // The adult's energy of 5.5 is not a whole number of offspring and the draws are not scripted
    // here, so both 5 and 6 are accepted.
    const int clones = world.count(fish) - 2;
    EXPECT_TRUE(clones == 5 || clones == 6) << clones;
    for (Individual *one : *world.running->getIndividuals(fish))
        if (one != adult && one != young) {
            EXPECT_EQ(one->getDiscreteTraitValue(stage), jovString("Juvenile"));
            EXPECT_FLOAT_EQ(one->getQuantTraitValue(energy), 1.0f);
        }

    // A stage trait that is not discrete writes no stage; energies still change.
    adult->setDiscreteTraitValue(stage, "Juvenile");
    // Maturity is a quantitative trait. The adult was put back to Juvenile just before, so a stage
    // written by mistake would show.
    setSpeciesTrait(rule.get(), "Stage trait", fish, maturity);
    static_cast<FloatParameter *>(rule->getParameter("Maturity-size slider"))->setFloat(0.0f);
    step(rule.get(), 2);
    EXPECT_EQ(adult->getDiscreteTraitValue(stage), jovString("Juvenile"));
    // The fall from 5.5 to 1 shows that the rule still wrote energies in this step.
    EXPECT_FLOAT_EQ(adult->getQuantTraitValue(energy), 1.0f) << "minimum adult size";
}

TEST_F(TraitSettingRules, SliderAndDistributionWriteEveryListedIndividual)
{
    add(0.0f);
    add(0.0f);
    // The value is low + position * (high - low): 0 + 0.25 * 10 = 2.5, and with the ends reversed
    // 10 - 0.25 * 10 = 7.5. Reversed ends are thus used as given, not sorted.
    struct Slider
    {
        const char *position, *low, *high;
        float value;
    } sliders[] = {{"0.25", "0", "10", 2.5f}, {"0.25", "10", "0", 7.5f}};
    for (const Slider &c : sliders) {
        std::unique_ptr<PopulationRule> rule =
            load("Set Slider Trait", parameterXml("Slider position", c.position) +
                                         parameterXml("Min trait value", c.low) +
                                         parameterXml("Max trait value", c.high));
        setSpeciesTrait(rule.get(), "Trait", fish, energy);
        rule->doRule(world.site.get());
        EXPECT_EQ(values(energy), (std::vector<float>{c.value, c.value})) << c.low;
    }
    // For "uniform", draws of 0.25 and 0.75 between 2 and 6 give 3 and 5. The type is
    // case-sensitive: "Uniform" from 3 to 10 would give 4.75 and 8.25, but both individuals get
    // Value 1. The normal cases have a spread of 0, which leaves the mean itself, and
    // "normalpositive" raises -5 to 0.
    struct Distribution
    {
        const char *type, *first, *second;
        std::vector<float> values;
    } cases[] = {{"Uniform", "3", "10", {3.0f, 3.0f}},
                 {"uniform", "2", "6", {3.0f, 5.0f}},
                 {"normalpositive", "-5", "0", {0.0f, 0.0f}},
                 {"normal", "4", "0", {4.0f, 4.0f}}};
    for (const Distribution &c : cases) {
        std::unique_ptr<PopulationRule> rule =
            load("Set Trait From Distribution", parameterXml("Distribution type", c.type) +
                                                    parameterXml("Value 1", c.first) +
                                                    parameterXml("Value 2", c.second));
        setSpeciesTrait(rule.get(), "Trait", fish, energy);
        // Made anew for each case, after the rule is loaded, so the first individual gets 0.25 and
        // the second 0.75 every time.
        ScriptedDraws draws({0.25f, 0.75f});
        rule->doRule(world.site.get());
        EXPECT_EQ(values(energy), c.values) << c.type;
    }
}

TEST_F(TraitSettingRules, ProportionMarksTheFirstOrRandomIndividuals)
{
    for (int i = 0; i < 10; ++i)
        add(0.0f);
    // Out of ten individuals, 0.8 marks 8 and 0.3 marks 3. Where firstOnes is false, the number is
    // checked but not which individuals were marked.
    struct Case
    {
        const char *mean;
        int marked;
        bool firstOnes;
    } cases[] = {{"0.8", 8, true}, {"0", 0, false}, {"0.3", 3, false}};
    for (const Case &c : cases) {
        // Marks outlast a case, so without this reset the eight Blue ones from 0.8 could be
        // counted again under the mean of 0.
        for (Individual *one : *world.running->getIndividuals(fish))
            static_cast<IndividualImp *>(one)->setDiscreteTraitValue(colour, "Red");
        std::unique_ptr<PopulationRule> rule =
            load("Set Proportion To Discrete Trait",
                 parameterXml("Trait state", "Blue") + parameterXml("Mean proportion", c.mean));
        setSpeciesTrait(rule.get(), "Trait", fish, colour);
        rule->doRule(world.site.get());
        int marked = 0;
        int index = 0;
        for (Individual *one : *world.running->getIndividuals(fish)) {
            const bool blue = one->getDiscreteTraitValue(colour) == jovString("Blue");
            marked += blue;
            if (c.firstOnes) {
                // For 0.8 this wants indices 0 to 7 Blue and 8 and 9 not; for 0 it wants no Blue
                // at all.
                EXPECT_EQ(blue, index < c.marked) << index;
            }
            ++index;
        }
        EXPECT_EQ(marked, c.marked) << c.mean;
    }
}

} // namespace

} // namespace trait_setting_population_test
