#pragma once
// The step of one of the engine's own individuals through the grid, inline
// for the movement rules that make one step per individual and turn.

#include "model/core/Prefetch.h"
#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ZylModel {

namespace gridsteps {
// A grid of fewer cells than this (a few tens of kilobytes) stays in the
// cache from turn to turn: hints for its cells would only cost their
// instructions.
constexpr size_t kHintedCellsFrom = 4096;
} // namespace gridsteps

#if defined(__SSE2__) && defined(__x86_64__)
[[gnu::always_inline]] inline void IndividualGrid::exactCellOfPoint(float x, float y, int &row, int &column) const
{
    const __m128 point = _mm_unpacklo_ps(_mm_set_ss(x), _mm_set_ss(y));
    const __m128 offset = _mm_sub_ps(point, _mm_load_ps(mAxisOrigin));
    const __m128 cells = _mm_mul_ps(offset, _mm_load_ps(mAxisScale));
    const __m128 below = _mm_min_ps(cells, _mm_load_ps(mAxisLast));
    const __m128i indices = _mm_cvttps_epi32(_mm_max_ps(below, _mm_set1_ps(-1.0f)));
    column = _mm_cvtsi128_si32(indices);
    row = _mm_cvtsi128_si32(_mm_srli_si128(indices, 4));
}
#endif

[[gnu::always_inline]] inline void IndividualGrid::prefetchCellAt(float x, float y) const
{
#if defined(__SSE2__) && defined(__x86_64__)
    if (size_t(mRows) * size_t(mColumns) < gridsteps::kHintedCellsFrom)
        return;
    if (__builtin_expect(mLookup == Lookup::Exact, 1)) {
        // The lookup of stepIndividual on one point.
        int row;
        int column;
        exactCellOfPoint(x, y, row, column);
        if ((row | column) >= 0) {
            // The lines of the cell and of its neighbours along the row,
            // then those of the rows above and below. Addresses are plain
            // numbers: beside a cell at the grid's edge they may name memory
            // outside the cells, which a hint may (it reads nothing).
            const uintptr_t cell = reinterpret_cast<uintptr_t>(mCells.data()) + indexOf(row, column) * sizeof(Cell);
            const uintptr_t rowBytes = uintptr_t(mColumns) * sizeof(Cell);
            prefetchLine(reinterpret_cast<const void *>(cell - sizeof(Cell)));
            prefetchLine(reinterpret_cast<const void *>(cell + sizeof(Cell)));
            prefetchLine(reinterpret_cast<const void *>(cell - rowBytes - sizeof(Cell)));
            prefetchLine(reinterpret_cast<const void *>(cell - rowBytes + sizeof(Cell)));
            prefetchLine(reinterpret_cast<const void *>(cell + rowBytes - sizeof(Cell)));
            prefetchLine(reinterpret_cast<const void *>(cell + rowBytes + sizeof(Cell)));
        }
    }
#else
    (void)x;
    (void)y;
#endif
}

[[gnu::always_inline]] inline bool IndividualGrid::cellOfSpeciesAtPoint(float x, float y, Species *species,
                                                                       GridCellEntries &entries)
{
#if defined(__SSE2__) && defined(__x86_64__)
    if (__builtin_expect(mLookup == Lookup::Exact && !mUnlistedKinds, 1)) {
        uint16_t onlyKind;
        if (species == mSearchSpecies[0])
            onlyKind = mSearchKind[0];
        else if (species == mSearchSpecies[1])
            onlyKind = mSearchKind[1];
        else
            return false;
        int row;
        int column;
        if (x == mLandedX && y == mLandedY) {
            row = mLandedRow;
            column = mLandedColumn;
        } else {
            exactCellOfPoint(x, y, row, column);
        }
        if ((row | column) < 0) {
            entries.count = 0;
            return true;
        }
        takeCell(mCells[indexOf(row, column)], entries);
        entries.kind = onlyKind;
        return true;
    }
#else
    (void)x;
    (void)y;
    (void)species;
    (void)entries;
#endif
    return false;
}

[[gnu::always_inline]] inline bool IndividualGrid::stepIndividual(IndividualImp *individual, float x, float y)
{
#if defined(__SSE2__) && defined(__x86_64__)
    if (__builtin_expect(mLookup == Lookup::Exact, 1)) {
        // The cells of both points, each the lookup of cellIndexInRange on
        // its point. The old point's comes first and on its own: it is
        // known before the step is drawn, so its cell is read while the new
        // point is still being worked out.
        int fromRow;
        int fromColumn;
        exactCellOfPoint(individual->positionX(), individual->positionY(), fromRow, fromColumn);
        int toRow;
        int toColumn;
        exactCellOfPoint(x, y, toRow, toColumn);
        mLandedX = x;
        mLandedY = y;
        mLandedRow = toRow;
        mLandedColumn = toColumn;
        // No index negative: both points have a cell.
        if (__builtin_expect((fromRow | fromColumn | toRow | toColumn) >= 0, 1)) {
            const size_t from = indexOf(fromRow, fromColumn);
            const size_t to = indexOf(toRow, toColumn);
            Cell &source = mCells[from];
            const unsigned count = source.count;
            uint16_t kind;
            if (count <= kInline) {
                // The individual held once among the entries: it is taken
                // out here; anything else is left to the general move.
                IndividualImp **members = source.members;
                static_assert(kInline == 3, "the entries are tested one by one");
                unsigned at = count - 1;
                // Mostly the last, having come last.
                if (count == 0 || members[at] != individual || (at >= 1 && members[0] == individual) ||
                    (at >= 2 && members[1] == individual)) {
                    const unsigned hits = unsigned(members[0] == individual) |
                                          unsigned(members[1] == individual) << 1 |
                                          unsigned(members[2] == individual) << 2;
                    const unsigned mine = hits & ((1u << count) - 1u);
                    if (mine == 0 || (mine & (mine - 1u)) != 0)
                        return moveIndividualIfPlaced(individual, x, y);
                    at = unsigned(__builtin_ctz(mine));
                }
                // Still the last of its cell: only the position changes.
                if (from == to && at + 1 == count) {
                    individual->placeAt(x, y);
                    return true;
                }
                kind = source.kinds[at];
                // The later entries move up one place (what lies past the
                // count is never read).
                if (at == 0) {
                    members[0] = members[1];
                    source.kinds[0] = source.kinds[1];
                }
                if (at <= 1) {
                    members[1] = members[2];
                    source.kinds[1] = source.kinds[2];
                }
                source.count = uint16_t(count - 1);
            } else if (source.spill.size > kInline) {
                // A spilled cell, taken out as takeOutSpilled does it (every
                // entry of the individual, the kind of the last), except
                // that a cell left with kInline entries keeps its buffer:
                // cells that often hold one more or one fewer than that do
                // not move between buffer and cell on every step.
                SpillBuffer &spill = source.spill;
                IndividualImp **members = spill.data;
                uint16_t *kinds = spillKinds(spill);
                const uint32_t size = spill.size;
                uint32_t at = 0;
                while (at < size && members[at] != individual)
                    ++at;
                if (at == size)
                    return moveIndividualIfPlaced(individual, x, y);
                kind = kinds[at];
                spill.size = closeUpOver(members, kinds, at, size, individual, kind);
            } else {
                kind = takeOutSpilled(source, individual);
                if (kind == kNoKind)
                    kind = kindOf(individual->getSpeciesImp());
            }
            // Filed last in the new cell.
            Cell &target = mCells[to];
            const unsigned room = target.count;
            // The cell's first member is asked for: a rule after a step
            // often looks at what it finds where it lands (a patch that
            // stays there, a mate, prey), and the lines arrive meanwhile.
            if (room != 0 && room <= kInline)
                prefetchLine(target.members[0]);
            if (room < kInline) {
                target.members[room] = individual;
                target.kinds[room] = kind;
                target.count = uint16_t(room + 1);
            } else if (room == kSpilled && target.spill.size < target.spill.capacity) {
                SpillBuffer &spill = target.spill;
                spill.data[spill.size] = individual;
                spillKinds(spill)[spill.size] = kind;
                ++spill.size;
            } else {
                appendBeyondInline(target, individual, kind);
            }
            individual->placeAt(x, y);
            return true;
        }
    }
#endif
    return moveIndividualIfPlaced(individual, x, y);
}

} // namespace ZylModel
