// The statistic base: the choice of individuals (site, all sites, a
// sub-rectangle, supplied individuals), the moving average and its timestep
// bookkeeping, and the typed read-out.

#include "StatTestWorld.h"

#include "model/organism/SpeciesImp.h"
#include "model/param/ScalarParameters.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"
#include "model/stat/PopulationStats.h"
#include "model/stat/TraitStats.h"

#include <gtest/gtest.h>

namespace stat_base_test {

using namespace stattest;

namespace {

template <class Kind>
void setParameter(ModelStat &stat, const char *name, Kind value, const char *word)
{
    // A missing or refused parameter ends this helper, not the calling test; the streamed name
    // tells which setting failed.
    ASSERT_TRUE(stat.getParameter(name)->setValue(&value, word)) << name;
}

// A count cannot be negative, so -1 marks a read that left the value alone.
int readInt(ModelStat &stat)
{
    int value = -1;
    EXPECT_TRUE(stat.getValue(&value, "int", 4));
    return value;
}

float readFloat(ModelStat &stat)
{
    float value = -1.0f;
    EXPECT_TRUE(stat.getValue(&value, "float", 4));
    return value;
}

// Two sites let a test tell "this site" from "all sites", and two species do the same for the
// species choice. Both sites start empty; the tests fill the running sites, and the model owns the
// species and the model sites.
class StatBase : public ::testing::Test
{
protected:
    StatBase()
    {
        site = model.addSite("Meadow", &running);
        model.addSite("Field", &other);
        voles = model.addSpecies("Voles");
        shrews = model.addSpecies("Shrews");
    }

    StatModel model;
    TestRunningSite running;
    TestRunningSite other;
    TestModelSite *site = nullptr;
    TestSpecies *voles = nullptr;
    TestSpecies *shrews = nullptr;
};

TEST_F(StatBase, IndividualsComeFromTheSiteOrEverySiteOrTheCaller)
{
    PopSizeStat stat(&model);
    // Without a species the read still succeeds and counts nobody.
    EXPECT_EQ(readInt(stat), 0); // no species
    running.add(voles, 1, 1);
    running.add(voles, 2, 2);
    running.add(shrews, 3, 3);
    other.add(voles, 4, 4);

    stat.setSpecies(voles);
    // Two voles on Meadow and one on Field; the shrew does not count.
    EXPECT_EQ(readInt(stat), 3); // every site
    stat.setSite(site);
    EXPECT_EQ(readInt(stat), 2);

    // Supplied individuals replace the choice, whatever their species.
    TestIndividual a(shrews, 0, 0), b(shrews, 0, 0), c(nullptr, 0, 0), d(voles, 0, 0);
    stat.setIndividualsForCalculation(std::vector<Individual *>{&a, &b, &c, &d});
    EXPECT_EQ(readInt(stat), 4);
    // An empty supply means no supply, not nobody: the count returns to the two voles of the site.
    stat.setIndividualsForCalculation(std::list<Individual *>{});
    EXPECT_EQ(readInt(stat), 2);

    // A site without a running site, or without a list for the species, gives none.
    TestModelSite idle("Idle", nullptr);
    stat.setSite(&idle);
    // The model site has no running site to ask, which gives 0 and not a failed read.
    EXPECT_EQ(readInt(stat), 0);
    stat.setSite(site);
    // The running site answers with a null list for a species it has no entry for, which differs
    // from an empty list.
    stat.setSpecies(model.addSpecies("Moles"));
    EXPECT_EQ(readInt(stat), 0);
}

TEST_F(StatBase, SubRectangleIsNormalisedOnARealRunningSite)
{
    SpeciesImp mice("Mice");
    ModelSiteImp meadow("Meadow", true, jovTools::jovRect(0.0f, 20.0f, 0.0f, 20.0f), true, 5.0f, ReflectingEdge,
                        jovTools::RungaKutta, 1.0f);
    std::unique_ptr<SimulationSiteImp> live(meadow.makeSimulationSite({&mice}, {}, ReflectingEdge));
    for (float x : {1.0f, 2.0f, 5.0f, 10.0f, 15.0f}) {
        jovPosition p(x, 3.0f);
        live->createIndividual(&mice, p, false);
    }
    PopSizeStat stat(&model);
    stat.setSite(&meadow);
    stat.setSpecies(&mice);
    setParameter(stat, "Use subrect?", true, "bool");
    // X1 is larger than X2 on purpose. Put in order they span 2 to 10, which takes in x = 2, 5 and
    // 10 and leaves out 1 and 15; y = 3 lies inside 0 to 5 for all five.
    setParameter(stat, "X1", 10.0f, "float");
    setParameter(stat, "X2", 2.0f, "float");
    setParameter(stat, "Y1", 0.0f, "float");
    setParameter(stat, "Y2", 5.0f, "float");
    EXPECT_EQ(readInt(stat), 3); // x from 2 to 10, edges included
}

TEST_F(StatBase, MovingAverageKeepsTheLastDistinctTimestepsAndClearsGoingBack)
{
    TestQuantTrait size("Size");
    TestIndividual fish(voles, 0, 0);
    // Summing over one supplied individual returns that individual's own value, so the numbers
    // read are known in advance.
    SpeciesTraitSummaryStat stat("SUM_TRAIT", &model);
    stat.setTrait(&size);
    stat.setIndividualsForCalculation(std::vector<Individual *>{&fish});
    setParameter(stat, "Is moving average?", true, "bool");
    setParameter(stat, "Number of timesteps", 3, "int");

    // The value read at t is 10 * t.
    for (int t : {1, 2, 2, 3, 4}) {
        // No site is set, so the timestep comes from the model's run data.
        model.runData.timestep = t;
        fish.quant[&size] = 10.0f * float(t);
        readFloat(stat);
    }
    // The second read at timestep 2 adds no entry, and the read at 4 pushes out timestep 1. That
    // leaves 2, 3 and 4.
    ASSERT_EQ(stat.getStoredValues().size(), 3u);
    EXPECT_EQ(stat.getStoredValues()[0].timestep, 2u);
    EXPECT_EQ(stat.getStoredValues()[2].timestep, 4u);
    // (20 + 30 + 40) / 3 = 30. This read repeats timestep 4 and so does not shift the window.
    EXPECT_FLOAT_EQ(readFloat(stat), 30.0f);

    // Going from timestep 4 back to 0 drops the stored values, as after a restart; the 7 is then
    // averaged alone.
    model.runData.timestep = 0;
    fish.quant[&size] = 7.0f;
    EXPECT_FLOAT_EQ(readFloat(stat), 7.0f);
    EXPECT_EQ(stat.getStoredValues().size(), 1u);
    stat.reset();
    EXPECT_TRUE(stat.getStoredValues().empty());

    // One timestep or none: the plain value.
    setParameter(stat, "Number of timesteps", 1, "int");
    model.runData.timestep = 5;
    fish.quant[&size] = 3.0f;
    // A window of one timestep skips the averaging, so nothing is stored either.
    EXPECT_FLOAT_EQ(readFloat(stat), 3.0f);
    EXPECT_TRUE(stat.getStoredValues().empty());
}

TEST_F(StatBase, MovingAverageOfACountReadsAsIntAndFloat)
{
    PopSizeStat stat(&model);
    stat.setSpecies(voles);
    stat.setSite(site);
    setParameter(stat, "Is moving average?", true, "bool");
    setParameter(stat, "Number of timesteps", 2, "int");
    running.add(voles, 0, 0);
    EXPECT_EQ(readInt(stat), 1); // the site's timestep 0
    // With a site set, that site's timestep counts. The model's own stays at 0 here, and without
    // this step the second read would not be a new entry.
    running.timestep = 1;
    running.add(voles, 0, 0);
    running.add(voles, 0, 0);
    running.add(voles, 0, 0);
    // (1 + 4) / 2: the float 2.5, read as int truncated.
    EXPECT_EQ(readInt(stat), 2);
    // The int read just before belongs to the same timestep, so the window still holds 1 and 4.
    EXPECT_FLOAT_EQ(readFloat(stat), 2.5f);

    // Averaging is for int and float kinds only.
    TraitHistogramStat histogram(&model);
    TestQuantTrait size("Size");
    histogram.setSpecies(voles);
    histogram.setTrait(&size);
    setParameter(histogram, "Is moving average?", true, "bool");
    setParameter(histogram, "Number of timesteps", 3, "int");
    std::vector<float> bins;
    ASSERT_TRUE(histogram.getValue(&bins, "float vector", 4));
    EXPECT_EQ(bins.size(), 10u);
    // Asking for an average is no error for a vector: the ten bins come back directly and no value
    // is kept.
    EXPECT_TRUE(histogram.getStoredValues().empty());
}

TEST_F(StatBase, TypedReadOutFollowsTheReturnWord)
{
    TestQuantTrait size("Size");
    TestIndividual fish(voles, 0, 0);
    fish.quant[&size] = -2.7f;
    SpeciesTraitSummaryStat stat("SUM_TRAIT", &model);
    stat.setTrait(&size);
    stat.setIndividualsForCalculation(std::vector<Individual *>{&fish});

    // The int read cuts towards zero; rounding down would give -3.
    EXPECT_EQ(readInt(stat), -2);
    EXPECT_FLOAT_EQ(readFloat(stat), -2.7f);
    jovString text;
    ASSERT_TRUE(stat.getValue(&text, "string", 4));
    // The text form has three decimals.
    EXPECT_EQ(text, jovString("-2.700"));
    EXPECT_EQ(stat.getData(), jovString("-2.700"));

    // The 9 is there to show that a refused read leaves the target as it was.
    std::vector<float> floats{9.0f};
    EXPECT_FALSE(stat.getValue(&floats, "float vector", 4));
    EXPECT_EQ(floats.size(), 1u);
    jovPosition where(5, 5);
    EXPECT_FALSE(stat.getValue(&where, "position", 4));
    // The type words are case-sensitive.
    EXPECT_FALSE(stat.getValue(&floats, "Float", 4));
    // A statistic can be read but refuses to be written.
    EXPECT_FALSE(stat.setValue(&floats, "float"));

    // The missing-value marker does not overflow an int read.
    fish.quant[&size] = NoTraitValue;
    // C++ does not define the conversion of a float too large for an int, so the read stops at the
    // largest int.
    EXPECT_EQ(readInt(stat), std::numeric_limits<int>::max());
}

} // namespace

} // namespace stat_base_test
