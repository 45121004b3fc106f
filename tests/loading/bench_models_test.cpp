// The benchmark model files (bench/models) at their small sizes: they load
// without messages, and runs over a few seeds meet the models' result
// checks: in WolfSheep both kinds live through all 100 steps in plausible
// numbers, in Schelling at least 97% of the agents are happy after 20 steps,
// never two in one cell. A seeded run repeats itself.
#include "LoadingTestSupport.h"
#include "jovTools/calc/jovRandom.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Individual.h"
#include "model/core/Model.h"
#include "model/core/SimulationDataInterfaces.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"

#include <cmath>
#include <list>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using jovTools::jovString;

namespace {

// Loads a model file with a fixed seed. A failed load and every reported error become test
// failures, but they are not fatal: the model is returned in any case and is never null.
std::unique_ptr<ZylModel::Model> benchLoad(const char *file, long seed)
{
    ZylModel::registerEngine();
    auto model = std::make_unique<ZylModel::Model>();
    // The seed is set before loading, so that random numbers drawn while the model is built are
    // repeatable too, not just those of the steps.
    jovRandom::initRandSeed(seed);
    std::vector<jovString> errors;
    EXPECT_TRUE(model->loadModel(loadingtest::sourceBaseDir() + "/bench/models/" + file, &errors)) << file;
    for (const jovString &error : errors)
        ADD_FAILURE() << file << ": " << loadingtest::str(error);
    return model;
}

// Advances the model by one step, with the processing flag set for exactly the length of doStep().
void benchStep(ZylModel::Model &model)
{
    model.setIsProcessingStep(true);
    model.doStep();
    model.setIsProcessingStep(false);
}

// Returns a copy of the list, so it stays usable when a later step changes the site, though the
// individuals still belong to the model. A missing site or species gives an empty list, which
// shows up as a count of 0.
std::list<ZylModel::Individual *> benchIndividuals(ZylModel::Model &model, const char *speciesName)
{
    ZylModel::VisibleSimulationData *data = model.getVisibleSimulationData();
    ZylModel::SimulationSite *site = data ? data->getSimulationSite("Field") : nullptr;
    ZylModel::Species *species = model.getSpecies(speciesName);
    if (!site || !species || !site->getIndividuals(species))
        return {};
    return *site->getIndividuals(species);
}

// Adds the cells of the individuals to the set; false when one is taken twice.
bool benchDistinctCells(const std::list<ZylModel::Individual *> &individuals, std::set<std::pair<int, int>> &cells)
{
    bool distinct = true;
    for (ZylModel::Individual *individual : individuals) {
        const jovTools::jovPosition p = individual->getPosition();
        // Rounding down gives the cell: (3.7, 5.2) lies in (3, 5). The insertion stands before "&&
        // distinct" so that it also runs after a first clash; the other way round, later cells
        // would be missing from the set and its size would be wrong.
        distinct = cells.emplace(int(std::floor(p.x)), int(std::floor(p.y))).second && distinct;
    }
    return distinct;
}

using BenchCounts = std::vector<std::pair<size_t, size_t>>;

// Checks the starting population, then records the sheep and wolf counts after each step. Element
// 0 is the state after the first step, not the start.
BenchCounts benchWolfSheepRun(long seed)
{
    BenchCounts counts;
    std::unique_ptr<ZylModel::Model> model = benchLoad("wolfsheep_small.xml", seed);
    std::set<std::pair<int, int>> cells;
    EXPECT_TRUE(benchDistinctCells(benchIndividuals(*model, "Grass"), cells)) << "two patches of grass in one cell";
    // Together with the check above this means 625 patches in 625 different cells.
    EXPECT_EQ(cells.size(), 625u) << "a cell without grass";
    EXPECT_EQ(benchIndividuals(*model, "Sheep").size(), 60u);
    EXPECT_EQ(benchIndividuals(*model, "Wolf").size(), 40u);
    for (int step = 0; step < 100; ++step) {
        benchStep(*model);
        counts.emplace_back(benchIndividuals(*model, "Sheep").size(), benchIndividuals(*model, "Wolf").size());
    }
    EXPECT_EQ(benchIndividuals(*model, "Grass").size(), 625u) << "grazing never removes grass";
    return counts;
}

} // namespace

TEST(BenchmarkModels, WolfSheepSmallKeepsBothKindsAliveInPlausibleNumbers)
{
    for (long seed : {1, 2, 3}) {
        const BenchCounts counts = benchWolfSheepRun(seed);
        // Fatal, because the loop and the calls of back() below rely on the counts being there.
        ASSERT_EQ(counts.size(), 100u);
        for (size_t step = 0; step < counts.size(); ++step) {
            EXPECT_GT(counts[step].first, 0u) << "the sheep died out at step " << step + 1 << ", seed " << seed;
            EXPECT_GT(counts[step].second, 0u) << "the wolves died out at step " << step + 1 << ", seed " << seed;
        }
        // Tens to a hundred or so sheep, a few to a few tens of wolves.
        EXPECT_GE(counts.back().first, 10u) << "seed " << seed;
        // The limits are wide on purpose: they catch a population that explodes without tying the
        // test to exact numbers.
        EXPECT_LE(counts.back().first, 400u) << "seed " << seed;
        EXPECT_LE(counts.back().second, 150u) << "seed " << seed;
    }
}

TEST(BenchmarkModels, SchellingSmallEndsAlmostAllHappyOneAgentPerCell)
{
    for (long seed : {1, 2, 3}) {
        std::unique_ptr<ZylModel::Model> model = benchLoad("schelling_small.xml", seed);
        ZylModel::Species *red = model->getSpecies("Red");
        ZylModel::Species *blue = model->getSpecies("Blue");
        ASSERT_TRUE(red && blue);
        std::set<std::pair<int, int>> cells;
        EXPECT_TRUE(benchDistinctCells(benchIndividuals(*model, "Red"), cells));
        // The set still holds the red cells, so a blue agent on a red one's cell fails here as
        // well.
        EXPECT_TRUE(benchDistinctCells(benchIndividuals(*model, "Blue"), cells));
        EXPECT_EQ(cells.size(), 1000u);
        for (int step = 0; step < 20; ++step)
            benchStep(*model);

        size_t happy = 0;
        size_t agents = 0;
        // The agents may have moved, so the starting cells must go; otherwise an agent that stayed
        // put would count as a clash. Between the two groups the set is kept, to find clashes
        // across them.
        cells.clear();
        for (ZylModel::Species *group : {red, blue}) {
            ZylModel::Trait *trait = group->getTrait("Happy");
            ASSERT_NE(trait, nullptr);
            const std::list<ZylModel::Individual *> members = benchIndividuals(*model, group->getName().toCString());
            EXPECT_TRUE(benchDistinctCells(members, cells)) << "two agents share a cell, seed " << seed;
            for (ZylModel::Individual *individual : members) {
                ++agents;
                // The trait is a number, so above one half counts as happy.
                happy += individual->getQuantTraitValue(trait) > 0.5f ? 1 : 0;
            }
        }
        EXPECT_EQ(agents, 1000u);
        // With 1000 agents at least 970 have to be happy.
        EXPECT_GE(double(happy), 0.97 * double(agents)) << "seed " << seed;
    }
}

TEST(BenchmarkModels, ASeededRunRepeatsItself)
{
    // Both runs happen in one process and are compared over all 100 steps, so state left behind by
    // the first run would show as well.
    EXPECT_EQ(benchWolfSheepRun(7), benchWolfSheepRun(7));
}
