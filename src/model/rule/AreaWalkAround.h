#pragma once
// The planned one-cell walk of the single-species area search, inline for
// the rules that ask it around their individual at every turn (eating).

#include "model/organism/IndividualGrid.h"
#include "model/organism/IndividualGridSteps.h"
#include "model/organism/IndividualImp.h"
#include "model/organism/TraitValue.h"
#include "model/param/ChangeGeneration.h"
#include "model/rule/InfoGetterAreas.h"
#include "model/site/SimulationSiteImp.h"

namespace ZylModel {

// Walks the members of the searched kind in the cell, the focal one left
// out, and puts in room those that take(member) takes: take answers
// kTake, kSkip or kGiveUp (the walk stops and answers gaveUp).
enum class CellTake { kTake, kSkip, kGiveUp };
template <class Take>
[[gnu::always_inline]] inline size_t walkCellKind(const GridCellEntries &cell, Individual *focal, Individual **room,
                                                  size_t gaveUp, Take &&take)
{
    IndividualImp *const *members = cell.members;
    const uint16_t *kinds = cell.kinds;
    const uint16_t kind = cell.kind;
    const size_t n = cell.count;
    size_t taken = 0;
    for (size_t i = 0; i < n; ++i) {
        IndividualImp *member = members[i];
        if (kinds[i] != kind || member == focal)
            continue;
        const CellTake answer = take(member);
        if (answer == CellTake::kTake)
            room[taken++] = member;
        else if (answer == CellTake::kGiveUp) [[unlikely]]
            return gaveUp;
    }
    return taken;
}

[[gnu::always_inline]] inline size_t AreaSingleSpecIndivGetter::takeFromCell(const GridCellEntries &cell,
                                                                            AroundWalk walk, Individual *focal,
                                                                            Individual **room)
{
    if (walk == AroundWalk::Plain)
        return walkCellKind(cell, focal, room, kAroundRoom + 1, [](IndividualImp *) { return CellTake::kTake; });
    // The state test, answered at once for the texts met last.
    Trait *trait = mAroundStateTrait;
    return walkCellKind(cell, focal, room, kAroundRoom + 1, [this, trait](IndividualImp *member) {
        const jovTools::jovString &state = member->getDiscreteTraitValueRef(trait);
        return mAroundPassing.holds(state) || (!mAroundFailing.holds(state) && judgeNewState(state)) ? CellTake::kTake
                                                                                                    : CellTake::kSkip;
    });
}

[[gnu::always_inline]] inline size_t AreaSingleSpecIndivGetter::takeHeldFromCell(const GridCellEntries &cell,
                                                                                AroundWalk walk, Individual *focal,
                                                                                Individual **room)
{
    if (walk == AroundWalk::Plain)
        return walkCellKind(cell, focal, room, kAroundRoom + 1, [](IndividualImp *) { return CellTake::kTake; });
    Trait *trait = mAroundStateTrait;
    if (!trait) [[unlikely]]
        return kAroundRoom + 1;
    return walkCellKind(cell, focal, room, kAroundRoom + 1, [this, trait](IndividualImp *member) {
        // What getDiscreteTraitValueRef reads when the hint finds the slot.
        const TraitValue *value = member->hintedValue(trait, DiscreteTraitType);
        if (!value) [[unlikely]]
            return CellTake::kGiveUp;
        const jovTools::jovString &state = value->state();
        if (mAroundPassing.holds(state))
            return CellTake::kTake;
        return mAroundFailing.holds(state) ? CellTake::kSkip : CellTake::kGiveUp;
    });
}

[[gnu::always_inline]] inline void AreaSingleSpecIndivGetter::chooseAmongTaken(Individual *const *room, size_t taken)
{
    // What chooseAmongFound makes of the list (empty until now): none
    // found chooses none, one found is the one chosen, several are drawn
    // among.
    if (taken == 0) {
        mCached = true;
        return;
    }
    if (taken == 1) {
        mFound.push_back(room[0]);
        mChosen = room[0];
        mCached = true;
        return;
    }
    takeFound(room, taken);
    chooseAmongFound();
}

[[gnu::always_inline]] inline Individual *AreaSingleSpecIndivGetter::retrieveOneAroundHere(SimulationSiteImp *site,
                                                                                          float x, float y,
                                                                                          Individual *focal)
{
    if (mCached)
        return mChosen;
    // The plan current, a walk that takes members, a cell the grid finds
    // at once and that fits the room, states read at their hints in texts
    // judged before: walked here. Nothing is changed before that is known,
    // so every other case starts afresh in retrieveAroundWalked.
    const AroundWalk walk = mAroundWalk;
    GridCellEntries cell;
    if (mAroundGeneration != modelChangeGeneration() || (walk != AroundWalk::Plain && walk != AroundWalk::State) ||
        !site || !site->grid().cellOfSpeciesAtPoint(x, y, mAroundSpecies, cell) || cell.count > kAroundRoom)
        [[unlikely]]
        return retrieveAroundWalked(site, x, y, focal);
    Individual *room[kAroundRoom];
    const size_t taken = takeHeldFromCell(cell, walk, focal, room);
    if (taken > kAroundRoom) [[unlikely]]
        return retrieveAroundWalked(site, x, y, focal);
    startHolding();
    mFound.clear();
    mChosen = nullptr;
    chooseAmongTaken(room, taken);
    return mChosen;
}

} // namespace ZylModel
