#pragma once
// The checks of an IndividualTest on one individual, for searches that
// filter while they gather; the trait filters decide with the same checks.

#include "model/core/Individual.h"
#include "model/organism/Trait.h"
#include "model/param/ChangeGeneration.h"
#include "model/rule/InfoGetterClasses.h"

#include "jovTools/text/jovString.h"

#include <vector>

namespace ZylModel {

// Whether the state is one of the states, as == answers for each: texts
// that share their data are equal at once.
[[gnu::always_inline]] inline bool stateIsOneOf(const std::vector<jovTools::jovString> &states, const jovTools::jovString &state)
{
    const QByteArray &wanted = state.toByteArray();
    const int n = wanted.size();
    const char *text = wanted.constData();
    for (const jovTools::jovString &one : states) {
        const QByteArray &bytes = one.toByteArray();
        if (bytes.size() != n)
            continue;
        const char *other = bytes.constData();
        if (other == text)
            return true;
        // States are short: a plain loop beats a library call.
        int i = 0;
        while (i < n && other[i] == text[i])
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

// Whether the individual passes a test of kind StateIn, ValueAbove or
// ValueBelow (true for the other kinds). Holder is Individual or a class
// derived from it (the engine's own individual reads its values without a
// virtual call).
template <class Holder>
[[gnu::always_inline]] inline bool passesTest(const IndividualTest &test, Holder *individual)
{
    switch (test.kind) {
    case IndividualTest::StateIn:
        return stateIsOneOf(*test.states, individual->getDiscreteTraitValueRef(test.trait));
    case IndividualTest::ValueAbove:
        return individual->getQuantTraitValue(test.trait) > test.threshold;
    case IndividualTest::ValueBelow:
        return individual->getQuantTraitValue(test.trait) < test.threshold;
    default:
        return true;
    }
}

// Whether the individual passes the count tests, in order.
template <class Holder>
[[gnu::always_inline]] inline bool passesTests(const IndividualTest *tests, int count, Holder *individual)
{
    for (int i = 0; i < count; ++i)
        if (!passesTest(tests[i], individual))
            return false;
    return true;
}

[[gnu::always_inline]] inline int SingleSpecIndividualGetter::keptEachTests(Species *species)
{
    if (mEachKept && species == mEachKeptSpecies && mEachInputs.size() == mFilters.size()) {
        // Whatever the tests read moves the engine's change count on: while
        // it stands where the inputs were last found to hold, they still do.
        const unsigned generation = modelChangeGeneration();
        if (generation == mEachHeldGeneration)
            return mEachKeptAnswer;
        bool hold = true;
        for (const IndividualFilter::TestInputs &inputs : mEachInputs) {
            if (*inputs.speciesAt != inputs.speciesSeen || *inputs.traitAt != inputs.traitSeen ||
                (inputs.traitSeen && inputs.traitSeen->getTraitType() != inputs.traitType)) {
                hold = false;
                break;
            }
        }
        if (hold) {
            mEachHeldGeneration = generation;
            return mEachKeptAnswer;
        }
    }
    return keepEachTests(species);
}

} // namespace ZylModel
