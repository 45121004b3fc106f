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

// The members of the searched kind in the cell, the focal one left out.
[[gnu::always_inline]] inline size_t takePlainFromCell(const GridCellEntries &cell, Individual *focal,
                                                       Individual **room)
{
    IndividualImp *const *members = cell.members;
    const uint16_t *kinds = cell.kinds;
    const uint16_t kind = cell.kind;
    const size_t n = cell.count;
    size_t taken = 0;
    for (size_t i = 0; i < n; ++i) {
        IndividualImp *member = members[i];
        if (kinds[i] == kind && member != focal)
            room[taken++] = member;
    }
    return taken;
}

[[gnu::always_inline]] inline size_t AreaSingleSpecIndivGetter::takeFromCell(const GridCellEntries &cell,
                                                                            AroundWalk walk, Individual *focal,
                                                                            Individual **room)
{
    IndividualImp *const *members = cell.members;
    const uint16_t *kinds = cell.kinds;
    const uint16_t kind = cell.kind;
    const size_t n = cell.count;
    size_t taken = 0;
    if (walk == AroundWalk::Plain)
        return takePlainFromCell(cell, focal, room);
    // The state test, answered at once for the texts met last.
    Trait *trait = mAroundStateTrait;
    for (size_t i = 0; i < n; ++i) {
        IndividualImp *member = members[i];
        if (kinds[i] != kind || member == focal)
            continue;
        const jovTools::jovString &state = member->getDiscreteTraitValueRef(trait);
        if (mAroundPassing.holds(state) || (!mAroundFailing.holds(state) && judgeNewState(state)))
            room[taken++] = member;
    }
    return taken;
}

[[gnu::always_inline]] inline size_t AreaSingleSpecIndivGetter::takeHeldFromCell(const GridCellEntries &cell,
                                                                                AroundWalk walk, Individual *focal,
                                                                                Individual **room)
{
    IndividualImp *const *members = cell.members;
    const uint16_t *kinds = cell.kinds;
    const uint16_t kind = cell.kind;
    const size_t n = cell.count;
    size_t taken = 0;
    if (walk == AroundWalk::Plain)
        return takePlainFromCell(cell, focal, room);
    Trait *trait = mAroundStateTrait;
    if (!trait) [[unlikely]]
        return kAroundRoom + 1;
    for (size_t i = 0; i < n; ++i) {
        IndividualImp *member = members[i];
        if (kinds[i] != kind || member == focal)
            continue;
        // What getDiscreteTraitValueRef reads when the hint finds the slot.
        const TraitValue *value = member->hintedValue(trait, DiscreteTraitType);
        if (!value) [[unlikely]]
            return kAroundRoom + 1;
        const jovTools::jovString &state = value->state();
        if (mAroundPassing.holds(state))
            room[taken++] = member;
        else if (!mAroundFailing.holds(state)) [[unlikely]]
            return kAroundRoom + 1;
    }
    return taken;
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
