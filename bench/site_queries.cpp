// The cell queries of a running site and its step run per individual per
// step. This measures, in the same run, the grid's circle and cell-block
// queries against a plain linear scan over the same individuals, and a site
// step (shuffle, behaviour, ageing) against a plain loop over them.
//
// At the end the program prints each ratio: site time / reference time.

#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/calc/jovRandom.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using jovTools::jovPosition;

constexpr int kIndividuals = 10000;

// A 1000 x 1000 site with cells of 10 and 10000 individuals of one species.
struct World
{
    World()
        : site("Bench", true, jovTools::jovRect(0.0f, 1000.0f, 0.0f, 1000.0f), true, 10.0f,
               ZylModel::ReflectingEdge, jovTools::RungaKutta, 1.0f),
          species("Fish")
    {
        jovRandom::initRandSeed(7);
        running.reset(site.makeSimulationSite({&species}, {}, ZylModel::WraparoundEdge));
        for (int i = 0; i < kIndividuals; ++i) {
            jovPosition p;
            running->getRandomPosition(p);
            all.push_back(running->createIndividual(&species, p, false));
        }
        filter.push_back(&species);
    }
    ~World() { site.setSimulationSite(nullptr); }

    ZylModel::ModelSiteImp site;
    ZylModel::SpeciesImp species;
    std::unique_ptr<ZylModel::SimulationSiteImp> running;
    std::vector<ZylModel::Individual *> all;
    std::vector<ZylModel::Species *> filter;
};

World &world()
{
    static World w;
    return w;
}

jovPosition probe(long i)
{
    return jovPosition(float((i * 37) % 1000), float((i * 91) % 1000));
}

void BM_LinearScanCircle(benchmark::State &state)
{
    World &w = world();
    std::vector<ZylModel::Individual *> found;
    long i = 0;
    for (auto _ : state) {
        found.clear();
        const jovPosition c = probe(i++);
        for (ZylModel::Individual *one : w.all)
            if (ZylModel::ZylModelGlobals::individualIsOfSpecies(one, w.filter) &&
                one->getPosition().getSquareDistanceTo(c) < 25.0f * 25.0f)
                found.push_back(one);
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_GridCircle(benchmark::State &state)
{
    World &w = world();
    std::vector<ZylModel::Individual *> found;
    long i = 0;
    for (auto _ : state) {
        found.clear();
        w.running->getIndividualsInCircle(probe(i++), 25.0f, found, w.filter);
        benchmark::DoNotOptimize(found.data());
    }
}

// The 3 x 3 cells around a cell, reached across the wrapping edges too.
void BM_LinearScanBlock(benchmark::State &state)
{
    World &w = world();
    std::vector<ZylModel::Individual *> found;
    long i = 0;
    for (auto _ : state) {
        found.clear();
        const jovPosition c = probe(i++);
        const int row = int(c.y / 10.0f);
        const int col = int(c.x / 10.0f);
        for (ZylModel::Individual *one : w.all) {
            const jovPosition p = one->getPosition();
            int dr = std::abs(int(p.y / 10.0f) - row);
            int dc = std::abs(int(p.x / 10.0f) - col);
            dr = std::min(dr, 100 - dr);
            dc = std::min(dc, 100 - dc);
            if (dr <= 1 && dc <= 1 && ZylModel::ZylModelGlobals::individualIsOfSpecies(one, w.filter))
                found.push_back(one);
        }
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_GridBlock(benchmark::State &state)
{
    World &w = world();
    std::vector<ZylModel::Individual *> found;
    long i = 0;
    for (auto _ : state) {
        found.clear();
        w.running->getIndividualsInGridRect(probe(i++), 2, found, w.filter);
        benchmark::DoNotOptimize(found.data());
    }
}

// Reference: visiting every individual once, asking whether it lives.
void BM_PlainLoopOverIndividuals(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        long alive = 0;
        for (ZylModel::Individual *one : w.all)
            alive += one->isAlive() ? 1 : 0;
        benchmark::DoNotOptimize(alive);
    }
}

void BM_SiteStep(benchmark::State &state)
{
    World &w = world();
    const std::vector<ZylModel::Species *> species{&w.species};
    const std::vector<ZylModel::Environment *> environments;
    for (auto _ : state)
        w.site.doStep(species, environments, nullptr);
}

BENCHMARK(BM_LinearScanCircle);
BENCHMARK(BM_GridCircle);
BENCHMARK(BM_LinearScanBlock);
BENCHMARK(BM_GridBlock);
BENCHMARK(BM_PlainLoopOverIndividuals);
BENCHMARK(BM_SiteStep);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runWithRatios(
        argc, argv,
        {{"grid circle query / linear scan", "BM_GridCircle", "BM_LinearScanCircle"},
         {"grid block query across wrapping edges / linear scan", "BM_GridBlock", "BM_LinearScanBlock"},
         {"site step without rules / plain loop over the individuals", "BM_SiteStep", "BM_PlainLoopOverIndividuals"}});
}
