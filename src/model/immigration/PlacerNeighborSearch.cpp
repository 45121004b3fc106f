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
    // Exactly the engine's grid-block kinds: a kind derived from them may
    // search differently.
    if (!getter)
        return false;
    auto *cells = dynamic_cast<IntParameter *>(getter->getParameter("Grid search distance"));
    if (!cells)
        return false;
    if (typeid(*getter) == typeid(FloatRectSingleSpecIndivGetter2)) {
        auto *block = static_cast<FloatRectSingleSpecIndivGetter2 *>(getter);
        auto *environment = dynamic_cast<EnvironmentParameter *>(getter->getParameter("Environment"));
        auto *species = dynamic_cast<SpeciesParameter *>(getter->getParameter("Species to search for"));
        // The species the search reads must be the one found by name.
        if (!environment || !species || species->getSpecies() != block->getSearchedSpecies())
            return false;
        mGetter = block;
        mSingle = block;
        mEnvironment = environment;
        mSpecies = species;
    } else if (typeid(*getter) == typeid(FloatRectMultiSpecIndivGetter2)) {
        // Its search keeps to no environment and has no trait filters.
        auto *species = dynamic_cast<SpeciesVectorParameter *>(getter->getParameter("Species to search for"));
        if (!species)
            return false;
        mGetter = static_cast<FloatRectMultiSpecIndivGetter2 *>(getter);
        mSpeciesList = species;
    } else {
        return false;
    }
    mPrepared = getter;
    mCells = cells;
    return true;
}

inline bool PlacerNeighborSearch::answersNow(SimulationSiteImp *site) const
{
    if (!mGetter || !site || mGetter->isCached())
        return false;
    if (mSingle)
        return mSingle->getNumTraitFilters() == 0 && !mEnvironment->getEnvironment() &&
               mSpecies->getSpecies() != nullptr;
    const std::vector<Species *> &list = mSpeciesList->getSpeciesList();
    return !list.empty() && std::find(list.begin(), list.end(), nullptr) == list.end();
}

inline bool PlacerNeighborSearch::searches(Species *species) const
{
    if (mSingle)
        return species == mSpecies->getSpecies();
    const std::vector<Species *> &list = mSpeciesList->getSpeciesList();
    return std::find(list.begin(), list.end(), species) != list.end();
}

const std::vector<Species *> &PlacerNeighborSearch::searchedList()
{
    if (!mSingle)
        return mSpeciesList->getSpeciesList();
    mOneSpecies[0] = mSpecies->getSpecies();
    return mOneSpecies;
}

template <class Take>
bool PlacerNeighborSearch::visitOneCell(const jovTools::jovPosition &position, SimulationSiteImp *site, int cells,
                                        Take &&take) const
{
    IndividualGrid &grid = site->grid();
    if (cells != 1 || typeid(grid) != typeid(IndividualGrid))
        return false;
    // The reference cell alone, mapped as the site's block query maps it;
    // its members of the species searched in filing order.
    const jovTools::jovRect &bounds = site->landscapeBounds();
    const float cell = grid.cellSize();
    const int row = int(std::min(float(grid.rowCount() - 1), (position.y - bounds.minPoint.y) / cell));
    const int column = int(std::min(float(grid.columnCount() - 1), (position.x - bounds.minPoint.x) / cell));
    if (row < 0 || column < 0)
        return true;
    for (IndividualImp *member : grid.cell(row, column))
        if (searches(member->getSpeciesImp()))
            take(member);
    return true;
}

bool PlacerNeighborSearch::oneCell(SimulationSiteImp *site, OneCellCount &probe) const
{
    if (!answersNow(site) || mCells->getInt() != 1)
        return false;
    IndividualGrid &grid = site->grid();
    if (typeid(grid) != typeid(IndividualGrid))
        return false;
    OneCellCount made;
    if (mSingle) {
        made.species[made.speciesCount++] = mSpecies->getSpecies();
    } else {
        // Each species once: the block query finds each member once.
        for (Species *species : mSpeciesList->getSpeciesList()) {
            if (std::find(made.species, made.species + made.speciesCount, species) != made.species + made.speciesCount)
                continue;
            if (made.speciesCount == OneCellCount::kMostSpecies)
                return false;
            made.species[made.speciesCount++] = species;
        }
    }
    const jovTools::jovRect &bounds = site->landscapeBounds();
    made.grid = &grid;
    made.originX = bounds.minPoint.x;
    made.originY = bounds.minPoint.y;
    made.cellSize = grid.cellSize();
    made.lastRow = float(grid.rowCount() - 1);
    made.lastColumn = float(grid.columnCount() - 1);
    probe = made;
    return true;
}

size_t OneCellCount::countMembers(int row, int column) const
{
    size_t n = 0;
    for (IndividualImp *member : grid->cell(row, column))
        n += std::find(species, species + speciesCount, static_cast<Species *>(member->getSpeciesImp())) !=
             species + speciesCount;
    return n;
}

void CellCountCache::use(const OneCellCount &probe)
{
    if (!mCounts.empty() && probe.sameAs(mProbe))
        return;
    mProbe = probe;
    const int rows = probe.grid->rowCount();
    const int columns = probe.grid->columnCount();
    mColumns = columns > 0 ? size_t(columns) : 0;
    mCounts.assign(rows > 0 && columns > 0 ? size_t(rows) * size_t(columns) : 0, 0);
}

void CellCountCache::readBlock(size_t index)
{
    const size_t first = index - index % kBlockCells;
    const size_t last = std::min(first + kBlockCells, mCounts.size());
    // Each cell's entries walked once, whatever the number of species
    // searched: an entry counts when the species of its kind is one of
    // them (the kinds met are told once for the block). The grid's kinds
    // are those of the cells' members unless some species lie beyond its
    // kind table; the cells are then counted species by species.
    IndividualGrid &grid = *mProbe.grid;
    constexpr uint16_t kToldKinds = 32;
    signed char searched[kToldKinds];
    std::fill(searched, searched + kToldKinds, -1);
    auto isSearched = [&](uint16_t kind) {
        if (kind < kToldKinds && searched[kind] >= 0)
            return searched[kind] != 0;
        Species *const species = grid.kindSpecies(kind);
        const bool found = std::find(mProbe.species, mProbe.species + mProbe.speciesCount, species) !=
                           mProbe.species + mProbe.speciesCount;
        if (kind < kToldKinds)
            searched[kind] = found ? 1 : 0;
        return found;
    };
    // The counts are the grid's cells in its own order (row by row).
    for (size_t at = first; at < last; ++at) {
        if (mCounts[at] != 0)
            continue;
        GridCellEntries entries;
        if (!grid.cellEntriesAt(at, entries)) {
            mCounts[at] = held(mProbe.countCell(int(at / mColumns), int(at % mColumns)));
            continue;
        }
        size_t n = 0;
        for (size_t i = 0; i < entries.count; ++i)
            n += isSearched(entries.kinds[i]);
        mCounts[at] = held(n);
    }
}

bool PlacerNeighborSearch::find(const jovTools::jovPosition &position, SimulationSiteImp *site,
                                std::vector<Individual *> &found)
{
    if (!answersNow(site))
        return false;
    // What the getter's search does: the site's block query for the
    // species, nobody excluded, then one draw to choose among several.
    found.clear();
    const int cells = mCells->getInt();
    if (!visitOneCell(position, site, cells, [&](IndividualImp *member) { found.push_back(member); }))
        site->getIndividualsInGridRect(position, cells, found, searchedList());
    if (found.size() > 1)
        Draws::randomInt(unsigned(found.size()));
    return true;
}

bool PlacerNeighborSearch::findAnybody(const jovTools::jovPosition &position, SimulationSiteImp *site, bool &nobody)
{
    if (!answersNow(site))
        return false;
    const int cells = mCells->getInt();
    size_t count = 0;
    if (!visitOneCell(position, site, cells, [&](IndividualImp *) { ++count; })) {
        mScratch.clear();
        site->getIndividualsInGridRect(position, cells, mScratch, searchedList());
        count = mScratch.size();
    }
    if (count > 1)
        Draws::randomInt(unsigned(count));
    nobody = count == 0;
    return true;
}

} // namespace ZylModel
