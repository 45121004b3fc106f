// Trait histograms and trait summaries: bins and states, proportions, the
// gender a trait is expressed in, the modes, and legacy loading.

#include "StatTestWorld.h"

#include "model/param/ScalarParameters.h"
#include "model/stat/TraitStats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace trait_stats_test {

using namespace stattest;

namespace {

class TraitStats : public ::testing::Test
{
protected:
    TraitStats()
    {
        site = model.addSite("Meadow", &running);
        fish = model.addSpecies("Fish");
        fish->traits = {&length, &colour, &eggs};
    }

    template <class Kind>
    void setParameter(ModelStat &stat, const char *name, Kind value, const char *word)
    {
        // A failed ASSERT_TRUE leaves only this helper, and the calling test goes on. The value
        // travels by address with a word for its type, so Kind and word must agree, as 3 does with
        // "int" and 5.0f with "float".
        ASSERT_TRUE(stat.getParameter(name)->setValue(&value, word)) << name;
    }
    std::vector<float> bins(ModelStat &stat)
    {
        std::vector<float> values;
        EXPECT_TRUE(stat.getValue(&values, "float vector", 4));
        return values;
    }
    float summary(ModelStat &stat)
    {
        // Starting at -1 makes a result that was never written differ from the 0 that empty input
        // should give.
        float value = -1.0f;
        EXPECT_TRUE(stat.getValue(&value, "float", 4));
        return value;
    }
    void addLengths(std::initializer_list<float> values, GenderType gender = Female)
    {
        for (float v : values)
            running.add(fish, 0, 0, gender)->quant[&length] = v;
    }

    StatModel model;
    TestRunningSite running;
    TestModelSite *site = nullptr;
    TestSpecies *fish = nullptr;
    TestQuantTrait length{"Length"};
    TestDiscreteTrait colour{"Colour", {"red", "green"}};
    TestQuantTrait eggs{"Eggs", Female};
};

TEST_F(TraitStats, HistogramBinsQuantitativeValuesInsideTheRange)
{
    TraitHistogramStat stat(&model);
    EXPECT_TRUE(bins(stat).empty()); // no trait
    stat.setSpecies(fish);
    stat.setTrait(&length);
    EXPECT_EQ(stat.getSpecies(), fish);

    // The default range is 0 to 1 in ten bins of 0.1: 0.0 goes to bin 0 and 0.55 to bin 5. The top
    // end is exclusive, so 1.0 is left out, as are -0.1 and the missing-value marker.
    addLengths({1.0f, 0.0f, 0.55f, -0.1f, NoTraitValue});
    std::vector<float> expected(10, 0.0f);
    expected[0] = 1.0f;
    expected[5] = 1.0f;
    EXPECT_EQ(bins(stat), expected);

    // Proportions of what was counted; with nothing in range the raw zeros.
    setParameter(stat, "Use Proportions", true, "bool");
    expected[0] = expected[5] = 0.5f;
    EXPECT_EQ(bins(stat), expected);
    // The minimum becomes 5 while the maximum is still 1, so the parameter has to accept a range
    // that is upside down for a moment.
    setParameter(stat, "Bin minimum value", 5.0f, "float");
    setParameter(stat, "Bin maximum value", 6.0f, "float");
    EXPECT_EQ(bins(stat), std::vector<float>(10, 0.0f));
}

TEST_F(TraitStats, HistogramKeepsAValueJustBelowTheTopInTheLastBin)
{
    TraitHistogramStat stat(&model);
    stat.setSpecies(fish);
    stat.setTrait(&length);
    setParameter(stat, "Bin maximum value", 100.0f, "float");
    setParameter(stat, "Number of bins", 3, "int");
    // The width rounds down, so this value's index computes to 3.
    addLengths({std::nextafter(100.0f, 0.0f)});
    // Index 3 would be one past the last of the three bins, so the value has to be pulled back
    // into bin 2.
    EXPECT_EQ(bins(stat), (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

TEST_F(TraitStats, HistogramOfStatesCountsUnknownStatesInTheTotalOnly)
{
    TraitHistogramStat stat(&model);
    stat.setSpecies(fish);
    stat.setTrait(&colour);
    // "blue" is no state of this trait and gets no bin, but it is one of four individuals: red is
    // 2/4, green 1/4, and the proportions add up to 0.75 only.
    for (const char *state : {"red", "red", "green", "blue"})
        running.add(fish, 0, 0)->states[&colour] = state;
    EXPECT_EQ(bins(stat), (std::vector<float>{2.0f, 1.0f}));
    setParameter(stat, "Use Proportions", true, "bool");
    EXPECT_EQ(bins(stat), (std::vector<float>{0.5f, 0.25f}));
}

TEST_F(TraitStats, TraitsOfOneGenderSkipTheOther)
{
    for (float v : {1.0f, 2.0f})
        running.add(fish, 0, 0, Female)->quant[&eggs] = v;
    // If this male were counted, he would fall in bin 0 and turn the halves into thirds, and the
    // mean would drop from 1.5 to about 1.03.
    running.add(fish, 0, 0, Male)->quant[&eggs] = 0.1f;

    TraitHistogramStat histogram(&model);
    histogram.setSpecies(fish);
    histogram.setTrait(&eggs);
    // Ten bins over 0 to 10 are 1 wide, so 1.0 and 2.0 sit on the lower edges of bins 1 and 2 and
    // belong to the bin they open.
    setParameter(histogram, "Bin maximum value", 10.0f, "float");
    setParameter(histogram, "Use Proportions", true, "bool");
    const std::vector<float> counted = bins(histogram);
    EXPECT_FLOAT_EQ(counted[0], 0.0f); // the male's 0.1
    EXPECT_FLOAT_EQ(counted[1], 0.5f);
    EXPECT_FLOAT_EQ(counted[2], 0.5f);

    SpeciesTraitSummaryStat mean("MEAN_TRAIT", &model, nullptr, fish, &eggs);
    EXPECT_FLOAT_EQ(summary(mean), 1.5f);
}

struct SummaryCase
{
    const char *id;
    std::vector<float> values;
    float scaling;
    float expected;
};

TEST_F(TraitStats, SummariesByMode)
{
    // The deviation divides by n - 1: the mean is 5, the squares add up to 32, and the root of
    // 32/7 is 2.13809, where dividing by 8 would give 2. The all-negative maximum fails if the
    // search starts from 0, and an unknown id falls back to the mean.
    const SummaryCase cases[] = {
        {"MEAN_TRAIT", {}, 1.0f, 0.0f},
        {"MEAN_TRAIT", {1.0f, 2.0f, 6.0f}, 1.0f, 3.0f},
        {"MAX_TRAIT", {-3.0f, -1.0f}, 1.0f, -1.0f},
        {"MAX_TRAIT", {}, 1.0f, 0.0f},
        {"MIN_TRAIT", {4.0f, -2.0f, 7.0f}, 1.0f, -2.0f},
        {"SUM_TRAIT", {1.0f, 2.0f, 3.0f}, 2.0f, 12.0f},
        {"STD_DEV_TRAIT", {2.0f, 4.0f, 4.0f, 4.0f, 5.0f, 5.0f, 7.0f, 9.0f}, 1.0f, 2.13809f},
        {"SOMETHING_ELSE", {1.0f, 3.0f}, 1.0f, 2.0f},
    };
    for (const SummaryCase &c : cases) {
        std::vector<TestIndividual> individuals;
        // The pointers collected below must stay valid, so the vector may not reallocate while it
        // grows.
        individuals.reserve(c.values.size());
        std::vector<Individual *> pointers;
        for (float v : c.values) {
            individuals.emplace_back(fish, 0.0f, 0.0f);
            individuals.back().quant[&length] = v;
            pointers.push_back(&individuals.back());
        }
        SpeciesTraitSummaryStat stat(c.id, &model);
        stat.setTrait(&length);
        stat.setIndividualsForCalculation(pointers);
        setParameter(stat, "Scaling factor", c.scaling, "float");
        EXPECT_NEAR(summary(stat), c.expected, 1e-4f) << c.id;
    }

    // One value leaves n - 1 at 0, and 0/0 is NaN, which compares unequal even to itself; hence
    // isnan instead of an equality check.
    TestIndividual one(fish, 0, 0);
    one.quant[&length] = 5.0f;
    SpeciesTraitSummaryStat deviation("STD_DEV_TRAIT", &model);
    deviation.setTrait(&length);
    deviation.setIndividualsForCalculation(std::vector<Individual *>{&one});
    EXPECT_TRUE(std::isnan(summary(deviation)));

    // Without a trait every value is the missing-value marker.
    SpeciesTraitSummaryStat unset("MAX_TRAIT", &model);
    unset.setIndividualsForCalculation(std::vector<Individual *>{&one});
    EXPECT_EQ(summary(unset), NoTraitValue);
}

TEST_F(TraitStats, SummaryInObjectsUsesOnlyIndividualsInsideObjects)
{
    TestEnvironment pools("Pools");
    model.environments.push_back(&pools);
    running.addCircle(&pools, "pool", 10, 10, 2);
    running.add(fish, 10, 10)->quant[&length] = 4.0f;
    running.add(fish, 11, 10)->quant[&length] = 6.0f;
    // This one is far from the pool at 10, 10; with it the mean would be about 36.7 instead of 5.
    running.add(fish, 50, 50)->quant[&length] = 100.0f;

    SpeciesTraitSummaryInObjectsStat stat("MEAN_TRAIT_IN_OBJECTS", &model);
    EXPECT_EQ(stat.getMode(), SpeciesTraitSummaryStat::Mean);
    EXPECT_EQ(SpeciesTraitSummaryInObjectsStat("SUM_TRAIT_IN_OBJECTS", &model).getMode(),
              SpeciesTraitSummaryStat::Sum);
    // This class knows the ids with the _IN_OBJECTS suffix; a plain SUM_TRAIT is unknown to it and
    // gives the mean.
    EXPECT_EQ(SpeciesTraitSummaryInObjectsStat("SUM_TRAIT", &model).getMode(), SpeciesTraitSummaryStat::Mean);
    stat.setSite(site);
    stat.setSpecies(fish);
    stat.setTrait(&length);
    EXPECT_FLOAT_EQ(summary(stat), 0.0f); // no environment: nobody
    // The variable makes Kind a pointer to the base class; passing &pools would hand over the
    // address of a TestEnvironment pointer instead.
    Environment *environment = &pools;
    setParameter(stat, "Environment", environment, "environment");
    EXPECT_FLOAT_EQ(summary(stat), 5.0f);
}

TEST_F(TraitStats, LegacyElementsSetSpeciesTraitAndBins)
{
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    auto element = statElement("DISCRETE_TRAIT_FREQ");
    child(element.get(), "SiteName", "Meadow");
    child(element.get(), "SpeciesName", "Fish");
    child(element.get(), "TraitName", "Length");
    child(element.get(), "BinMinimumValue", "2");
    child(element.get(), "BinMaximumValue", "4");
    child(element.get(), "HistogramBinCount", "2");
    child(element.get(), "CalculateProportions", "true");
    std::unique_ptr<ModelStat> stat(ModelStat::loadStatistic(element.get(), &model, links, &errors));
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(stat->getSite(), site);
    EXPECT_EQ(stat->getSpecies(), fish);
    // With bins of width 1 over 2 to 4, 2.5 goes to the first, 3.5 and 3.9 to the second, and 8.0
    // is outside and not in the total of 3. The individuals arrive after loading, so counting
    // happens when the value is asked for.
    addLengths({2.5f, 3.5f, 3.9f, 8.0f});
    EXPECT_EQ(bins(*stat), (std::vector<float>{1.0f / 3.0f, 2.0f / 3.0f}));

    // A bin count of 0 keeps the default bins and stops there.
    auto zero = statElement("TRAIT_HISTOGRAM");
    child(zero.get(), "SpeciesName", "Fish");
    child(zero.get(), "TraitName", "Length");
    child(zero.get(), "HistogramBinCount", "0");
    child(zero.get(), "CalculateProportions", "true");
    std::unique_ptr<ModelStat> defaults(ModelStat::loadStatistic(zero.get(), &model, links, &errors));
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(bins(*defaults).size(), 10u);
    // The element did ask for proportions, but that setting is not reached once the bin count is
    // 0.
    EXPECT_EQ(static_cast<BoolParameter *>(defaults->getParameter("Use Proportions"))->getBool(), false);

    auto summaryElement = statElement("MAX_TRAIT");
    child(summaryElement.get(), "SpeciesName", "Fish");
    child(summaryElement.get(), "TraitName", "Length");
    std::unique_ptr<ModelStat> maximum(ModelStat::loadStatistic(summaryElement.get(), &model, links, &errors));
    ASSERT_NE(maximum, nullptr);
    EXPECT_FLOAT_EQ(summary(*maximum), 8.0f);
    EXPECT_TRUE(errors.empty());
}

} // namespace

} // namespace trait_stats_test
