// Discrete proportions, chain lengths, growth factors, trait against trait
// and the mean of model values.

#include "StatTestWorld.h"

#include "model/param/ScalarParameters.h"
#include "model/stat/GrowthStats.h"

#include "jovTools/values/jovFloatValue.h"
#include "jovTools/values/jovStringValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace growth_stats_test {

using namespace stattest;

namespace {

// An individual whose individual-list trait value is set by the test.
class LinkedIndividual : public TestIndividual
{
public:
    using TestIndividual::TestIndividual;
    // The trait argument is ignored, so a chain is made simply by assigning next.
    std::list<Individual *> getIndividualTraitValue(Trait *) override { return next; }
    // These are plain pointers without ownership; in the chain test the individuals belong to the
    // chain vector.
    std::list<Individual *> next;
};

class TestListTrait : public IndividualTrait
{
public:
    jovString getName() override { return "Next"; }
    int getTraitType() override { return IndividualTraitType; }
    int getInitType() override { return DefaultValueInit; }
    GenderType getGenderExpression() override { return EitherGender; }
    bool getCopyParentValue() override { return false; }
    std::vector<Locus *> getLoci() override { return {}; }
    jovString getDescription() override { return jovString(); }
};

class GrowthStats : public ::testing::Test
{
protected:
    GrowthStats()
    {
        // The model site is tied to running, so whatever a test adds to running is what a
        // statistic finds through site.
        site = model.addSite("Pond", &running);
        frogs = model.addSpecies("Frogs");
    }
    template <class Kind>
    void setParameter(ModelStat &stat, const char *name, Kind value, const char *word)
    {
        ASSERT_TRUE(stat.getParameter(name)->setValue(&value, word)) << name;
    }
    float read(ModelStat &stat)
    {
        float value = -1.0f;
        EXPECT_TRUE(stat.getValue(&value, "float", 4));
        return value;
    }
    // Brings the number of frogs to exactly n from either side; only one of the two loops does any
    // work in a call. The casts keep the comparison signed.
    void growTo(int n)
    {
        while (int(running.lists[frogs].size()) < n)
            running.add(frogs, 0, 0);
        while (int(running.lists[frogs].size()) > n)
            running.lists[frogs].pop_back();
    }

    StatModel model;
    TestRunningSite running;
    TestModelSite *site = nullptr;
    TestSpecies *frogs = nullptr;
};

TEST_F(GrowthStats, DiscreteProportionCountsTheExactState)
{
    TestDiscreteTrait colour("Colour", {"green", "brown"});
    // Four of the ten states are exactly "green". "Green" differs in case and "x" is not a state
    // of the trait, yet both stay in the divisor: 4 / 10 = 0.4.
    for (const char *state : {"green", "green", "Green", "green", "green", "brown", "brown", "brown", "brown", "x"})
        running.add(frogs, 0, 0)->states[&colour] = state;
    DiscreteTraitProportionStat stat(&model);
    stat.setSite(site);
    stat.setSpecies(frogs);
    SpeciesTrait trait{frogs, &colour};
    setParameter(stat, "Trait", trait, "species trait");
    EXPECT_FLOAT_EQ(read(stat), 0.0f); // empty "Value"
    setParameter(stat, "Value", jovString("green"), "string");
    EXPECT_FLOAT_EQ(read(stat), 0.4f);
}

TEST_F(GrowthStats, ChainLengthIsIndividualsPerChainEnd)
{
    TestListTrait next;
    std::vector<std::unique_ptr<LinkedIndividual>> chain;
    std::vector<Individual *> pointers;
    for (int i = 0; i < 10; ++i) {
        chain.emplace_back(new LinkedIndividual(frogs, 0, 0));
        pointers.push_back(chain.back().get());
    }
    // Leaving out the links at 4 and 9 makes two chains of five, 0 to 4 and 5 to 9, each ending in
    // an individual with an empty list. Ten individuals over two ends give 5.
    for (int i = 0; i < 10; ++i)
        if (i != 4 && i != 9)
            chain[size_t(i)]->next = {chain[size_t(i + 1)].get()};
    AvgChainLengthStat stat(&model);
    stat.setSite(site);
    stat.setSpecies(frogs);
    stat.setIndividualsForCalculation(pointers);
    SpeciesTrait trait{frogs, &next};
    setParameter(stat, "Neighbor trait", trait, "species trait");
    EXPECT_FLOAT_EQ(read(stat), 5.0f);
    setParameter(stat, "Scaling factor", 2.0f, "float");
    // A factor of 2 is expected to give 5 * 2 * 2 = 20, not 10.
    EXPECT_FLOAT_EQ(read(stat), 20.0f);
}

TEST_F(GrowthStats, LambdaAndGrowthRateFollowTheCountsBetweenComputations)
{
    LambdaStat plain(&model);
    LambdaStat averaged(&model);
    // Each statistic remembers earlier counts for itself, so the plain and the averaged one can
    // follow the same frogs side by side without disturbing each other.
    for (LambdaStat *stat : {&plain, &averaged}) {
        stat->setSite(site);
        stat->setSpecies(frogs);
    }
    setParameter(averaged, "Number of values for average", 2, "int");
    std::vector<float> plainSeen, averagedSeen;
    // The timestep stays the same throughout this loop; each read compares the present count with
    // the one at the previous read. Reading a statistic twice for one n would therefore put an
    // extra ratio of 1 into its results.
    for (int n : {10, 20, 20, 40}) {
        growTo(n);
        plainSeen.push_back(read(plain));
        averagedSeen.push_back(read(averaged));
    }
    // The first read has no earlier count and gives 0; then come 20/10, 20/20 and 40/20.
    EXPECT_EQ(plainSeen, (std::vector<float>{0, 2, 1, 2}));
    // The 0 of the first read is not averaged in, or the second entry would be 1. Later entries
    // are the mean of the last two ratios: (2 + 1) / 2 and (1 + 2) / 2.
    EXPECT_EQ(averagedSeen, (std::vector<float>{0, 2, 1.5f, 1.5f}));

    // Set as a loaded statistic is (a changing setSite would make it
    // recompute on every read from then on).
    GrowthRateStat rate(&model);
    // setParameter deduces its type from the argument, so these variables turn the test pointers
    // into base class pointers before their address is taken.
    ModelSite *where = site;
    Species *what = frogs;
    setParameter(rate, "Site", where, "site");
    setParameter(rate, "Species", what, "species");
    growTo(10);
    running.timestep = 1;
    EXPECT_FLOAT_EQ(read(rate), 0.0f);
    growTo(20);
    running.timestep = 2;
    // The natural logarithm of 20/10 is 0.6931, for one timestep between the counts.
    EXPECT_NEAR(read(rate), 0.6931f, 1e-4f);
    // A second computation would compare 20 with 20 and give 0, so this shows that the result is
    // kept while the timestep stands still.
    EXPECT_NEAR(read(rate), 0.6931f, 1e-4f); // once per timestep
    growTo(0);
    running.timestep = 3;
    // The logarithm of 0/10 has no finite value; a population that has died out is reported as 0.
    EXPECT_FLOAT_EQ(read(rate), 0.0f);
}

TEST_F(GrowthStats, TraitAgainstTraitAndMeanOfValues)
{
    TestQuantTrait length("Length");
    TestQuantTrait weight("Weight");
    TestDiscreteTrait colour("Colour", {"green"});
    for (float v : {1.0f, 2.0f}) {
        TestIndividual *one = running.add(frogs, 0, 0);
        one->quant[&length] = v;
        one->quant[&weight] = 10 * v;
    }
    TraitVsTraitStat stat(&model);
    stat.setSite(site);
    stat.setSpecies(frogs);
    setParameter(stat, "Trait for x", SpeciesTrait{frogs, &length}, "species trait");
    setParameter(stat, "Trait for y", SpeciesTrait{frogs, &weight}, "species trait");
    jovTools::jovDataPacket packet;
    stat.getCurrentDataValues(packet);
    EXPECT_EQ(packet.getFloatVector("x", false), (std::vector<float>{1, 2}));
    EXPECT_EQ(packet.getFloatVector("y", false), (std::vector<float>{10, 20}));
    // A discrete trait has no number to plot. Both vectors must come back empty, and reusing the
    // packet shows that the x values of the previous call are dropped too.
    setParameter(stat, "Trait for y", SpeciesTrait{frogs, &colour}, "species trait");
    stat.getCurrentDataValues(packet);
    EXPECT_TRUE(packet.getFloatVector("x", false).empty());
    EXPECT_TRUE(packet.getFloatVector("y", false).empty());

    jovTools::jovFloatValue one(1.0f), two(2.0f), minusSix(-6.0f);
    jovTools::jovStringValue word("high");
    // The model holds pointers to the local values above, so the statistic must be read while this
    // test is still running.
    model.values = {{"a", &one}, {"b", &two}, {"c", &minusSix}, {"w", &word}};
    AverageValueStat mean(&model);
    setParameter(mean, "Value identifiers", std::vector<jovString>{"a", "b", "c"}, "string vector");
    // (1 + 2 - 6) / 3 = -1, so negative values are averaged like the others.
    EXPECT_FLOAT_EQ(read(mean), -1.0f);
    setParameter(mean, "Value identifiers", std::vector<jovString>{"w", "b", "missing"}, "string vector");
    // The text value and the unknown name are left out of the divisor as well as the sum: 2 / 1,
    // not 2 / 3.
    EXPECT_FLOAT_EQ(read(mean), 2.0f);
}

} // namespace

} // namespace growth_stats_test
