#pragma once
// The step of one of the engine's own individuals through the grid, inline
// for the movement rules that make one step per individual and turn.

#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/SpeciesImp.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ZylModel {

[[gnu::always_inline]] inline bool IndividualGrid::stepIndividual(IndividualImp *individual, float x, float y)
{
#if defined(__SSE2__)
    if (__builtin_expect(mLookup == Lookup::Exact, 1)) {
        // The cells of both points at once, lanes (new column, new row, old
        // column, old row): the lookup of cellIndexInRange on each point,
        // the same operations in the same order.
        const __m128 next = _mm_unpacklo_ps(_mm_set_ss(x), _mm_set_ss(y));
        const __m128 now = _mm_unpacklo_ps(_mm_set_ss(individual->positionX()), _mm_set_ss(individual->positionY()));
        const __m128 offset = _mm_sub_ps(_mm_movelh_ps(next, now), _mm_load_ps(mAxisOrigin));
        const __m128 cells = _mm_mul_ps(offset, _mm_load_ps(mAxisScale));
        const __m128 below = _mm_min_ps(cells, _mm_load_ps(mAxisLast));
        const __m128i indices = _mm_cvttps_epi32(_mm_max_ps(below, _mm_set1_ps(-1.0f)));
        // No index negative: both points have a cell.
        if (__builtin_expect(_mm_movemask_ps(_mm_castsi128_ps(indices)) == 0, 1)) {
            const size_t to = indexOf(_mm_cvtsi128_si32(_mm_shuffle_epi32(indices, 1)), _mm_cvtsi128_si32(indices));
            const size_t from = indexOf(_mm_cvtsi128_si32(_mm_shuffle_epi32(indices, 3)),
                                        _mm_cvtsi128_si32(_mm_shuffle_epi32(indices, 2)));
            Cell &source = mCells[from];
            const unsigned count = source.count;
            uint16_t kind;
            if (count <= kInline) {
                // The individual held once among the entries: it is taken
                // out here; anything else is left to the general move.
                IndividualImp **members = source.members;
                const unsigned hits = unsigned(members[0] == individual) | unsigned(members[1] == individual) << 1 |
                                      unsigned(members[2] == individual) << 2;
                const unsigned mine = hits & ((1u << count) - 1u);
                static_assert(kInline == 3, "the entries are tested one by one");
                if (mine == 0 || (mine & (mine - 1u)) != 0)
                    return moveIndividualIfPlaced(individual, x, y);
                const unsigned at = unsigned(__builtin_ctz(mine));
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
            } else {
                kind = takeOutSpilled(source, individual);
                if (kind == kNoKind)
                    kind = kindOf(individual->getSpeciesImp());
            }
            // Filed last in the new cell.
            Cell &target = mCells[to];
            const unsigned room = target.count;
            if (room < kInline) {
                target.members[room] = individual;
                target.kinds[room] = kind;
                target.count = uint16_t(room + 1);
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
