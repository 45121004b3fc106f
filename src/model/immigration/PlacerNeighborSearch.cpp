#include "model/immigration/PlacerNeighborSearch.h"

#include "model/organism/Draws.h"
#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/rule/InfoGetterAreas.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <typeinfo>

namespace ZylModel {

bool PlacerNeighborSearch::prepare(InfoGetter *getter)
{
    clear();
    // Exactly the engine's grid-block kind: a kind derived from it may
    // search differently.
    if (!getter || typeid(*getter) != typeid(FloatRectSingleSpecIndivGetter2))
        return false;
    auto *block = static_cast<FloatRectSingleSpecIndivGetter2 *>(getter);
    auto *cells = dynamic_cast<IntParameter *>(getter->getParameter("Grid search distance"));
    auto *environment = dynamic_cast<EnvironmentParameter *>(getter->getParameter("Environment"));
    auto *species = dynamic_cast<SpeciesParameter *>(getter->getParameter("Species to search for"));
    // The species the search reads must be the one found by name.
    if (!cells || !environment || !species || species->getSpecies() != block->getSearchedSpecies())
        return false;
    mGetter = block;
    mPrepared = getter;
    mCells = cells;
    mEnvironment = environment;
    mSpecies = species;
    return true;
}

inline bool PlacerNeighborSearch::answersNow(SimulationSiteImp *site, Species *&species) const
{
    if (!mGetter || !site || mGetter->isCached() || mGetter->getNumTraitFilters() != 0 ||
        mEnvironment->getEnvironment())
        return false;
    species = mSpecies->getSpecies();
    return species != nullptr;
}

template <class Take>
bool PlacerNeighborSearch::visitOneCell(const jovTools::jovPosition &position, SimulationSiteImp *site, int cells,
                                        Species *species, Take &&take)
{
    IndividualGrid &grid = site->grid();
    if (cells != 1 || typeid(grid) != typeid(IndividualGrid))
        return false;
    // The reference cell alone, mapped as the site's block query maps it;
    // its members of the species in filing order.
    const jovTools::jovRect &bounds = site->landscapeBounds();
    const float cell = grid.cellSize();
    const int row = int(std::min(float(grid.rowCount() - 1), (position.y - bounds.minPoint.y) / cell));
    const int column = int(std::min(float(grid.columnCount() - 1), (position.x - bounds.minPoint.x) / cell));
    if (row < 0 || column < 0)
        return true;
    for (IndividualImp *member : grid.cell(row, column))
        if (static_cast<Species *>(member->getSpeciesImp()) == species)
            take(member);
    return true;
}

bool PlacerNeighborSearch::oneCell(SimulationSiteImp *site, OneCellCount &probe) const
{
    Species *species = nullptr;
    if (!answersNow(site, species) || mCells->getInt() != 1)
        return false;
    IndividualGrid &grid = site->grid();
    if (typeid(grid) != typeid(IndividualGrid))
        return false;
    const jovTools::jovRect &bounds = site->landscapeBounds();
    probe.grid = &grid;
    probe.species = species;
    probe.originX = bounds.minPoint.x;
    probe.originY = bounds.minPoint.y;
    probe.cellSize = grid.cellSize();
    probe.lastRow = float(grid.rowCount() - 1);
    probe.lastColumn = float(grid.columnCount() - 1);
    return true;
}

size_t OneCellCount::countMembers(int row, int column) const
{
    size_t n = 0;
    for (IndividualImp *member : grid->cell(row, column))
        n += static_cast<Species *>(member->getSpeciesImp()) == species;
    return n;
}

void CellCountCache::use(const OneCellCount &probe)
{
    if (!mCounts.empty() && probe.grid == mProbe.grid && probe.species == mProbe.species &&
        probe.originX == mProbe.originX && probe.originY == mProbe.originY && probe.cellSize == mProbe.cellSize &&
        probe.lastRow == mProbe.lastRow && probe.lastColumn == mProbe.lastColumn)
        return;
    mProbe = probe;
    const int rows = probe.grid->rowCount();
    const int columns = probe.grid->columnCount();
    mColumns = columns > 0 ? size_t(columns) : 0;
    mCounts.assign(rows > 0 && columns > 0 ? size_t(rows) * size_t(columns) : 0, 0);
}

void CellCountCache::forget(const jovTools::jovPosition &position)
{
    int row = 0;
    int column = 0;
    if (mCounts.empty() || !mProbe.grid->cellOf(position, row, column))
        return;
    const size_t index = size_t(row) * mColumns + size_t(column);
    if (index < mCounts.size())
        mCounts[index] = 0;
}

bool PlacerNeighborSearch::find(const jovTools::jovPosition &position, SimulationSiteImp *site,
                                std::vector<Individual *> &found)
{
    Species *species = nullptr;
    if (!answersNow(site, species))
        return false;
    // What the getter's search does: the site's block query for the one
    // species, nobody excluded, then one draw to choose among several.
    found.clear();
    const int cells = mCells->getInt();
    if (!visitOneCell(position, site, cells, species, [&](IndividualImp *member) { found.push_back(member); })) {
        mOneSpecies[0] = species;
        site->getIndividualsInGridRect(position, cells, found, mOneSpecies);
    }
    if (found.size() > 1)
        Draws::randomInt(unsigned(found.size()));
    return true;
}

bool PlacerNeighborSearch::findAnybody(const jovTools::jovPosition &position, SimulationSiteImp *site, bool &nobody)
{
    Species *species = nullptr;
    if (!answersNow(site, species))
        return false;
    const int cells = mCells->getInt();
    size_t count = 0;
    if (!visitOneCell(position, site, cells, species, [&](IndividualImp *) { ++count; })) {
        mOneSpecies[0] = species;
        mScratch.clear();
        site->getIndividualsInGridRect(position, cells, mScratch, mOneSpecies);
        count = mScratch.size();
    }
    if (count > 1)
        Draws::randomInt(unsigned(count));
    nobody = count == 0;
    return true;
}

} // namespace ZylModel
