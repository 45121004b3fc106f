#pragma once
// The joined growing case of a condition made for the engine's own
// individual, in line: Condition::doRules makes it this way, and so does a
// site step that checks the case holds before each turn (one turn without
// any call for the usual grass-like rule that counts a number down while a
// state holds).

#include "model/behavior/condition/ComparisonValue.h"
#include "model/behavior/condition/Condition.h"
#include "model/organism/IndividualImp.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace ZylModel {

namespace conditionturn {

// How two numbers stand: 0 unordered (a NaN), 1 less, 2 greater, 3 equal.
[[gnu::always_inline]] inline unsigned orderingOf(float x, float y)
{
    return unsigned(x <= y) | unsigned(x >= y) << 1;
}

// numberHoldsUnrounded(type, x, y) from the answers of the type by
// ordering, one bit each: its answer depends only on how x and y stand.
[[gnu::always_inline]] inline bool orderingHolds(unsigned char answers, float x, float y)
{
    return (answers >> orderingOf(x, y)) & 1u;
}

// The value as it is, with the compiler kept from turning what is made of
// it back into a branch on it.
[[gnu::always_inline]] inline uint32_t hidden(uint32_t value)
{
#if defined(__GNUC__)
    __asm__("" : "+r"(value));
#endif
    return value;
}

// when where mask is all ones, otherwise otherwise, bit for bit.
[[gnu::always_inline]] inline float chosen(uint32_t mask, float when, float otherwise)
{
    uint32_t a;
    uint32_t b;
    std::memcpy(&a, &when, sizeof a);
    std::memcpy(&b, &otherwise, sizeof b);
    const uint32_t bits = (a & mask) | (b & ~mask);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace conditionturn

[[gnu::always_inline]] inline bool Condition::nestedHoldsFor(const Joint &joint, float now, float constant)
{
    joint.numberGetter->keepLastValue(now);
    // A number counted down mostly stands above the constant: that ordering
    // is told by one compare.
    if (__builtin_expect(now > constant, true))
        return __builtin_expect(joint.nestsAbove, false);
    return conditionturn::orderingHolds(joint.numberHolds, now, constant);
}

[[gnu::always_inline]] inline bool Condition::stepJointNumber(const Joint &joint, TraitValue *number, float constant)
{
    IndividualImp::storeQuantInPlace(number, joint.numberTrait,
                                     joint.numberKind == SlotStep::AddNumber ? number->quant() + joint.number
                                                                             : joint.number);
    return nestedHoldsFor(joint, number->quant(), constant);
}

[[gnu::always_inline]] inline int Condition::jointTurn(IndividualImp *self)
{
    // What runUnjoined, runOnlyCase, the number step and the nested
    // condition's check do, with every check made before anything changes.
    const TraitValue *state = self->slotAtIndex(mJoint.stateSlot, mJoint.stateTrait, DiscreteTraitType);
    if (!state)
        return kLeave;
    const int holds = mOnlyComparison->rememberedStateAnswer(comparisonvalue::textKey(state->state()));
    if (holds == 0)
        return kMade;
    // A state not met before is compared and remembered the usual way.
    if (holds < 0)
        return kNotMet;
    if (mJoint.numberKind == SlotStep::AddNumber && mJoint.speciesOwner != self->traitOwner())
        return kLeave;
    TraitValue *number = self->slotAtIndex(mJoint.numberSlot, mJoint.numberTrait, QuantTraitType);
    if (!number)
        return kLeave;
    return stepJointNumber(mJoint, number, mJoint.numberConstant->getFloat()) ? kRunNested : kMade;
}

// What jointTurn answers for individuals of the joint's species, whose slots
// are looked for in their room alone (which must hold both; every miss is
// kNotMet), turn after turn, with the joint's parts, the comparison and the
// nested constant read when the run starts: the caller
// calls nothing between the turns (the nested case's rule runs after the
// run), so none of them can change meanwhile. The same checks in the same
// order, and the same stores. The slots' places in the room are the turn's
// template arguments: the caller picks the turn for the joint's places
// (slotPlaces) once for the run, so each turn reads the slots at fixed
// offsets.
class Condition::OwnRun
{
public:
    explicit OwnRun(const Condition &rule)
        : mJoint(rule.mJoint), mOnly(rule.mOnlyComparison), mConstant(rule.mJoint.numberConstant->getFloat())
    {
    }

    // The places of the state's and the number's slots in the room, as
    // StatePlace * kPlaces + NumberPlace (kNoPlaces when not in the room).
    static constexpr uint32_t kPlaces = 3;
    static constexpr uint32_t kNoPlaces = kPlaces * kPlaces;
    static_assert(kPlaces == TraitValueOwnerImp::roomSlots(), "a turn for every two places in the room");
    uint32_t slotPlaces() const { return mJoint.places; }
    // take(std::integral_constant<uint32_t, slotPlaces()>()) for the run, so
    // that take makes its turns with the places fixed; kNotMet, with take not
    // called, when the two slots are not two places in the room (the usual
    // way tells).
    template <class Take>
    [[gnu::always_inline]] int withPlaces(Take &&take) const
    {
        return withPlacesOf(take, std::integer_sequence<uint32_t, 0 * kPlaces + 1, 0 * kPlaces + 2, 1 * kPlaces + 0,
                                                        1 * kPlaces + 2, 2 * kPlaces + 0, 2 * kPlaces + 1>());
    }

    template <uint32_t StatePlace, uint32_t NumberPlace>
    [[gnu::always_inline]] int turn(IndividualImp *self) const
    {
        static_assert(StatePlace < kPlaces && NumberPlace < kPlaces && StatePlace != NumberPlace,
                      "two places in the room");
        TraitValue *room = self->roomHolding(std::max(StatePlace, NumberPlace) + 1);
        if (!room)
            return kNotMet;
        const TraitValue *state = room + StatePlace;
        if (!state->holds(mJoint.stateTrait, DiscreteTraitType))
            return kNotMet;
        const void *key = comparisonvalue::textKey(state->state());
        TraitValue *number = room + NumberPlace;
        // The usual turn: a state remembered either way, the joint's number
        // slot and a plain add. The state that counts down and the one that
        // does not come in no order a processor could foresee, so the turn
        // takes no branch on which one it met: the number is stored either
        // way (unchanged when it does not count down), and so is the
        // getter's last value.
        const uint32_t countsDown = conditionturn::hidden(uint32_t(key == mOnly->rememberedKeyAnswering(true)));
        const uint32_t remembered =
            countsDown | conditionturn::hidden(uint32_t(key == mOnly->rememberedKeyAnswering(false)));
        if (__builtin_expect(!(remembered & uint32_t(number->holds(mJoint.numberHolding)) & uint32_t(mJoint.plainAdd)),
                             false))
            return unusualTurn(key, number);
        const uint32_t mask = 0u - countsDown;
        // What stepJointNumber does; a number without bounds stores the sum
        // as storeQuantInPlace would.
        const float was = number->quant();
        const float now = conditionturn::chosen(mask, was + mJoint.number, was);
        number->setQuant(now);
        SpeciesQuantTraitValueGetter *getter = mJoint.numberGetter;
        getter->keepLastValue(conditionturn::chosen(mask, now, getter->getLastValue()));
        // nestedHoldsFor's answer, made for either state.
        const uint32_t above = conditionturn::hidden(uint32_t(now > mConstant));
        const uint32_t ordered = conditionturn::orderingHolds(mJoint.numberHolds, now, mConstant);
        const uint32_t nests = (above & uint32_t(mJoint.nestsAbove)) | (~above & ordered);
        return __builtin_expect(countsDown & nests, 0) ? kRunNested : kMade;
    }

private:
    // The turn the way it goes for a state not remembered, a slot not the
    // joint's or a number step other than a plain add (rare).
    [[gnu::noinline]] int unusualTurn(const void *key, TraitValue *number) const
    {
        if (key == mOnly->rememberedKeyAnswering(false))
            return kMade;
        if (key != mOnly->rememberedKeyAnswering(true)) {
            const int holds = mOnly->rememberedStateAnswer(key);
            if (holds == 0)
                return kMade;
            if (holds < 0)
                return kNotMet;
        }
        if (!number->holds(mJoint.numberHolding))
            return kNotMet;
        return stepJointNumber(mJoint, number, mConstant) ? kRunNested : kMade;
    }

    template <class Take, uint32_t... Places>
    [[gnu::always_inline]] int withPlacesOf(Take &take, std::integer_sequence<uint32_t, Places...>) const
    {
        int made = kNotMet;
        (void)((mJoint.places == Places && ((made = take(std::integral_constant<uint32_t, Places>())), true)) || ...);
        return made;
    }

    const Joint &mJoint;
    const Comparison *mOnly;
    float mConstant;
};

[[gnu::always_inline]] inline Condition::OwnRun Condition::ownRun() const
{
    return OwnRun(*this);
}

} // namespace ZylModel
