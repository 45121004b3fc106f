#pragma once
// The one-cell searches of a running site, inline for the searches that
// walk a cell themselves.

#include "model/organism/IndividualGrid.h"
#include "model/site/SimulationSiteImp.h"

#include "jovTools/spatial/jovPosition.h"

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

} // namespace ZylModel
