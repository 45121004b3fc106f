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
    const float cell = mGrid->cellSize();
    row = int(std::min(float(rows - 1), (position.y - mBounds.minPoint.y) / cell));
    col = int(std::min(float(cols - 1), (position.x - mBounds.minPoint.x) / cell));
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

// gridCellOfSpecies for a position given by its coordinates, the same
// cell found the same way.
[[gnu::always_inline]] inline bool gridCellOfSpeciesAt(SimulationSiteImp &site, float x, float y, Species *species,
                                                      GridCellEntries &entries)
{
    IndividualGrid &grid = site.grid();
    const jovTools::jovPosition &origin = site.landscapeBounds().minPoint;
    const float cell = grid.cellSize();
    const int row = int(std::min(float(grid.rowCount() - 1), (y - origin.y) / cell));
    const int col = int(std::min(float(grid.columnCount() - 1), (x - origin.x) / cell));
    if (!(row >= 0 && col >= 0)) {
        entries.count = 0;
        return true;
    }
    return grid.cellOfSpecies(row, col, species, entries);
}

} // namespace ZylModel
