// Rules read their object-valued parameters at every use: the number of a
// species in a map, the species a rule acts on, a number of a list. This
// measures, in the same run, those reads against the same reads of plain
// members, and the read through the typed-value interface with a type word.
//
// At the end the program prints each ratio: parameter time / reference time.

#include "model/param/DoubleVectorParameter.h"
#include "model/param/NumberMapParameters.h"
#include "model/param/ObjectParameters.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

using ZylModel::Species;

// Keys only: the reads never touch the species themselves.
Species *speciesAt(int i)
{
    // Static storage keeps the eight addresses fixed for the whole run, so an index gives the same
    // key when a map is filled and when it is read. The index must stay in 0 to 7; speciesAt(3)
    // points 48 bytes into the array.
    static char slots[8][16];
    return reinterpret_cast<Species *>(slots[i]);
}

void BM_PlainMapLookup(benchmark::State &state)
{
    // Holds the same keys and values as the map in BM_NumberMapRead, read in the same order, so
    // the two timings differ only in how the number is reached.
    std::map<Species *, float> map;
    for (int i = 0; i < 8; ++i)
        map[speciesAt(i)] = float(i);
    std::map<Species *, float> *p = &map;
    float sum = 0.0f;
    int i = 0;
    for (auto _ : state) {
        // The compiler must assume that p may have changed here, so it can't move the lookup out
        // of the loop.
        benchmark::DoNotOptimize(p);
        // The mask cycles through the eight keys: i = 9 looks up key 1. The key is always present,
        // yet the comparison with end() stays part of the measured cost.
        const auto it = p->find(speciesAt(i++ & 7));
        sum += it == p->end() ? 0.0f : it->second;
        benchmark::DoNotOptimize(sum);
    }
}

void BM_NumberMapRead(benchmark::State &state)
{
    ZylModel::SpeciesNumberMapParameter parameter("Shares", nullptr);
    std::map<Species *, float> map;
    for (int i = 0; i < 8; ++i)
        map[speciesAt(i)] = float(i);
    // The map is filled and handed over before the loop, so only the reads are timed.
    parameter.setMap(map);
    ZylModel::SpeciesNumberMapParameter *p = &parameter;
    float sum = 0.0f;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        sum += p->getNumber(speciesAt(i++ & 7));
        benchmark::DoNotOptimize(sum);
    }
}

struct PlainRule
{
    Species *species = nullptr;
    // Four entries, to match the `& 3` masks of the vector benchmarks.
    std::vector<double> numbers{0.1, 0.2, 0.3, 0.4};
};

void BM_PlainPointerRead(benchmark::State &state)
{
    PlainRule rule;
    rule.species = speciesAt(1);
    PlainRule *p = &rule;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        Species *species = p->species;
        benchmark::DoNotOptimize(species);
    }
}

void BM_SpeciesParameterRead(benchmark::State &state)
{
    ZylModel::SpeciesParameter parameter("Species", nullptr);
    parameter.setObject(speciesAt(1));
    ZylModel::SpeciesParameter *p = &parameter;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        Species *species = p->getSpecies();
        benchmark::DoNotOptimize(species);
    }
}

void BM_SpeciesParameterReadByTypeWord(benchmark::State &state)
{
    ZylModel::SpeciesParameter parameter("Species", nullptr);
    parameter.setObject(speciesAt(1));
    jovTools::jovValue *p = &parameter;
    // Made once outside the loop, so that building the string isn't counted as part of the read.
    const jovTools::jovString word("species");
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        // Cleared on each pass, so a pointer left by the previous read can't pass for this one's
        // result.
        Species *species = nullptr;
        p->getValue(&species, word, 4);
        benchmark::DoNotOptimize(species);
    }
}

void BM_PlainVectorRead(benchmark::State &state)
{
    PlainRule rule;
    PlainRule *p = &rule;
    double sum = 0.0;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        // The mask keeps the unchecked index within the four numbers: i = 6 reads numbers[2],
        // which is 0.3.
        sum += p->numbers[size_t(i++ & 3)];
        benchmark::DoNotOptimize(sum);
    }
}

void BM_DoubleVectorRead(benchmark::State &state)
{
    ZylModel::DoubleVectorParameter parameter("Numbers");
    // The same four numbers as PlainRule holds, so both loops add up the same values.
    parameter.setNumbers({0.1, 0.2, 0.3, 0.4});
    ZylModel::DoubleVectorParameter *p = &parameter;
    double sum = 0.0;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        sum += p->getNumber(i++ & 3);
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_PlainMapLookup);
BENCHMARK(BM_NumberMapRead);
BENCHMARK(BM_PlainPointerRead);
BENCHMARK(BM_SpeciesParameterRead);
BENCHMARK(BM_SpeciesParameterReadByTypeWord);
BENCHMARK(BM_PlainVectorRead);
BENCHMARK(BM_DoubleVectorRead);

} // namespace

int main(int argc, char **argv)
{
    // Each row holds a label, the measured benchmark and its reference. The names must match the
    // registered functions; a read of 6 ns against a reference of 3 ns gives 2.
    // BM_PlainPointerRead is the reference of two rows.
    return benchratio::runWithRatios(
        argc, argv,
        {{"number map read / plain map lookup", "BM_NumberMapRead", "BM_PlainMapLookup"},
         {"species parameter read / plain pointer read", "BM_SpeciesParameterRead", "BM_PlainPointerRead"},
         {"species parameter read by type word / plain pointer read",
          "BM_SpeciesParameterReadByTypeWord", "BM_PlainPointerRead"},
         {"double vector read / plain vector read", "BM_DoubleVectorRead", "BM_PlainVectorRead"}});
}
