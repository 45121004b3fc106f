#pragma once
// The count of one species in a block of grid cells, inline for the searches
// that only need how many they find.

#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"

namespace ZylModel {

[[gnu::always_inline]] inline size_t IndividualGrid::countBlockExcept(int firstRow, int lastRow, int firstColumn,
                                                                     int width, uint16_t kind,
                                                                     const Individual *skip) const
{
    // Each entry adds whether it is of the kind and not skip (no branch per
    // entry); only the cell's count is branched on.
    size_t taken = 0;
    auto take = [&](IndividualImp *const *members, const uint16_t *kinds, unsigned i) __attribute__((always_inline)) {
        taken += unsigned(kinds[i] == kind) & unsigned(members[i] != skip);
    };
    auto walk = [&](const Cell &cell) __attribute__((always_inline)) {
        const unsigned count = cell.count;
        // Most cells of a search hold one entry or none, as good as at
        // random in a crowded field: the first slot adds whether it is
        // filled too, so neither is branched on.
        if (count <= 1) {
            taken += unsigned(count) & unsigned(cell.kinds[0] == kind) & unsigned(cell.members[0] != skip);
            return;
        }
        if (count == kSpilled) [[unlikely]] {
            const SpillBuffer &spill = cell.spill;
            const uint16_t *kinds = spillKinds(spill);
            for (unsigned i = 0; i < spill.size; ++i)
                take(spill.data, kinds, i);
            return;
        }
        static_assert(kInline == 3, "the slots are walked one by one");
        // Two or three entries here.
        take(cell.members, cell.kinds, 0);
        take(cell.members, cell.kinds, 1);
        if (count > 2)
            take(cell.members, cell.kinds, 2);
    };
    if (width == 3) {
        // The common block of three columns, walked without a column loop.
        for (int row = firstRow; row <= lastRow; ++row) {
            const Cell *cells = mCells.data() + indexOf(row, firstColumn);
            walk(cells[0]);
            walk(cells[1]);
            walk(cells[2]);
        }
    } else {
        for (int row = firstRow; row <= lastRow; ++row) {
            const Cell *cells = mCells.data() + indexOf(row, firstColumn);
            for (int c = 0; c < width; ++c)
                walk(cells[c]);
        }
    }
    return taken;
}

[[gnu::always_inline]] inline size_t IndividualGrid::countSpeciesInGridRectExcept(int firstRow, int lastRow,
                                                                                 int firstColumn, int lastColumn,
                                                                                 Species *species,
                                                                                 const Individual *skip)
{
    if (mUnlistedKinds || !species || mCells.empty()) [[unlikely]]
        return countByGeneralSearch(firstRow, lastRow, firstColumn, lastColumn, species, skip);
    // The block clipped to the grid, as the list's search clips it.
    if (!clipRange(firstRow, lastRow, firstColumn, lastColumn))
        return 0;
    const uint16_t kind = species == mSearchSpecies[0]   ? mSearchKind[0]
                          : species == mSearchSpecies[1] ? mSearchKind[1]
                                                         : rememberSearchKind(species);
    if (kind == kNoKind)
        return 0;
    return countBlockExcept(firstRow, lastRow, firstColumn, lastColumn - firstColumn + 1, kind, skip);
}

} // namespace ZylModel
