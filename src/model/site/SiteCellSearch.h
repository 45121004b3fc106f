#pragma once
// The one-cell searches of a running site, inline for the searches that
// walk a cell themselves.

#include "model/organism/IndividualGrid.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"

#include <algorithm>

namespace ZylModel {

[[gnu::always_inline]] inline bool SimulationSiteImp::gridSearchCell(const jovTools::jovPosition &position, int rows,
                                                                    int cols, int &row, int &col) const
{
    const float offsetY = position.y - mBounds.minPoint.y;
    const float offsetX = position.x - mBounds.minPoint.x;
    // A division is slow and the row waits for it: the exact inverse
    // gives the same quotient when the grid has one.
    if (const float inverse = mGrid->exactInverseCellSize(); inverse != 0.0f) {
        row = int(std::min(float(rows - 1), offsetY * inverse));
        col = int(std::min(float(cols - 1), offsetX * inverse));
    } else {
        const float cell = mGrid->cellSize();
        row = int(std::min(float(rows - 1), offsetY / cell));
        col = int(std::min(float(cols - 1), offsetX / cell));
    }
    return row >= 0 && col >= 0;
}

[[gnu::always_inline]] inline bool SimulationSiteImp::gridCellOfSpecies(const jovTools::jovPosition &position, Species *species,
                                                 GridCellEntries &entries)
{
    int row = 0;
    int col = 0;
    if (!gridSearchCell(position, mGrid->rowCount(), mGrid->columnCount(), row, col)) {
        entries.count = 0;
        return true;
    }
    return mGrid->cellOfSpecies(row, col, species, entries);
}

// The cell a block search of the site centres on, found as the site's own
// block searches find it; false for a point a cell or more before the
// lower corner.
[[gnu::always_inline]] inline bool siteBlockCenter(SimulationSiteImp &site, const jovTools::jovPosition &position,
                                                   int &row, int &col)
{
    const IndividualGrid &grid = site.grid();
    return site.gridSearchCell(position, grid.rowCount(), grid.columnCount(), row, col);
}

// gridCellOfSpecies for a position given by its coordinates.
[[gnu::always_inline]] inline bool gridCellOfSpeciesAt(SimulationSiteImp &site, float x, float y, Species *species,
                                                      GridCellEntries &entries)
{
    return site.gridCellOfSpecies(jovTools::jovPosition(x, y), species, entries);
}

} // namespace ZylModel
