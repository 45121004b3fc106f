// Population and position statistics: counts on one side of an object and
// inside objects, the estimate from sampling objects and the mean position.

#include "StatTestWorld.h"

#include "model/stat/PopulationStats.h"

#include "jovTools/spatial/jovProjectile.h"

#include <gtest/gtest.h>

namespace population_stats_test {

using namespace stattest;

namespace {

// Places voles and shapes at known coordinates on a test site and checks the counts, the estimate
// and the mean position computed from them. Tests add both to running, point a statistic at the
// site and species, set its parameters by name and read the result. The environment traps receives
// the shapes, while empty never gets one and stands for a layer without objects. Several tests
// change a parameter and read the same statistic again, so they rely on the new setting taking
// effect at the next read.
class PopulationStats : public ::testing::Test
{
protected:
    PopulationStats()
    {
        site = model.addSite("Meadow", &running);
        voles = model.addSpecies("Voles");
        model.environments.push_back(&traps);
        model.environments.push_back(&empty);
    }

    template <class Kind>
    void setParameter(ModelStat &stat, const char *name, Kind value, const char *word)
    {
        ASSERT_TRUE(stat.getParameter(name)->setValue(&value, word)) << name;
    }
    int count(ModelStat &stat)
    {
        int value = -1;
        EXPECT_TRUE(stat.getValue(&value, "int", 4));
        return value;
    }

    StatModel model;
    TestRunningSite running;
    TestModelSite *site = nullptr;
    TestSpecies *voles = nullptr;
    TestEnvironment traps{"Traps"};
    TestEnvironment empty{"Empty"};
};

TEST_F(PopulationStats, SpatialCountKeepsOneSideOfTheObject)
{
    running.addRect(&traps, "fence", 40, 60, 40, 60);
    // Sides are judged from this location, not from the edges of the fence.
    running.objects[&traps].back()->getShape()->setLocation(jovPosition(50, 50));
    for (auto xy : {std::make_pair(10.0f, 10.0f), {50.0f, 50.0f}, {70.0f, 20.0f}, {80.0f, 90.0f}, {20.0f, 60.0f}})
        running.add(voles, xy.first, xy.second);

    PopSizeSpatialStat stat(&model);
    stat.setSite(site);
    stat.setSpecies(voles);
    Environment *environment = &traps;
    setParameter(stat, "Environment", environment, "environment");
    setParameter(stat, "Object id", jovString("fence"), "string");
    // Right holds x = 70 and 80, left x = 10 and 20, up y = 90 and 60, down y = 10 and 20. The
    // vole exactly at (50, 50) belongs to no side.
    const std::pair<const char *, int> sides[] = {{"right", 2}, {"left", 2}, {"up", 2}, {"down", 2}};
    for (const auto &side : sides) {
        setParameter(stat, "Relative position", jovString(side.first), "string");
        EXPECT_EQ(count(stat), side.second) << side.first;
    }
    // An object id that does not exist gives a count of 0, not the whole population.
    setParameter(stat, "Object id", jovString("gate"), "string");
    EXPECT_EQ(count(stat), 0);
    // The statistic answers with the plain population size id, so the id alone does not tell that
    // a side was chosen.
    EXPECT_EQ(stat.getStatIDString(), jovString("POP_SIZE"));
}

TEST_F(PopulationStats, InObjectsCountsEachIndividualOnceEdgesIncluded)
{
    running.addCircle(&traps, "a", 10, 10, 5);
    running.addCircle(&traps, "b", 12, 10, 5); // overlaps a
    running.addRect(&traps, "c", 50, 60, 50, 60);
    running.add(voles, 11, 10); // in both circles
    running.add(voles, 50, 55); // on the rectangle's edge
    running.add(voles, 90, 90);
    running.add(voles, 15, 10); // on circle a's boundary

    PopSizeInObjectsStat stat(&model);
    stat.setSite(site);
    stat.setSpecies(voles);
    EXPECT_EQ(count(stat), 0); // no environment
    Environment *environment = &traps;
    setParameter(stat, "Environment", environment, "environment");
    // Adding up the counts of the single objects would be too high, because the vole at (11, 10)
    // lies in both circles. Counted once each, three of the four voles are inside something.
    EXPECT_EQ(count(stat), 3);
    environment = &empty;
    // An environment without objects contains nobody, so the result is 0 and not the count for the
    // whole site.
    setParameter(stat, "Environment", environment, "environment");
    EXPECT_EQ(count(stat), 0);
}

TEST_F(PopulationStats, EstimateScalesTheCountInsideSamplingObjects)
{
    running.addCircle(&traps, "plot", 50, 50, 10);
    for (float x : {45.0f, 50.0f, 55.0f, 5.0f, 95.0f})
        running.add(voles, x, 50);

    EstPopSizeFromObjectsStat stat(&model);
    stat.setSite(site);
    stat.setSpecies(voles);
    setParameter(stat, "Scaling factor", 2.0f, "float");
    float estimate = -1.0f;
    ASSERT_TRUE(stat.getValue(&estimate, "float", 4));
    EXPECT_FLOAT_EQ(estimate, 0.0f); // no environment

    Environment *environment = &traps;
    setParameter(stat, "Environment", environment, "environment");
    ASSERT_TRUE(stat.getValue(&estimate, "float", 4));
    // The voles at 45, 50 and 55 lie in the plot of area pi * 100 = 314.159. Their density times a
    // site area of 10000 gives 3 / 314.159 * 10000 = 95.493, which the scaling factor then
    // doubles.
    EXPECT_NEAR(estimate, 2.0f * 95.49297f, 1e-3f);

    environment = &empty;
    setParameter(stat, "Environment", environment, "environment");
    jovTools::jovDataPacket packet;
    // With no sampled area there is nothing to divide by, so the statistic gives no value at all.
    // That differs from the 0 it gives when no environment is set.
    stat.getCurrentDataValues(packet);
    EXPECT_EQ(packet.getDataValuesAsString(4, jovTools::jovDataPacket::kDefaultKey), jovString());
}

TEST_F(PopulationStats, AveragePositionIsTheMeanOrNothing)
{
    AveragePositionStat stat(&model);
    stat.setSite(site);
    stat.setSpecies(voles);
    jovPosition where(-1, -1);
    ASSERT_TRUE(stat.getValue(&where, "position", 4));
    // Without individuals getValue still returns true but leaves the caller's variable as it was,
    // so success does not prove that a position was written.
    EXPECT_FLOAT_EQ(where.x, -1.0f);

    running.add(voles, 0, 0);
    running.add(voles, 2, 4);
    ASSERT_TRUE(stat.getValue(&where, "position", 4));
    EXPECT_FLOAT_EQ(where.x, 1.0f);
    EXPECT_FLOAT_EQ(where.y, 2.0f);
    int ignored = 0;
    // A position cannot be read as an int, and the call says so by returning false.
    EXPECT_FALSE(stat.getValue(&ignored, "int", 4));
}

} // namespace

} // namespace population_stats_test
