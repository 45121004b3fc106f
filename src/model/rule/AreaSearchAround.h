#pragma once
// The one-cell walk of the single-species area searches, inline for the
// rules that ask such a search around one position at every step.

#include "model/organism/IndividualImp.h"
#include "model/param/ObjectParameters.h"
#include "model/param/ChangeGeneration.h"
#include "model/param/ScalarParameters.h"
#include "model/rule/IndividualTest.h"
#include "model/rule/InfoGetterAreas.h"
#include "model/site/SiteCellSearch.h"

namespace ZylModel {

[[gnu::always_inline]] inline bool AreaSingleSpecIndivGetter::searchOneCell(SimulationSiteImp *site, float x,
                                                                           float y, Species *species,
                                                                           std::vector<Individual *> &found,
                                                                           Individual *focal)
{
    // With an environment filter the chained search answers (the plan of
    // retrieveOneAround never holds a species then).
    int filtering = 1;
    if (getNumTraitFilters() != 0) {
        filtering = keptEachTests(species);
        if (filtering < 0)
            return false;
    }
    GridCellEntries cell;
    if (!gridCellOfSpeciesAt(*site, x, y, species, cell))
        return false;
    if (filtering == 0)
        return true;
    // What the grid query, the filter chain and leaving out the focal
    // individual give, in the same order.
    const uint16_t kind = cell.kind;
    const int tests = mEachCount;
    if (tests == 0) {
        // No trait filter (or none that can fail): mEachCount stays 0.
        for (size_t i = 0; i < cell.count; ++i) {
            IndividualImp *member = cell.members[i];
            if (cell.kinds[i] == kind && member != focal)
                found.push_back(member);
        }
        return true;
    }
    for (size_t i = 0; i < cell.count; ++i) {
        IndividualImp *member = cell.members[i];
        if (cell.kinds[i] == kind && member != focal && passesTests(mEachTests, tests, member))
            found.push_back(member);
    }
    return true;
}

} // namespace ZylModel
