// Statistics recompute on every read (one walk over the individuals), and a
// lab reads several each step. This measures, in the same run, a population
// size and a trait histogram over 100,000 individuals against a plain loop
// doing the same work over the site's list of the same individuals.
//
// At the end the program prints each ratio: statistic time / plain loop time.

#include "model/core/VisibleModel.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"
#include "model/param/ScalarParameters.h"
#include "model/site/ModelSiteImp.h"
#include "model/site/SimulationSiteImp.h"
#include "model/stat/PopulationStats.h"
#include "model/stat/TraitStats.h"

#include "jovTools/calc/jovRandom.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <list>
#include <memory>
#include <vector>

namespace {

using jovTools::jovPosition;

constexpr int kIndividuals = 100000;

class BenchModel : public ZylModel::VisibleModel
{
public:
    void registerParameterOwner(ZylModel::ParameterOwnerImp *) override {}
    void removeParameterOwner(ZylModel::ParameterOwnerImp *) override {}
};

// A 1000 x 1000 site with 100,000 individuals of one species, each with a
// "Size" in [0, 1).
struct World
{
    World()
        : site("Bench", true, jovTools::jovRect(0.0f, 1000.0f, 0.0f, 1000.0f), true, 10.0f,
               ZylModel::ReflectingEdge, jovTools::RungaKutta, 1.0f),
          species("Fish")
    {
        jovRandom::initRandSeed(11);
        ZylModel::TraitCreationInfo info;
        info.name = "Size";
        info.traitType = ZylModel::QuantTraitType;
        info.initType = ZylModel::DefaultValueInit;
        info.defaultValue = 0.0f;
        size = species.addTrait(&info, -1);
        running.reset(site.makeSimulationSite({&species}, {}, ZylModel::WraparoundEdge));
        for (int i = 0; i < kIndividuals; ++i) {
            jovPosition p;
            running->getRandomPosition(p);
            ZylModel::Individual *one = running->createIndividual(&species, p, false);
            static_cast<ZylModel::IndividualImp *>(one)->setQuantTraitValue(size, jovRandom::random01());
        }
        popSize.reset(new ZylModel::PopSizeStat(&model));
        popSize->setSite(&site);
        popSize->setSpecies(&species);
        histogram.reset(new ZylModel::TraitHistogramStat(&model));
        histogram->setSite(&site);
        histogram->setSpecies(&species);
        histogram->setTrait(size);
    }
    ~World() { site.setSimulationSite(nullptr); }

    BenchModel model;
    ZylModel::ModelSiteImp site;
    ZylModel::SpeciesImp species;
    ZylModel::Trait *size = nullptr;
    std::unique_ptr<ZylModel::SimulationSiteImp> running;
    std::unique_ptr<ZylModel::PopSizeStat> popSize;
    std::unique_ptr<ZylModel::TraitHistogramStat> histogram;
};

World &world()
{
    static World w;
    return w;
}

// Reference: counting the site's list of the species.
void BM_PlainCount(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        long n = 0;
        for (ZylModel::Individual *one : *w.running->getIndividuals(&w.species)) {
            benchmark::DoNotOptimize(one);
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_PopSizeStat(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        int n = 0;
        w.popSize->getValue(&n, "int", 4);
        benchmark::DoNotOptimize(n);
    }
}

// Reference: ten bins over [0, 1) of each individual's value, read the
// same way (through the individual).
void BM_PlainHistogram(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        std::vector<float> counters(10, 0.0f);
        for (ZylModel::Individual *one : *w.running->getIndividuals(&w.species)) {
            const float v = one->getQuantTraitValue(w.size);
            if (0.0f <= v && v < 1.0f)
                counters[size_t(v * 10.0f)] += 1.0f;
        }
        benchmark::DoNotOptimize(counters.data());
    }
}

void BM_HistogramStat(benchmark::State &state)
{
    World &w = world();
    for (auto _ : state) {
        std::vector<float> bins;
        w.histogram->getValue(&bins, "float vector", 4);
        benchmark::DoNotOptimize(bins.data());
    }
}

BENCHMARK(BM_PlainCount);
BENCHMARK(BM_PopSizeStat);
BENCHMARK(BM_PlainHistogram);
BENCHMARK(BM_HistogramStat);

} // namespace

int main(int argc, char **argv)
{
    return benchratio::runWithRatios(argc, argv,
                                     {{"POP_SIZE read / plain count", "BM_PopSizeStat", "BM_PlainCount"},
                                      {"trait histogram read / plain binning", "BM_HistogramStat",
                                       "BM_PlainHistogram"}});
}
