#pragma once
// The neighbour question of a placer ("who stands near this candidate?")
// answered straight from the site for the commonest getter: a block of grid
// cells around the candidate searching one species, without trait filters or
// an environment. The answer is the one the getter gives through
// GetterQueries::allIndividuals right after a reset, including the draw it
// makes to choose among several found; the getter itself is left untouched.
// Any other kind, and a getter whose settings no longer fit, is answered by
// the general path.

#include "model/organism/IndividualGrid.h"

#include "jovTools/spatial/jovPosition.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ZylModel {

class EnvironmentParameter;
class Individual;
class InfoGetter;
class IntParameter;
class SimulationSiteImp;
class SingleSpecIndividualGetter;
class Species;
class SpeciesParameter;

// The direct answer for a block of one cell of a plain grid, with what it
// reads of the search, the grid and the site taken once: for a run of tries
// during which nothing is filed, removed or changed. count() gives how many
// of the species stand in the cell of a point, as find() would find them.
struct OneCellCount
{
    IndividualGrid *grid = nullptr;
    Species *species = nullptr;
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
        GridCellEntries entries;
        if (!grid->cellOfSpecies(row, column, species, entries))
            return countMembers(row, column);
        size_t n = 0;
        for (size_t i = 0; i < entries.count; ++i)
            n += entries.kinds[i] == entries.kind;
        return n;
    }
    // The same read from the members themselves.
    size_t countMembers(int row, int column) const;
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
    }
    // The getter prepared, or null.
    InfoGetter *getter() const { return mPrepared; }

    // found cleared and filled as the getter would fill it, and the getter's
    // draw made; true. False, with nothing read, drawn or changed, when the
    // getter is cached, has gained a filter or an environment, or searches
    // no species: the general path answers then.
    bool find(const jovTools::jovPosition &position, SimulationSiteImp *site, std::vector<Individual *> &found);
    // The same question when only whether anybody is found matters: nobody
    // tells it, and the draw is made as above; the list is not kept.
    bool findAnybody(const jovTools::jovPosition &position, SimulationSiteImp *site, bool &nobody);
    // Fills probe when find() would answer now and its block is the one
    // cell of a plain grid; false (probe untouched) otherwise.
    bool oneCell(SimulationSiteImp *site, OneCellCount &probe) const;

private:
    // Whether the direct answer applies now; species is the one searched.
    bool answersNow(SimulationSiteImp *site, Species *&species) const;
    // The members of the species in the reference cell, each passed to
    // take, when the block is that one cell of a plain grid; false when
    // the site's block query must answer.
    template <class Take>
    static bool visitOneCell(const jovTools::jovPosition &position, SimulationSiteImp *site, int cells,
                             Species *species, Take &&take);

    SingleSpecIndividualGetter *mGetter = nullptr;
    InfoGetter *mPrepared = nullptr; // the same getter
    IntParameter *mCells = nullptr;
    EnvironmentParameter *mEnvironment = nullptr;
    SpeciesParameter *mSpecies = nullptr;
    std::vector<Species *> mOneSpecies = std::vector<Species *>(1, nullptr);
    std::vector<Individual *> mScratch;
};

} // namespace ZylModel
