#pragma once
// The one-cell read of the multi-species area searches, inline for the rules
// that ask who stands on a point at every turn.

#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ScalarParameters.h"
#include "model/rule/InfoGetterAreas.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SiteCellSearch.h"


namespace ZylModel {

template <class Take>
[[gnu::always_inline]] inline long AreaMultiSpecIndivGetter::readCellAt(SimulationSiteImp *site, float x, float y,
                                                                       Individual *focal, Take &&take)
{
    const std::vector<Species *> &species = mSpeciesList->getSpeciesList();
    if (!site || species.empty() || !mBlockCells || mApplyEnvironment || mBlockCells->getInt() != 1)
        return -1;
    // The cell of the point as the site finds it for its one-cell read.
    IndividualGrid &grid = site->grid();
    int row = 0;
    int col = 0;
    if (!siteBlockCenter(*site, jovTools::jovPosition(x, y), row, col))
        return 0;
    GridCellEntries cell;
    if (!grid.cellEntries(row, col, cell)) [[unlikely]]
        return -1;
    long taken = 0;
    const size_t kinds = species.size();
    for (size_t i = 0; i < cell.count; ++i) {
        IndividualImp *member = cell.members[i];
        if (member == focal)
            continue;
        Species *own = grid.kindSpecies(cell.kinds[i]);
        for (size_t k = 0; k < kinds; ++k) {
            if (species[k] == own) {
                take(member);
                ++taken;
                break;
            }
        }
    }
    return taken;
}

[[gnu::always_inline]] inline const std::vector<Individual *> &
AreaMultiSpecIndivGetter::foundInCellAt(SimulationSiteImp *site, float x, float y, Individual *focal)
{
    if (mCached)
        return mFound;
    // What ensureSearched does with the grid's read of the cell: its
    // entries of the species, the focal individual left out, in filing
    // order; one drawn among several.
    mFound.clear();
    if (readCellAt(site, x, y, focal, [this](IndividualImp *member) { mFound.push_back(member); }) < 0)
        return foundAtListed(site, x, y, focal);
    startHolding();
    mChosen = nullptr;
    chooseAmongFound();
    return mFound;
}

template <class Take>
[[gnu::always_inline]] inline bool AreaMultiSpecIndivGetter::takeInCellAt(SimulationSiteImp *site, float x, float y,
                                                                         Individual *focal, Take &&take)
{
    if (mCached)
        return false;
    const long taken = readCellAt(site, x, y, focal, take);
    if (taken < 0)
        return false;
    // chooseAmongFound's draw, its choice held by nobody.
    if (taken > 1)
        (void)drawIndexAmong(size_t(taken));
    return true;
}

} // namespace ZylModel
