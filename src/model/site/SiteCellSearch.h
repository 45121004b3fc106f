#pragma once
// The one-cell searches of a running site, inline for the searches that
// walk a cell themselves.

#include "model/organism/IndividualGrid.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"

#include <algorithm>
#include <cmath>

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

// The inverse of a grid cell size when multiplying by it gives exactly
// what dividing by the size gives (a finite power of two whose inverse is a
// finite float: both are the rounding of the same number), else 0.
inline float exactCellInverse(float size)
{
    if (!(size > 0.0f) || !std::isfinite(size))
        return 0.0f;
    int exponent = 0;
    if (std::frexp(size, &exponent) != 0.5f)
        return 0.0f;
    const float inverse = 1.0f / size;
    return std::isfinite(inverse) && inverse != 0.0f ? inverse : 0.0f;
}

// gridCellOfSpecies for a position given by its coordinates, the same
// cell found the same way. inverse: exactCellInverse of the grid's cell
// size, or 0 to divide.
[[gnu::always_inline]] inline bool gridCellOfSpeciesAt(SimulationSiteImp &site, float x, float y, Species *species,
                                                      GridCellEntries &entries, float inverse = 0.0f)
{
    IndividualGrid &grid = site.grid();
    const jovTools::jovPosition &origin = site.landscapeBounds().minPoint;
    const float cell = grid.cellSize();
    const float dy = y - origin.y;
    const float dx = x - origin.x;
    float down;
    float across;
    if (inverse != 0.0f) {
        down = dy * inverse;
        across = dx * inverse;
    } else {
        down = dy / cell;
        across = dx / cell;
    }
    const int row = int(std::min(float(grid.rowCount() - 1), down));
    const int col = int(std::min(float(grid.columnCount() - 1), across));
    if (!(row >= 0 && col >= 0)) {
        entries.count = 0;
        return true;
    }
    return grid.cellOfSpecies(row, col, species, entries);
}

} // namespace ZylModel
