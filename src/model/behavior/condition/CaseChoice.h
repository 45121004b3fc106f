#pragma once
// How a condition of several cases picks its case and runs the case's rule,
// worked out once per change count of the engine (model/param/ChangeGeneration.h):
// each case's rule as a bound call, or as the slot step the rule describes
// for the engine's own individual; and, when every comparison is the count
// of one and the same block search ordered against a number constant, that
// search, so the count is asked once and held against each constant in turn.

#include "model/behavior/SlotStep.h"

#include <vector>

namespace ZylModel {

class AreaSingleSpecIndivGetter;
class BehaviorRule;
class FloatParameter;
class Individual;
class SimulationSite;

struct CaseChoice
{
    using Run = bool (*)(BehaviorRule *, Individual *, SimulationSite *);
    struct Case
    {
        // Null: the case runs nothing and answers true.
        BehaviorRule *rule = nullptr;
        Run run = nullptr;
        // What the rule does to the engine's own individual when it says so
        // (None: run is called).
        SlotStep slot;
        // Under a shared count: the constant and the comparison's answers
        // by how the count stands to it, one bit each.
        FloatParameter *countConstant = nullptr;
        unsigned char countHolds = 0;
    };
    // The change count the choice was made at (0: never).
    unsigned generation = 0;
    // The search every comparison counts, when they all count one.
    AreaSingleSpecIndivGetter *counter = nullptr;
    // One per comparison, in order.
    std::vector<Case> cases;
};

} // namespace ZylModel
