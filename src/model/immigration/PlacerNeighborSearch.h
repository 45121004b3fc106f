#pragma once
// The neighbour question of a placer ("who stands near this candidate?")
// answered straight from the site for the commonest getters: a block of grid
// cells around the candidate searching one species (without trait filters or
// an environment) or a list of species. The answer is the one the getter
// gives through GetterQueries::allIndividuals right after a reset, including
// the draw it makes to choose among several found; the getter itself is left
// untouched. Any other kind, and a getter whose settings no longer fit, is
// answered by the general path.

#include "model/organism/IndividualGrid.h"

#include "jovTools/spatial/jovPosition.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ZylModel {

class EnvironmentParameter;
class Individual;
class IndividualGetter;
class InfoGetter;
class IntParameter;
class SimulationSiteImp;
class SingleSpecIndividualGetter;
class Species;
class SpeciesParameter;
class SpeciesVectorParameter;

// The direct answer for a block of one cell of a plain grid, with what it
// reads of the search, the grid and the site taken once: for a run of tries
// during which nothing is filed, removed or changed. count() gives how many
// of the species stand in the cell of a point, as find() would find them.
struct OneCellCount
{
    static constexpr int kMostSpecies = 4;
    IndividualGrid *grid = nullptr;
    Species *species[kMostSpecies] = {}; // those searched, each once
    int speciesCount = 0;
    float originX = 0.0f; // the site's bounds
    float originY = 0.0f;
    float cellSize = 1.0f;
    float lastRow = 0.0f; // float(rows - 1)
    float lastColumn = 0.0f;

    size_t count(float x, float y) const
    {
        // The cell visitOneCell reads, mapped the same way.
        const int row = int(std::min(lastRow, (y - originY) / cellSize));
        const int column = int(std::min(lastColumn, (x - originX) / cellSize));
        if (row < 0 || column < 0)
            return 0;
        return countCell(row, column);
    }
    // The same for the grid cell (row, column) itself (both not negative).
    size_t countCell(int row, int column) const
    {
        size_t n = 0;
        for (int s = 0; s < speciesCount; ++s) {
            GridCellEntries entries;
            if (!grid->cellOfSpecies(row, column, species[s], entries))
                return countMembers(row, column);
            for (size_t i = 0; i < entries.count; ++i)
                n += entries.kinds[i] == entries.kind;
        }
        return n;
    }
    bool sameAs(const OneCellCount &other) const
    {
        return grid == other.grid && std::equal(species, species + kMostSpecies, other.species) &&
               speciesCount == other.speciesCount && originX == other.originX && originY == other.originY &&
               cellSize == other.cellSize && lastRow == other.lastRow && lastColumn == other.lastColumn;
    }
    // The same read from the members themselves.
    size_t countMembers(int row, int column) const;
};

// The counts of a OneCellCount kept cell by cell over the tries of one run
// of a rule, for a run in which nothing but the immigrants is filed, moved
// or removed on the site: each cell is read from the grid once (cells not
// read yet a block at a time), and again right after an immigrant was filed
// there.
class CellCountCache
{
public:
    // Forgets the counts and gives back their room.
    void clear()
    {
        std::vector<unsigned char>().swap(mCounts);
        mProbe = OneCellCount();
    }
    // Keeps what it holds when it is for the same probe; starts afresh
    // otherwise.
    void use(const OneCellCount &probe);
    // The site holds none of the species searched: every cell counts none,
    // without reading the cells.
    void holdsNone() { std::fill(mCounts.begin(), mCounts.end(), held(0)); }
    // The grid cell (row, column) has just changed: its count is read now,
    // while the cell is at hand, rather than at its next count.
    void reread(int row, int column)
    {
        if (row >= 0 && column >= 0 && size_t(column) < mColumns) {
            const size_t index = size_t(row) * mColumns + size_t(column);
            if (index < mCounts.size())
                mCounts[index] = held(mProbe.countCell(row, column));
        }
    }
    // reread after one individual of the species was filed in the cell
    // (row, column), and nothing else changed there: a count already read
    // grows by one when the species is among those searched; a cell not
    // read yet, a count too large to hold and another species are read
    // again.
    void filedOne(int row, int column, Species *species)
    {
        if (row >= 0 && column >= 0 && size_t(column) < mColumns) {
            const size_t index = size_t(row) * mColumns + size_t(column);
            if (index >= mCounts.size())
                return;
            const unsigned char kept = mCounts[index];
            if (kept != 0 && kept != kMany && species) {
                for (int s = 0; s < mProbe.speciesCount; ++s) {
                    if (mProbe.species[s] == species) {
                        mCounts[index] = held(size_t(kept - 1) + 1);
                        return;
                    }
                }
            }
            mCounts[index] = held(mProbe.countCell(row, column));
        }
    }
    // probe.count(x, y).
    size_t count(float x, float y)
    {
        const int row = int(std::min(mProbe.lastRow, (y - mProbe.originY) / mProbe.cellSize));
        const int column = int(std::min(mProbe.lastColumn, (x - mProbe.originX) / mProbe.cellSize));
        if (row < 0 || column < 0)
            return 0;
        // Held as the count + 1; 0 for a cell not read yet, kMany for a
        // count too large to hold.
        const size_t index = size_t(row) * size_t(mColumns) + size_t(column);
        if (mCounts[index] == 0)
            readBlock(index);
        const unsigned char kept = mCounts[index];
        return kept != kMany ? size_t(kept - 1) : mProbe.count(x, y);
    }

private:
    static constexpr unsigned char kMany = 255;
    // Cells not read yet are read a block at a time: the block of
    // kBlockCells cells (in the grid's own order) around the one asked
    // for, so a run that reads most cells of the grid goes through it in
    // order rather than one scattered cell at a time.
    static constexpr size_t kBlockCells = 64;
    static unsigned char held(size_t n) { return n + 1 < kMany ? (unsigned char)(n + 1) : kMany; }
    void readBlock(size_t index);
    OneCellCount mProbe;
    size_t mColumns = 0;
    std::vector<unsigned char> mCounts;
};

class PlacerNeighborSearch
{
public:
    // Keeps the getter when it is of the kind answered here; false (and
    // nothing kept) otherwise.
    bool prepare(InfoGetter *getter);
    void clear()
    {
        mGetter = nullptr;
        mPrepared = nullptr;
        mSingle = nullptr;
        mSpeciesList = nullptr;
    }
    // The getter prepared, or null.
    InfoGetter *getter() const { return mPrepared; }

    // found cleared and filled as the getter would fill it, and the getter's
    // draw made; true. False, with nothing read, drawn or changed, when the
    // getter is cached, has gained a filter or an environment, or searches
    // no species (a list: holds none, or an empty entry): the general path
    // answers then.
    bool find(const jovTools::jovPosition &position, SimulationSiteImp *site, std::vector<Individual *> &found);
    // The same question when only whether anybody is found matters: nobody
    // tells it, and the draw is made as above; the list is not kept.
    bool findAnybody(const jovTools::jovPosition &position, SimulationSiteImp *site, bool &nobody);
    // Fills probe when find() would answer now and its block is the one
    // cell of a plain grid; false (probe untouched) otherwise.
    bool oneCell(SimulationSiteImp *site, OneCellCount &probe) const;

private:
    // Whether the direct answer applies now.
    bool answersNow(SimulationSiteImp *site) const;
    // Whether an individual of the species is one searched for.
    bool searches(Species *species) const;
    // The members of the species searched in the reference cell, each
    // passed to take, when the block is that one cell of a plain grid;
    // false when the site's block query must answer.
    template <class Take>
    bool visitOneCell(const jovTools::jovPosition &position, SimulationSiteImp *site, int cells, Take &&take) const;
    // The species searched, as the site's block query takes them.
    const std::vector<Species *> &searchedList();

    IndividualGetter *mGetter = nullptr;
    InfoGetter *mPrepared = nullptr; // the same getter
    // Of a single-species search.
    SingleSpecIndividualGetter *mSingle = nullptr;
    EnvironmentParameter *mEnvironment = nullptr;
    SpeciesParameter *mSpecies = nullptr;
    // Of a search of a list of species.
    SpeciesVectorParameter *mSpeciesList = nullptr;
    IntParameter *mCells = nullptr;
    std::vector<Species *> mOneSpecies = std::vector<Species *>(1, nullptr);
    std::vector<Individual *> mScratch;
};

} // namespace ZylModel
