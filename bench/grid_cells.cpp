// The individual grid's cell store on the work a running site gives it, in
// the same run as a plain grid of one vector per cell (removal by
// std::remove, species read from each individual):
// - moving animals to nearby points on a 100 x 100 grid that also holds one
//   immobile individual per cell (grazers on grass);
// - counting one species in the 3 x 3 block around random cells of a
//   100 x 100 grid filled to 80% with one agent per cell (two species).
//
// At the end the program prints each ratio: our time / reference time.

#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"

#include "jovTools/calc/jovRandom.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace ZylModel;
using jovTools::jovPosition;

// Cells are one unit wide in both grids, so the whole part of a coordinate is its column or row.
constexpr int kSide = 100;

struct PlainGrid
{
    PlainGrid() : cells(size_t(kSide) * kSide) {}
    // Truncates each coordinate and clamps it to 0..99, so a point on or past an edge falls into
    // the nearest border cell. For (100.0, 3.7) the column is 99 and the row 3, which gives index
    // 3 * 100 + 99 = 399.
    static size_t indexOf(const jovPosition &p)
    {
        const int column = std::min(kSide - 1, std::max(0, int(p.x)));
        const int row = std::min(kSide - 1, std::max(0, int(p.y)));
        return size_t(row) * kSide + size_t(column);
    }
    // Also stores the position in the individual, because move() finds the old cell from it. An
    // individual whose position changed in another way would be searched for in the wrong cell.
    void add(IndividualImp *individual, const jovPosition &p)
    {
        cells[indexOf(p)].push_back(individual);
        individual->setPosition(p);
    }
    // The old cell must be looked up before add() overwrites the position. A move within one cell
    // takes the same path: the pointer is removed and appended again at the end.
    void move(IndividualImp *individual, const jovPosition &p)
    {
        std::vector<IndividualImp *> &from = cells[indexOf(individual->position())];
        // Costs time in proportion to the cell's population and keeps the order of the others.
        from.erase(std::remove(from.begin(), from.end(), individual), from.end());
        add(individual, p);
    }
    // Clips the block at the edges rather than wrapping it, so a corner centre visits 4 cells and
    // an inner one 9. Matches are appended; the caller clears the list.
    void block(int row, int column, std::vector<Individual *> &found, Species *species)
    {
        for (int r = std::max(0, row - 1); r <= std::min(kSide - 1, row + 1); ++r)
            for (int c = std::max(0, column - 1); c <= std::min(kSide - 1, column + 1); ++c)
                for (IndividualImp *individual : cells[size_t(r) * kSide + size_t(c)])
                    if (individual->getSpeciesImp() == species)
                        found.push_back(individual);
    }
    // Stored row by row; the pointers are not owned.
    std::vector<std::vector<IndividualImp *>> cells;
};

// Grass in every cell, then 4,500 animals at random points, and a long
// sequence of (animal, nearby point) moves.
struct Pasture
{
    // The fixed seed gives the same points and steps in every run. The grid must be laid out
    // before the first individual is added.
    Pasture() : grass("Grass"), sheep("Sheep")
    {
        jovRandom::initRandSeed(11);
        grid.resetGrid(0.0f, 0.0f, kSide, kSide, 1.0f);
        for (int row = 0; row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                const jovPosition p(float(column) + 0.5f, float(row) + 0.5f);
                // Each grid gets its own individual at the same point. An individual carries a
                // single position, so sharing one would let a move in one grid upset the other.
                make(grass, p, false);
                make(grass, p, true);
            }
        }
        for (int i = 0; i < 4500; ++i) {
            const jovPosition p(jovRandom::randomFloat(0.0f, float(kSide)), jovRandom::randomFloat(0.0f, float(kSide)));
            // Both lists are filled in step, so an index names the twin animals of the two grids.
            animals.push_back(make(sheep, p, false));
            plainAnimals.push_back(make(sheep, p, true));
        }
        // 65,536 steps, a power of two, so that the benchmarks can wrap their index with the mask
        // 0xFFFF. A different count needs a different mask.
        for (int i = 0; i < 1 << 16; ++i)
            steps.push_back({unsigned(jovRandom::randomInt(4500)), jovRandom::randomFloat(-1.5f, 1.5f),
                             jovRandom::randomFloat(-1.5f, 1.5f)});
    }
    // Ownership stays in owned; the grids and lists get raw pointers, which stay valid when owned
    // grows because the individuals themselves do not move.
    IndividualImp *make(SpeciesImp &species, const jovPosition &p, bool plainOne)
    {
        owned.emplace_back(new IndividualImp(&species));
        if (plainOne)
            plain.add(owned.back().get(), p);
        else
            grid.addIndividual(owned.back().get(), p);
        return owned.back().get();
    }
    // Across an edge onto the opposite one, as on a torus.
    static float wrap(float v)
    {
        // One correction is enough, since a step is at most 1.5 long: -0.3 becomes 99.7 and 100.4
        // becomes 0.4.
        if (v < 0.0f)
            v += float(kSide);
        // Also needed after the addition above: a tiny negative value plus 100 can round to
        // exactly 100, which becomes 0 here.
        return v >= float(kSide) ? v - float(kSide) : v;
    }
    // From (99.2, 0.4), a step of (1.1, -0.9) leads to (0.3, 99.5).
    static jovPosition nearby(const jovPosition &from, float dx, float dy)
    {
        return jovPosition(wrap(from.x + dx), wrap(from.y + dy));
    }
    struct Step
    {
        unsigned animal;
        float dx, dy;
    };
    // Declared before owned, so the species are destroyed after the individuals that were made
    // from them.
    SpeciesImp grass;
    SpeciesImp sheep;
    IndividualGrid grid;
    PlainGrid plain;
    std::vector<std::unique_ptr<IndividualImp>> owned;
    std::vector<IndividualImp *> animals;
    std::vector<IndividualImp *> plainAnimals;
    std::vector<Step> steps;
};

Pasture &pasture()
{
    // Built on the first call, which the benchmarks make ahead of their timed loop.
    static Pasture instance;
    return instance;
}

// The index restarts at 0 on each call, but the animals stay where earlier calls left them.
void BM_PlainMoveNearby(benchmark::State &state)
{
    Pasture &w = pasture();
    size_t i = 0;
    for (auto _ : state) {
        const Pasture::Step &step = w.steps[i++ & 0xFFFF];
        IndividualImp *animal = w.plainAnimals[step.animal];
        w.plain.move(animal, Pasture::nearby(animal->position(), step.dx, step.dy));
    }
}

// Follows the same step sequence as the plain version, on the twin animals held by the grid.
void BM_GridMoveNearby(benchmark::State &state)
{
    Pasture &w = pasture();
    size_t i = 0;
    for (auto _ : state) {
        const Pasture::Step &step = w.steps[i++ & 0xFFFF];
        IndividualImp *animal = w.animals[step.animal];
        w.grid.moveIndividual(animal, Pasture::nearby(animal->position(), step.dx, step.dy));
    }
}

// 8,000 agents of two species, one per cell in 80% of the cells.
struct Town
{
    // Seeds the generator itself, so the town does not depend on whether the pasture was built
    // first.
    Town() : red("Red"), blue("Blue")
    {
        jovRandom::initRandSeed(12);
        grid.resetGrid(0.0f, 0.0f, kSide, kSide, 1.0f);
        std::vector<int> cells(size_t(kSide) * kSide);
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i] = int(i);
        // Shuffles the cell numbers by swapping each with one at or before it. The result is still
        // a permutation, so the first 8,000 entries are distinct cells and no cell gets two
        // agents.
        for (size_t i = cells.size() - 1; i > 0; --i)
            std::swap(cells[i], cells[jovRandom::randomInt(unsigned(i + 1))]);
        for (int i = 0; i < 8000; ++i) {
            // The agent stands in the middle of its cell: number 4217 is column 17, row 42, hence
            // (17.5, 42.5).
            const jovPosition p(float(cells[size_t(i)] % kSide) + 0.5f, float(cells[size_t(i)] / kSide) + 0.5f);
            for (int copy = 0; copy < 2; ++copy) {
                // Odd and even i alternate the species, 4,000 agents each; both copies of an agent
                // have the same one.
                owned.emplace_back(new IndividualImp(i % 2 ? &red : &blue));
                if (copy)
                    plain.add(owned.back().get(), p);
                else
                    grid.addIndividual(owned.back().get(), p);
            }
        }
        for (int i = 0; i < 1 << 16; ++i)
            centres.push_back(int(jovRandom::randomInt(unsigned(kSide * kSide))));
    }
    SpeciesImp red;
    SpeciesImp blue;
    IndividualGrid grid;
    PlainGrid plain;
    std::vector<std::unique_ptr<IndividualImp>> owned;
    std::vector<int> centres;
};

Town &town()
{
    static Town instance;
    return instance;
}

void BM_PlainBlockCount(benchmark::State &state)
{
    Town &w = town();
    std::vector<Individual *> found;
    size_t i = 0;
    for (auto _ : state) {
        const int centre = w.centres[i++ & 0xFFFF];
        // Clearing keeps the capacity, so after the first rounds the list no longer has to
        // allocate.
        found.clear();
        w.plain.block(centre / kSide, centre % kSide, found, &w.red);
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_GridBlockCount(benchmark::State &state)
{
    Town &w = town();
    // Built once outside the loop, so its allocation is not timed.
    const std::vector<Species *> species = {&w.red};
    std::vector<Individual *> found;
    size_t i = 0;
    for (auto _ : state) {
        const int centre = w.centres[i++ & 0xFFFF];
        const int row = centre / kSide;
        const int column = centre % kSide;
        found.clear();
        // The bounds are passed unclipped: centre 57 lies in row 0 and asks for rows -1 to 1. The
        // plain grid takes the centre and clips for itself.
        w.grid.getIndividualsInGridRect(row - 1, row + 1, column - 1, column + 1, found, species);
        benchmark::DoNotOptimize(found.data());
    }
}

BENCHMARK(BM_PlainMoveNearby);
BENCHMARK(BM_GridMoveNearby);
BENCHMARK(BM_PlainBlockCount);
BENCHMARK(BM_GridBlockCount);

} // namespace

int main(int argc, char **argv)
{
    // Each entry holds a label, our benchmark and its reference. The names must match the
    // registered functions, so rename them together.
    return benchratio::runWithRatios(
        argc, argv,
        {{"grid moves to nearby points / plain grid of vectors", "BM_GridMoveNearby", "BM_PlainMoveNearby"},
         {"grid 3x3 block of one species / plain grid of vectors", "BM_GridBlockCount", "BM_PlainBlockCount"}});
}
