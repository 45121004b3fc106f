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

[[gnu::always_inline]] inline const std::vector<Individual *> &
AreaMultiSpecIndivGetter::foundInCellAt(SimulationSiteImp *site, float x, float y, Individual *focal)
{
    if (mCached)
        return mFound;
    const std::vector<Species *> &species = mSpeciesList->getSpeciesList();
    if (!site || species.empty() || !mBlockCells || mApplyEnvironment || mBlockCells->getInt() != 1)
        return foundAtListed(site, x, y, focal);
    // The cell of the point as the site finds it for its one-cell read.
    IndividualGrid &grid = site->grid();
    int row = 0;
    int col = 0;
    const bool inside = siteBlockCenter(*site, jovTools::jovPosition(x, y), row, col);
    GridCellEntries cell;
    if (inside && !grid.cellEntries(row, col, cell)) [[unlikely]]
        return foundAtListed(site, x, y, focal);
    // What ensureSearched does with the grid's read of the cell: its
    // entries of the species, the focal individual left out, in filing
    // order; one drawn among several.
    startHolding();
    mFound.clear();
    mChosen = nullptr;
    if (!inside || cell.count == 0) {
        // Nobody found: nothing to choose.
        mCached = true;
        return mFound;
    }
    {
        const size_t kinds = species.size();
        for (size_t i = 0; i < cell.count; ++i) {
            IndividualImp *member = cell.members[i];
            if (member == focal)
                continue;
            Species *own = grid.kindSpecies(cell.kinds[i]);
            for (size_t k = 0; k < kinds; ++k) {
                if (species[k] == own) {
                    mFound.push_back(member);
                    break;
                }
            }
        }
    }
    chooseAmongFound();
    return mFound;
}

} // namespace ZylModel
