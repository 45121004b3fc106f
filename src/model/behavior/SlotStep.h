#pragma once
// What a trait-writing rule does to the engine's own individual when its
// usual case holds, as a condition may carry it out in place of the rule's
// call: add a number to a trait's number, set a number, set a state. The
// rule fills it from its parameters at the engine's present change count
// (model/param/ChangeGeneration.h); the caller keeps it until the count
// moves. Each run first checks what holds per individual (its class, its
// species where asked, the trait's slot at the index) and calls the rule
// itself when anything differs.

#include <cstdint>

namespace jovTools {
class jovString;
}

namespace ZylModel {

class Species;
class Trait;

struct SlotStep
{
    enum Kind : unsigned char {
        // The rule runs through its call.
        None = 0,
        // The trait's number plus number, bounded as the setter does.
        AddNumber,
        // Number, bounded as the setter does.
        SetNumber,
        // The text at state (one of the trait's states).
        SetState,
        // Nothing is changed; the rule answers true.
        Nothing,
    };
    Kind kind = None;
    // The slot's index when resolved (the trait's hint then).
    uint32_t slot = 0;
    // The trait written: for the numbers exactly the engine's own number
    // trait class.
    Trait *trait = nullptr;
    // When set, the individual's species must be this one.
    const Species *species = nullptr;
    float number = 0.0f;
    // The rule's own text parameter's value, read at each run.
    const jovTools::jovString *state = nullptr;
};

} // namespace ZylModel
