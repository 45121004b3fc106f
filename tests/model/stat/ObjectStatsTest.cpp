// Biomass density and the statistics of environment objects.

#include "StatTestWorld.h"

#include "model/stat/ObjectStats.h"

#include "jovTools/spatial/jovProjectile.h"

#include <gtest/gtest.h>

namespace object_stats_test {

using namespace stattest;

namespace {

// A quantitative environment for object values.
class TestQuantEnvironment : public QuantEnvironment
{
public:
    jovString getName() override { return "Food"; }
    VariableType getEnvVariableType() override { return QuantitativeVariable; }
};

class ObjectStats : public ::testing::Test
{
protected:
    // The site measures 100 by 50, so its area is 5000, the divisor of the whole-site densities.
    // The unequal sides also make a mix-up of x and y visible in the bounded areas.
    ObjectStats() : running(jovTools::jovRect(0.0f, 100.0f, 0.0f, 50.0f)), wide("Field", &running)
    {
        voles = model.addSpecies("Voles");
        voles->traits = {&mass};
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
    // Goes through the packet because text can tell "no value", an empty string, from a computed
    // 0, which read() cannot.
    jovString text(ModelStat &stat)
    {
        jovTools::jovDataPacket packet;
        stat.getCurrentDataValues(packet);
        return packet.getDataValuesAsString(4, jovTools::jovDataPacket::kDefaultKey);
    }
    // The parameter type does some work here: an address such as &walls becomes an Environment
    // pointer before setParameter takes its type from it.
    void useEnvironment(ModelStat &stat, Environment *environment)
    {
        stat.setSite(&wide);
        setParameter(stat, "Environment", environment, "environment");
    }

    StatModel model;
    TestRunningSite running;
    TestModelSite wide;
    TestSpecies *voles = nullptr;
    TestQuantTrait mass{"Mass"};
    TestEnvironment walls{"Walls"};
    TestDiscreteEnvironment water{"Water"};
    TestQuantEnvironment food;
};

TEST_F(ObjectStats, BiomassPerAreaOfTheSiteOrOfTheListedStates)
{
    BiomassDensityStat stat(&model);
    EXPECT_EQ(text(stat), jovString()); // no species
    stat.setSite(&wide);
    stat.setSpecies(voles);
    // Six voles stand at x = 10 and four at x = 90, each with a mass of 2. Until a scaling trait
    // is set, the mass is ignored and each counts as 1.
    for (int i = 0; i < 10; ++i)
        running.add(voles, i < 6 ? 10.0f : 90.0f, 10)->quant[&mass] = 2.0f;
    EXPECT_FLOAT_EQ(read(stat), 10.0f / 5000.0f);
    setParameter(stat, "Scaling factor", 2.0f, "float");
    EXPECT_FLOAT_EQ(read(stat), 4.0f * 10.0f / 5000.0f); // scaled twice

    SpeciesTrait weight{voles, &mass};
    setParameter(stat, "Scaling trait", weight, "species trait");
    setParameter(stat, "Scaling factor", 1.0f, "float");
    // With the mass as scaling trait and the factor back at 1, the sum is 10 * 2 = 20.
    EXPECT_FLOAT_EQ(read(stat), 20.0f / 5000.0f);

    // Once a state is listed, its area of 4 replaces the 5000 as divisor, and only the voles on it
    // are summed: 6 * 2 / 4 = 3.
    running.areas["wet"] = 4.0f;
    Environment *environment = &water;
    setParameter(stat, "Environment", environment, "environment");
    setParameter(stat, "Environment states", std::vector<jovString>{"wet"}, "string vector");
    EXPECT_FLOAT_EQ(read(stat), 12.0f / 4.0f); // the six on wet ground
    // An environment with no states listed gives 0; it does not fall back to the whole site.
    setParameter(stat, "Environment states", std::vector<jovString>{}, "string vector");
    EXPECT_FLOAT_EQ(read(stat), 0.0f);
}

TEST_F(ObjectStats, BoundedAreaAndPositionOfAnObject)
{
    running.addCircle(&walls, "post", 30, 20, 1);
    running.objects[&walls].back()->getShape()->setLocation(jovPosition(30, 20));

    ObjectBoundedAreaStat area(&model);
    useEnvironment(area, &walls);
    setParameter(area, "Object id", jovString("post"), "string");
    // With no relative position set, the result is the part to the right of the post: (100 - 30) *
    // 50. Left is 30 * 50, and down is the side of smaller y, 100 * 20.
    EXPECT_FLOAT_EQ(read(area), 3500.0f);
    setParameter(area, "Relative position", jovString("left"), "string");
    EXPECT_FLOAT_EQ(read(area), 1500.0f);
    setParameter(area, "Relative position", jovString("down"), "string");
    EXPECT_FLOAT_EQ(read(area), 2000.0f);
    // An unknown object gives an empty text here, while the position statistic below answers
    // "N/A".
    setParameter(area, "Object id", jovString("gate"), "string");
    EXPECT_EQ(text(area), jovString());

    ObjectPositionStat position(&model);
    useEnvironment(position, &walls);
    setParameter(position, "Object id", jovString("post"), "string");
    setParameter(position, "Position", jovString("Y"), "string");
    EXPECT_FLOAT_EQ(read(position), 20.0f);
    setParameter(position, "Object id", jovString("gate"), "string");
    EXPECT_EQ(text(position), jovString("N/A"));
}

TEST_F(ObjectStats, AreaCountAndValuesOfTheObjects)
{
    ObjectAreaStat area(&model);
    useEnvironment(area, &walls);
    EXPECT_EQ(text(area), jovString()); // no objects
    running.addRect(&walls, "r", 0, 2, 0, 3);
    running.addCircle(&walls, "c", 50, 25, 1);
    // The areas are added up, not averaged: 2 * 3 for the rectangle plus pi for the circle of
    // radius 1.
    EXPECT_NEAR(read(area), 6.0f + 3.1415926538f, 1e-5f);

    NumObjectsStat count(&model);
    useEnvironment(count, &walls);
    EXPECT_FLOAT_EQ(read(count), 2.0f);
    // No objects is a valid count of 0, unlike the area above, which then has no value at all.
    useEnvironment(count, &water);
    EXPECT_FLOAT_EQ(read(count), 0.0f);

    NonzeroObjectStat nonzero(&model);
    useEnvironment(nonzero, &food);
    EXPECT_FLOAT_EQ(read(nonzero), 0.0f); // empty layer
    int n = 0;
    // The second value is so small that it counts as zero, and the negative one counts as nonzero.
    // That leaves 2 of 4, or 0.5 as a proportion.
    for (float v : {0.0f, 0.00000005f, 2.0f, -3.0f})
        running.objects[&food].emplace_back(new QuantSpatialObject(
            v, new jovTools::jovMovingCircle(jovPosition(1, 1), 1, 1, false, running.getLandscapeBounds()),
            jovString::stringFromInt(n++)));
    EXPECT_FLOAT_EQ(read(nonzero), 2.0f);
    setParameter(nonzero, "Use Proportions", true, "bool");
    EXPECT_FLOAT_EQ(read(nonzero), 0.5f);

    AverageObjectValueStat mean(&model);
    useEnvironment(mean, &food);
    // The average takes in all four objects, also those counted as zero above: (0 + 2 - 3) / 4,
    // with the tiny value lost in the tolerance.
    EXPECT_NEAR(read(mean), -1.0f / 4.0f, 1e-6f);
    useEnvironment(mean, &water);
    EXPECT_FLOAT_EQ(read(mean), 0.0f);
}

} // namespace

} // namespace object_stats_test
