// Sampled species: the species found in a sampled area, new and cumulative
// ones, and the immigration, extinction and turnover rates between visits.

#include "StatTestWorld.h"

#include "model/stat/SampledSpeciesStats.h"

#include <gtest/gtest.h>

namespace sampled_species_stats_test {

using namespace stattest;

namespace {

// Puts different species on a test site visit after visit and checks which ones the sampling
// statistics find and how the set changes. make() creates a statistic by its id and gives it the
// site and a small sampling rectangle. Each visit replaces the individuals in running, after which
// every statistic under test is read once. Some statistics compare what they find with earlier
// reads, so the number and order of reads are part of each test. The visit loops never move the
// timestep.
class SampledSpecies : public ::testing::Test
{
protected:
    SampledSpecies()
    {
        site = model.addSite("Reef", &running);
        // B is added before A on purpose: the unsorted result "B,A" follows the model's order and
        // can be told from a sorted one.
        b = model.addSpecies("B");
        a = model.addSpecies("A");
        c = model.addSpecies("C");
    }
    template <class Kind>
    void setParameter(ModelStat &stat, const char *name, Kind value, const char *word)
    {
        ASSERT_TRUE(stat.getParameter(name)->setValue(&value, word)) << name;
    }
    // The sampling rectangle 10..0 x 0..10 on the reef.
    std::unique_ptr<ModelStat> make(const char *id)
    {
        std::unique_ptr<ModelStat> stat(ModelStat::makeStatistic(id, &model));
        stat->setSite(site);
        // Only two of the limits are set, and the minimum x ends up above the maximum. The corners
        // still span a usable area, since individuals at x = 5 and x = 10 are found.
        setParameter(*stat, "Min X", 10.0f, "float");
        setParameter(*stat, "Max Y", 10.0f, "float");
        return stat;
    }
    // The species present in the area at each visit; one more outside.
    void visit(std::initializer_list<TestSpecies *> present)
    {
        running.lists.clear();
        for (TestSpecies *species : present)
            running.add(species, 10, 5); // on the edge
        running.add(c, 50, 50);
    }
    jovString text(ModelStat &stat)
    {
        jovTools::jovDataPacket packet;
        stat.getCurrentDataValues(packet);
        return packet.getDataValuesAsString(4, jovTools::jovDataPacket::kDefaultKey);
    }

    StatModel model;
    TestRunningSite running;
    TestModelSite *site = nullptr;
    TestSpecies *b = nullptr;
    TestSpecies *a = nullptr;
    TestSpecies *c = nullptr;
};

TEST_F(SampledSpecies, NamesAndCountsOverThreeVisits)
{
    const char *ids[] = {"SAMPLED_SPECIES", "NEW_SAMPLED_SPECIES", "NUM_NEW_SAMPLED_SPECIES",
                         "CUMULATIVE_SAMPLED_SPECIES", "CUMULATIVE_NUM_SAMPLED_SPECIES", "NUM_SAMPLED_SPECIES"};
    std::vector<std::unique_ptr<ModelStat>> stats;
    // All statistics exist before the first visit, so those with a memory start from the same
    // empty past.
    for (const char *id : ids)
        stats.push_back(make(id));
    std::vector<std::vector<jovString>> seen(stats.size());
    for (auto present : {std::vector<TestSpecies *>{b, a}, {a, c}, {c}}) {
        running.lists.clear();
        for (TestSpecies *species : present)
            running.add(species, 10, 5);
        running.add(b, 50, 50); // outside
        for (size_t i = 0; i < stats.size(); ++i)
            seen[i].push_back(text(*stats[i]));
    }
    EXPECT_EQ(seen[0], (std::vector<jovString>{"B,A", "A,C", "C"}));
    // New means never found on an earlier visit: A is known by the second visit, so only C is
    // listed, and the third visit adds nothing.
    EXPECT_EQ(seen[1], (std::vector<jovString>{"B,A", "C", ""}));
    EXPECT_EQ(seen[2], (std::vector<jovString>{"2.000", "1.000", "0.000"}));
    // The cumulative names are sorted, unlike the plain list, and a species stays in the set after
    // it has gone, as B does from the second visit on.
    EXPECT_EQ(seen[3], (std::vector<jovString>{"A,B", "A,B,C", "A,B,C"}));
    EXPECT_EQ(seen[4], (std::vector<jovString>{"2.000", "3.000", "3.000"}));
    EXPECT_EQ(seen[5], (std::vector<jovString>{"2.000", "2.000", "1.000"}));
    EXPECT_EQ(stats[0]->getReturnType(), jovString("SRT_STRING_VECTOR"));
    EXPECT_EQ(stats[5]->getReturnType(), jovString("SRT_FLOAT"));

    // A step back in time starts the cumulative set again.
    model.runData.timestep = 0;
    running.timestep = 0;
    stats[1]->reset();
    // The site still shows the third visit with C inside the area. C can count as new only because
    // the earlier names have been forgotten.
    EXPECT_EQ(text(*stats[1]), jovString("C"));

    // Sorted, and nothing to sample.
    auto sorted = make("SAMPLED_SPECIES");
    setParameter(*sorted, "Sort", true, "bool");
    visit({b, a});
    EXPECT_EQ(text(*sorted), jovString("A,B"));
    // With this switched off and no species chosen, there is nothing to look for and the text is
    // empty.
    setParameter(*sorted, "Sample all species?", false, "bool");
    EXPECT_EQ(text(*sorted), jovString());
}

TEST_F(SampledSpecies, RatesBetweenVisits)
{
    auto immigration = make("IMMIGRATION_RATE");
    auto extinction = make("EXTINCTION_RATE");
    auto turnover = make("TURNOVER_RATE");
    auto averaged = make("IMMIGRATION_RATE");
    // This one averages over the last two visits and is read alongside the plain rate.
    setParameter(*averaged, "Time", 2, "int");
    std::vector<float> in, out, turn, mean;
    auto read = [](ModelStat &stat) {
        float value = -1.0f;
        EXPECT_TRUE(stat.getValue(&value, "float", 4));
        return value;
    };
    for (auto present : {std::vector<TestSpecies *>{b, a}, {a, c}, {c}}) {
        running.lists.clear();
        for (TestSpecies *species : present)
            running.add(species, 5, 5);
        in.push_back(read(*immigration));
        out.push_back(read(*extinction));
        turn.push_back(read(*turnover));
        mean.push_back(read(*averaged));
    }
    // Immigration counts species absent on the visit before: both on the first visit, then C, then
    // none. Extinction counts those that are gone: B on the second visit and A on the third.
    EXPECT_EQ(in, (std::vector<float>{2, 1, 0}));
    EXPECT_EQ(out, (std::vector<float>{0, 1, 1}));
    // The values equal half the sum of the two rates: (2 + 0) / 2, (1 + 1) / 2 and (0 + 1) / 2.
    EXPECT_EQ(turn, (std::vector<float>{1, 1, 0.5f}));
    // The first visit stands alone with 2, then come (2 + 1) / 2 and (1 + 0) / 2.
    EXPECT_EQ(mean, (std::vector<float>{2, 1.5f, 0.5f}));
}

TEST_F(SampledSpecies, ObjectsOfAnEnvironmentAreTheSampledArea)
{
    TestEnvironment quadrats("Quadrats");
    running.addCircle(&quadrats, "q1", 50, 50, 5);
    running.addRect(&quadrats, "q2", 80, 90, 80, 90);
    running.add(a, 50, 50);
    running.add(b, 55, 50); // on the circle's boundary: not sampled
    // This one is on the edge of the rectangle and is sampled, in contrast to the circle's
    // boundary.
    running.add(c, 90, 85);
    auto stat = make("SAMPLED_SPECIES");
    Environment *environment = &quadrats;
    setParameter(*stat, "Environment", environment, "environment");
    // All three individuals lie outside the rectangle set by make(), so the names found show that
    // the objects have taken its place.
    EXPECT_EQ(text(*stat), jovString("A,C"));
}

} // namespace

} // namespace sampled_species_stats_test
