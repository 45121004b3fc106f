#pragma once
// Comparison::valueFor: the answer of a comparison, made in its caller. The
// two common pairs (a state with a text constant, a trait number with a
// number constant) are read here directly while the engine's own readers
// are in use; everything else goes through Comparison::readersValue. Only
// the condition rule and the comparison itself include this.

#include "model/behavior/BehaviorSupport.h"
#include "model/behavior/condition/Comparison.h"
#include "model/behavior/condition/GetterAnswers.h"
#include "model/param/ChangeGeneration.h"
#include "model/param/ScalarParameters.h"
#include "model/param/StringParameters.h"
#include "model/param/TraitParameters.h"
#include "model/rule/InfoGetterAreas.h"
#include "model/rule/InfoGetterValues.h"

#include "jovTools/text/jovNumerics.h"

#include <cstdint>
#include <cstring>
#include <typeinfo>

namespace ZylModel {

namespace comparisonvalue {

// The bytes at the place as one word (any alignment).
template <class Word>
inline Word wordAt(const char *place)
{
    Word word;
    std::memcpy(&word, place, sizeof(Word));
    return word;
}

// Whether two texts are equal, as their == answers: the same shared data
// answers at once.
inline bool sameText(const jovTools::jovString &x, const jovTools::jovString &y)
{
    const QByteArray &a = x.toByteArray();
    const QByteArray &b = y.toByteArray();
    const int n = a.size();
    if (n != b.size())
        return false;
    const char *p = a.constData();
    const char *q = b.constData();
    if (p == q)
        return true;
    // States and constants are short: a few word compares beat a library
    // call (the words may overlap; nothing past the texts is read).
    if (n >= 8) {
        for (int i = 0; i + 8 <= n; i += 8)
            if (wordAt<uint64_t>(p + i) != wordAt<uint64_t>(q + i))
                return false;
        return wordAt<uint64_t>(p + n - 8) == wordAt<uint64_t>(q + n - 8);
    }
    if (n >= 4)
        return wordAt<uint32_t>(p) == wordAt<uint32_t>(q) && wordAt<uint32_t>(p + n - 4) == wordAt<uint32_t>(q + n - 4);
    for (int i = 0; i < n; ++i)
        if (p[i] != q[i])
            return false;
    return true;
}

// The address of the text's shared data: the same address, the same data.
// Nothing is detached (the pointer is only read).
inline const void *textKey(const jovTools::jovString &text)
{
    return const_cast<QByteArray &>(text.toByteArray()).data_ptr();
}

// The empty text a state getter answers without a trait or an individual.
inline const jovTools::jovString &noState()
{
    static const jovTools::jovString none;
    return none;
}

// The engine's own individual when it is exactly of that class: its trait
// reads are then called without a virtual call.
inline IndividualImp *exactIndividual(Individual *individual)
{
    return individual && &typeid(*individual) == &typeid(IndividualImp) ? static_cast<IndividualImp *>(individual)
                                                                         : nullptr;
}

// The state SpeciesDiscreteTraitValueGetter::stateOf answers for the
// individual (through behaviorIndividual), read here.
[[gnu::always_inline]] inline const jovTools::jovString &stateRead(const SpeciesTraitParameter *parameter, Individual *individual)
{
    Trait *trait = parameter->getTrait();
    if (!parameter->getSpecies() || !trait)
        return noState();
    if (IndividualImp *exact = exactIndividual(individual))
        return exact->IndividualImp::getDiscreteTraitValueRef(trait);
    IndividualImp *other = behaviorIndividualCast(individual);
    return other ? other->getDiscreteTraitValueRef(trait) : noState();
}

// The number SpeciesQuantTraitValueGetter::getValue answers for the
// individual (through behaviorIndividual), read here.
[[gnu::always_inline]] inline float traitNumberRead(const SpeciesTraitParameter *parameter, Individual *individual)
{
    Trait *trait = parameter->getTrait();
    if (!parameter->getSpecies() || !trait)
        return 0.0f;
    if (IndividualImp *exact = exactIndividual(individual))
        return exact->IndividualImp::getQuantTraitValue(trait);
    IndividualImp *other = behaviorIndividualCast(individual);
    return other ? other->getQuantTraitValue(trait) : 0.0f;
}

// numberHolds for every type but "=I" (a caller that has made sure of it
// needs no call).
[[gnu::always_inline]] inline bool numberHoldsUnrounded(Comparison::Type type, float x, float y)
{
    switch (type) {
    case Comparison::More:
        return x > y;
    case Comparison::Less:
        return x < y;
    case Comparison::MoreOrEqual:
        return x >= y;
    case Comparison::LessOrEqual:
        return x <= y;
    case Comparison::NotEqual:
        return !(x == y);
    default:
        return x == y;
    }
}

// Whether x stands to y as a number comparison of the type says (only the
// number types reach here; the rest count as equality).
[[gnu::always_inline]] inline bool numberHolds(Comparison::Type type, float x, float y)
{
    if (type == Comparison::EqualWhole)
        return jovRound(x) == jovRound(y);
    return numberHoldsUnrounded(type, x, y);
}

} // namespace comparisonvalue

[[gnu::always_inline]] inline bool Comparison::traitNumberHolds(Individual *individual)
{
    // The typed getters' own answers without their calls (the trait's
    // getter keeps its last value as when asked through them); neither
    // reads the site.
    const float x = comparisonvalue::traitNumberRead(mNumberTrait, individual);
    mTraitNumberGetter->keepLastValue(x);
    return comparisonvalue::numberHolds(mTraitNumberType, x, mNumberValue->getFloat());
}

[[gnu::always_inline]] inline bool Comparison::stateAnswer(const jovTools::jovString &state)
{
    const void *key = comparisonvalue::textKey(state);
    if (comparisonvalue::textKey(mStateText->getString()) == mRememberedConstantKey) {
        for (unsigned i = 0; i < kRememberedStates; ++i)
            if (mRememberedKeys[i] == key)
                return mRememberedAnswers[i];
    }
    return compareAndRememberState(state);
}

[[gnu::always_inline]] inline bool Comparison::countHolds(Individual *individual, SimulationSite *site)
{
    // What holds() answers through countOf and numberOf with the engine's
    // readers: the search around the focal individual (nobody without
    // one), then the constant.
    const int count = individual ? mCountGetter->countAround(behaviorSite(site), individual) : 0;
    return comparisonvalue::numberHoldsUnrounded(mCountType, float(count), mCountConstant->getFloat());
}

[[gnu::always_inline]] inline bool Comparison::valueFor(Individual *individual, SimulationSite *site)
{
    if (mStateGetter && engineReadersInUse(TextReader)) {
        // What equal() answers through the typed getters, read directly.
        return stateAnswer(comparisonvalue::stateRead(mStateTrait, individual));
    }
    if (mTraitNumberGetter && engineReadersInUse(NumberReader))
        return traitNumberHolds(individual);
    if (mCountGetter && engineReadersInUse(CountReader | NumberReader))
        return countHolds(individual, site);
    return readersValue(individual, site);
}

[[gnu::always_inline]] inline int Comparison::rememberedStateAnswer(const void *key) const
{
#pragma GCC unroll 4
    for (unsigned i = 0; i < kRememberedStates; ++i)
        if (mRememberedKeys[i] == key)
            return mRememberedAnswers[i];
    return -1;
}

[[gnu::always_inline]] inline bool Comparison::traitNumberAnswer(float number)
{
    mTraitNumberGetter->keepLastValue(number);
    return comparisonvalue::numberHolds(mTraitNumberType, number, mNumberValue->getFloat());
}

[[gnu::always_inline]] inline int Comparison::quickValue(Individual *individual)
{
    // Only loads and compares: a caller that ends in calls alone needs no
    // frame for this. What the pair's parameters, the readers and the trait
    // say was resolved at the engine's present change count; the individual
    // is checked here.
    if (mPlanGeneration != modelChangeGeneration())
        return -1;
    if (!individual || &typeid(*individual) != &typeid(IndividualImp))
        return -1;
    const auto *self = static_cast<const IndividualImp *>(individual);
    if (mPlanKind == 1) {
        const TraitValue *held = self->slotAtIndex(mPlanSlot, mPlanTrait, DiscreteTraitType);
        if (!held) {
            mPlanGeneration = 0;
            return -1;
        }
        return rememberedStateAnswer(comparisonvalue::textKey(held->state()));
    }
    if (mPlanKind == 2) {
        const TraitValue *held = self->slotAtIndex(mPlanSlot, mPlanTrait, QuantTraitType);
        if (!held) {
            mPlanGeneration = 0;
            return -1;
        }
        return traitNumberAnswer(held->quant());
    }
    return -1;
}

} // namespace ZylModel
