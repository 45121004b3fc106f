// Individuals are read and searched for every individual on every step. This
// measures, in the same run:
// - a circle search through the individual grid against a scan of every
//   individual of the site (the grid should win by a wide margin);
// - reading an individual's gender (from its species' "Sex" trait) and tag
//   against reading a plain member.
//
// At the end the program prints each ratio: our time / reference time.

#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/TraitBase.h"

#include "jovTools/calc/jovRandom.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace ZylModel;
using jovTools::jovPosition;

struct World
{
    // Both traits are added before any individual is set up, so every setup meets the complete
    // species. The fixed seed repeats the same 2,000 points in each run.
    World() : species("Vole")
    {
        TraitCreationInfo sex;
        sex.name = "Sex";
        sex.traitType = DiscreteTraitType;
        sex.initType = DefaultValueInit;
        sex.states = {"Male", "Female"};
        sex.defaultState = "Male";
        species.addTrait(&sex, -1);
        TraitCreationInfo tag;
        tag.name = "Tag";
        tag.traitType = QuantTraitType;
        tag.initType = DefaultValueInit;
        tag.defaultValue = 3.0f;
        species.addTrait(&tag, -1);
        // 20 x 20 cells of size 10 cover the 200 x 200 area from which the points are drawn.
        grid.resetGrid(0.0f, 0.0f, 20, 20, 10.0f);
        jovRandom::initRandSeed(7);
        for (int i = 0; i < 2000; ++i) {
            auto *individual = new IndividualImp(&species);
            species.setupNewIndividual(individual, EitherGender, nullptr);
            grid.addIndividual(individual, jovPosition(jovRandom::randomFloat(0, 200), jovRandom::randomFloat(0, 200)));
            // The list takes ownership here; the grid was given only the raw pointer.
            individuals.emplace_back(individual);
        }
    }
    // Destroys the individuals while the species and the grid they were registered with still
    // exist.
    ~World() { individuals.clear(); }

    SpeciesImp species;
    IndividualGrid grid;
    std::vector<std::unique_ptr<IndividualImp>> individuals;
};

World &world()
{
    static World instance;
    return instance;
}

// The reference for the circle search: tests every individual's species and distance, so its cost
// grows with the whole population.
void BM_ScanAllForCircle(benchmark::State &state)
{
    World &w = world();
    const std::vector<Species *> species = {&w.species};
    std::vector<Individual *> found;
    // Room to spare: a circle of radius 15 covers about 707 of 40,000 square units, so some 35 of
    // the 2,000 individuals are expected.
    found.reserve(256);
    const jovPosition centre(100.0f, 100.0f);
    for (auto _ : state) {
        found.clear();
        for (auto &individual : w.individuals) {
            // Compares squared distances, which needs no square root: 225 is 15 squared, the
            // radius BM_GridCircle passes. Change both together.
            if (ZylModelGlobals::individualIsOfSpecies(individual.get(), species) &&
                individual->position().getSquareDistanceTo(centre) < 225.0f)
                found.push_back(individual.get());
        }
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_GridCircle(benchmark::State &state)
{
    World &w = world();
    const std::vector<Species *> species = {&w.species};
    std::vector<Individual *> found;
    found.reserve(256);
    const jovPosition centre(100.0f, 100.0f);
    for (auto _ : state) {
        found.clear();
        // The circle spans 85 to 115 on each axis, which touches 4 x 4 of the 400 cells; the gain
        // over the scan comes from leaving the others out.
        w.grid.getIndividualsInCircle(centre, 15.0f, found, species);
        benchmark::DoNotOptimize(found.data());
    }
}

// The tag equals the default that World gives the "Tag" trait.
struct PlainIndividual
{
    int gender = 0;
    int tag = 3;
};

void BM_PlainGenderAndTag(benchmark::State &state)
{
    PlainIndividual plain;
    PlainIndividual *p = &plain;
    long sum = 0;
    for (auto _ : state) {
        // Makes the compiler assume the pointer may have changed, so both members are read again
        // in each round instead of being folded into a constant.
        benchmark::DoNotOptimize(p);
        sum += p->gender + p->tag;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_GenderAndTag(benchmark::State &state)
{
    // Fetched before the loop, so building the world is not timed.
    Individual *individual = world().individuals.front().get();
    long sum = 0;
    for (auto _ : state) {
        // The same barrier as in the plain version, so that the two loops differ only in how the
        // values are read.
        benchmark::DoNotOptimize(individual);
        sum += individual->getGender() + individual->getTag();
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_ScanAllForCircle);
BENCHMARK(BM_GridCircle);
BENCHMARK(BM_PlainGenderAndTag);
BENCHMARK(BM_GenderAndTag);

} // namespace

int main(int argc, char **argv)
{
    // Our benchmark comes before its reference in each entry, and both names must match the
    // registered functions.
    return benchratio::runWithRatios(
        argc, argv,
        {{"grid circle search / scan of every individual", "BM_GridCircle", "BM_ScanAllForCircle"},
         {"gender and tag of an individual / plain member reads", "BM_GenderAndTag", "BM_PlainGenderAndTag"}});
}
