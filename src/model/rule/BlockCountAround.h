#pragma once
// The count of a block search around an individual, inline for the
// conditions that ask it at every turn.

#include "model/organism/Draws.h"
#include "model/organism/IndividualGridCount.h"
#include "model/organism/IndividualImp.h"
#include "model/param/ChangeGeneration.h"
#include "model/param/ObjectParameters.h"
#include "model/rule/InfoGetterAreas.h"
#include "model/site/SimulationSiteImp.h"
#include "model/site/SiteCellSearch.h"

#include <typeinfo>

namespace ZylModel {

[[gnu::always_inline]] inline int AreaSingleSpecIndivGetter::countAlone(SimulationSiteImp &site, Individual *focal)
{
    // What countAroundSearched finds on a site whose edges do not wrap,
    // counted: the block walked as it walks it, the draw among those found
    // taken as chooseAmongFound takes it.
    jovTools::jovPosition at;
    if (&typeid(*focal) == &typeid(IndividualImp)) {
        const auto *own = static_cast<const IndividualImp *>(focal);
        at.x = own->positionX();
        at.y = own->positionY();
    } else {
        at = focal->getPosition();
    }
    startHolding();
    mFound.clear();
    int count = 0;
    int row = 0;
    int col = 0;
    if (siteBlockCenter(site, at, row, col)) {
        // The species is the one allowCountOnly saw (the change count has
        // not moved since).
        const int reach = mCountReach;
        count = int(site.grid().countSpeciesInGridRectExcept(row - reach, row + reach, col - reach, col + reach,
                                                             mSpecies->getSpecies(), focal));
    }
    if (count > 1)
        (void)Draws::randomInt(unsigned(count));
    mHeldCount = count;
    mChosen = heldCountMark();
    return count;
}

[[gnu::always_inline]] inline int AreaSingleSpecIndivGetter::countAroundHere(SimulationSiteImp *site,
                                                                            Individual *focal)
{
    if (mCached)
        return int(mFound.size());
    if (mChosen == heldCountMark())
        return mHeldCount;
    if (mCountOnlyAt == modelChangeGeneration() && site && site->getEdgeType() != WraparoundEdge) [[likely]]
        return countAlone(*site, focal);
    return countAroundByList(site, focal);
}

} // namespace ZylModel
