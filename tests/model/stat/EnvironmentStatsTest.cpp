// Time, model-value, discrete-environment and diversity statistics.

#include "StatTestWorld.h"

#include "model/param/ScalarParameters.h"
#include "model/stat/EnvironmentStats.h"

#include "jovTools/values/jovFloatValue.h"
#include "jovTools/values/jovIntValue.h"
#include "jovTools/values/jovStringValue.h"

#include <gtest/gtest.h>

namespace environment_stats_test {

using namespace stattest;

namespace {

// Sets up two running sites, two species and two environments, of which just water is discrete.
// The site pointer refers to Marsh; Bog matters where a statistic covers every site.
class EnvironmentStats : public ::testing::Test
{
protected:
    EnvironmentStats()
    {
        site = model.addSite("Marsh", &running);
        model.addSite("Bog", &other);
        frogs = model.addSpecies("Frogs");
        newts = model.addSpecies("Newts");
        model.environments = {&water, &heat};
    }
    // The word tells setValue() what the pointer refers to, so Kind and word have to agree.
    // ASSERT_TRUE leaves just this helper when it fails, and the test itself goes on.
    template <class Kind>
    void setParameter(ModelStat &stat, const char *name, Kind value, const char *word)
    {
        ASSERT_TRUE(stat.getParameter(name)->setValue(&value, word)) << name;
    }
    float read(ModelStat &stat)
    {
        // No test expects -1, so a statistic that writes nothing shows up as a wrong value.
        float value = -1.0f;
        EXPECT_TRUE(stat.getValue(&value, "float", 4));
        return value;
    }
    // The parameter for the states is named differently by the area statistic and by the
    // population statistics, so the caller passes its name.
    void useWater(ModelStat &stat, const char *statesName)
    {
        stat.setSite(site);
        stat.setSpecies(frogs);
        // The variable has the base type on purpose: setParameter() passes its address, and a
        // pointer to the derived class would be of another type.
        Environment *environment = &water;
        setParameter(stat, "Environment", environment, "environment");
        setParameter(stat, statesName, std::vector<jovString>{"wet"}, "string vector");
    }

    StatModel model;
    TestRunningSite running;
    TestRunningSite other;
    TestModelSite *site = nullptr;
    TestSpecies *frogs = nullptr;
    TestSpecies *newts = nullptr;
    // In the tests a frog at x = 10 stands on "wet" and one at x = 80 or 90 on "dry".
    TestDiscreteEnvironment water{"Water"};
    TestEnvironment heat{"Heat"};
};

TEST_F(EnvironmentStats, CurrentTimeOfTheSiteOrTheModel)
{
    CurrentTimeStat stat(&model);
    // The two clocks differ so that the result shows which was read: the model's without a site,
    // the site's own once one is set.
    model.runData.timestep = 7;
    running.timestep = 3;
    int t = -1;
    ASSERT_TRUE(stat.getValue(&t, "int", 4));
    EXPECT_EQ(t, 7);
    stat.setSite(site);
    ASSERT_TRUE(stat.getValue(&t, "int", 4));
    EXPECT_EQ(t, 3);
}

TEST_F(EnvironmentStats, ParameterValueReadsNumbersAsFloatsAndTextAsText)
{
    jovTools::jovIntValue whole(3);
    jovTools::jovFloatValue half(2.5f);
    jovTools::jovStringValue word("high");
    model.values["whole"] = &whole;
    model.values["half"] = &half;
    model.values["word"] = &word;
    ParameterValueStat stat(&model);
    jovTools::jovDataPacket packet;
    // No id is set yet, so no value is added and the packet stays empty.
    stat.getCurrentDataValues(packet);
    EXPECT_EQ(packet.getDataValuesAsString(4, jovTools::jovDataPacket::kDefaultKey), jovString());

    setParameter(stat, "Parameter id", jovString("whole"), "string");
    EXPECT_FLOAT_EQ(read(stat), 3.0f);
    int asInt = 0;
    ASSERT_TRUE(stat.getValue(&asInt, "int", 4));
    EXPECT_EQ(asInt, 3);
    setParameter(stat, "Parameter id", jovString("half"), "string");
    EXPECT_FLOAT_EQ(read(stat), 2.5f);
    setParameter(stat, "Parameter id", jovString("word"), "string");
    EXPECT_EQ(stat.getData(), jovString("high"));

    // The legacy id is taken as text.
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    auto element = statElement("PARAMETER_VALUE");
    // Older files give the id in this child element; it has to select the same value as the
    // "Parameter id" parameter does.
    child(element.get(), "ParameterID", "half");
    std::unique_ptr<ModelStat> legacy(ModelStat::loadStatistic(element.get(), &model, links, &errors));
    ASSERT_NE(legacy, nullptr);
    EXPECT_FLOAT_EQ(read(*legacy), 2.5f);
}

TEST_F(EnvironmentStats, AreaDensityAndCountOnTheListedStates)
{
    // The areas are set by hand and do not follow from the landscape or from where the frogs
    // stand.
    running.areas["wet"] = 3.0f;
    running.areas["dry"] = 5.0f;
    for (int i = 0; i < 6; ++i)
        running.add(frogs, 10, 10); // wet
    for (int i = 0; i < 4; ++i)
        running.add(frogs, 80, 10); // dry

    DiscreteEnvAreaStat area(&model);
    useWater(area, "Environment states for placement");
    // Replaces the single state set by useWater(). Both areas count, then the factor: (3 + 5) * 2
    // = 16.
    setParameter(area, "Environment states for placement", std::vector<jovString>{"wet", "dry"}, "string vector");
    setParameter(area, "Scaling factor", 2.0f, "float");
    EXPECT_FLOAT_EQ(read(area), 16.0f);
    setParameter(area, "Environment states for placement", std::vector<jovString>{}, "string vector");
    EXPECT_FLOAT_EQ(read(area), 0.0f);

    PopDensityInDiscreteEnvStat density(&model);
    useWater(density, "Environment states");
    // Six wet frogs on an area of 3 give 2. The four on "dry" count neither as frogs nor as area.
    EXPECT_FLOAT_EQ(read(density), 2.0f);
    // A state without area has to give 0 instead of a division by zero.
    running.areas["wet"] = 0.0f;
    EXPECT_FLOAT_EQ(read(density), 0.0f);

    PopSizeInDiscreteEnvStat count(&model);
    useWater(count, "Environment states");
    setParameter(count, "Scaling factor", 5.0f, "float");
    int n = 0;
    ASSERT_TRUE(count.getValue(&n, "int", 4));
    // The factor of 5 does not affect the integer reading, which stays at 6 rather than 30.
    EXPECT_EQ(n, 6);

    // Without a site nothing is added.
    count.setSite(nullptr);
    jovTools::jovDataPacket packet;
    count.getCurrentDataValues(packet);
    EXPECT_EQ(packet.getDataValuesAsString(4, jovTools::jovDataPacket::kDefaultKey), jovString());
}

TEST_F(EnvironmentStats, AverageDensityScalesTwice)
{
    // An area of 1 makes the unscaled density equal to the number of frogs.
    running.areas["wet"] = 1.0f;
    AveragePopDensityInDiscreteEnvStat stat(&model);
    useWater(stat, "Environment states");
    setParameter(stat, "Time", 2, "int");
    setParameter(stat, "Scaling factor", 2.0f, "float");
    std::vector<float> seen;
    int present = 0;
    for (int frogsThisStep : {1, 3, 5}) {
        // Frogs stay from step to step, so only the missing ones are added: 1, then 2, then 2.
        while (present < frogsThisStep) {
            running.add(frogs, 10, 10);
            ++present;
        }
        // Each reading adds a sample, since the test moves no clock. A second read in the same
        // pass would shift the average.
        seen.push_back(read(stat));
    }
    // Densities 2, 6, 10 (scaled once), averaged over two, scaled again.
    EXPECT_EQ(seen, (std::vector<float>{4, 8, 16}));
}

TEST_F(EnvironmentStats, LegacyEnvironmentMustBeDiscrete)
{
    std::vector<TempLinkedParamValue> links;
    std::vector<jovString> errors;
    auto element = statElement("POP_SIZE_IN_DISCRETE_ENV");
    child(element.get(), "Environment", "Heat");
    std::unique_ptr<ModelStat> refused(ModelStat::loadStatistic(element.get(), &model, links, &errors));
    // The wrong environment is reported as an error, but a statistic is still returned.
    ASSERT_NE(refused, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], jovString("Environment for statistic should be discrete"));

    running.add(frogs, 10, 10);
    running.add(frogs, 90, 10);
    auto good = statElement("POP_SIZE_IN_DISCRETE_ENV");
    child(good.get(), "SiteName", "Marsh");
    child(good.get(), "SpeciesName", "Frogs");
    child(good.get(), "Environment", "Water");
    child(good.get(), "EnvironmentState", "dry");
    std::unique_ptr<ModelStat> stat(ModelStat::loadStatistic(good.get(), &model, links, &errors));
    int n = 0;
    ASSERT_TRUE(stat->getValue(&n, "int", 4));
    EXPECT_EQ(n, 1);
    // The errors vector is shared by both loads, so an unchanged size means that the second one
    // reported nothing.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(EnvironmentStats, SimpsonsIndexOverTheListedSpecies)
{
    SimpsonsDiversityIndexStat stat(&model);
    jovTools::jovDataPacket packet;
    stat.getCurrentDataValues(packet);
    EXPECT_EQ(packet.getDataValuesAsString(4, jovTools::jovDataPacket::kDefaultKey), jovString());

    std::vector<Species *> both{frogs, newts};
    setParameter(stat, "Species for diversity index", both, "species vector");
    // With species listed but no individuals the shares would be 0 / 0; the result has to be 0.
    EXPECT_FLOAT_EQ(read(stat), 0.0f);
    for (int i = 0; i < 5; ++i) {
        running.add(frogs, 0, 0);
        // The newts live in Bog, so Marsh alone holds one species and both sites together hold
        // two.
        other.add(newts, 0, 0);
    }
    // The index is one over the sum of squared shares: 1 / (0.25 + 0.25) = 2 for two equal
    // species.
    EXPECT_FLOAT_EQ(read(stat), 2.0f); // every site
    stat.setSite(site);
    // In Marsh the frogs have the whole share, so the index is 1 / 1 = 1 and the absent newts add
    // nothing.
    EXPECT_FLOAT_EQ(read(stat), 1.0f); // 5 and 0
}

} // namespace

} // namespace environment_stats_test
