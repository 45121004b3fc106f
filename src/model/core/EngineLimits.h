#pragma once
// The bounds the engine keeps whatever a model file, a run file or a control
// asks for, and the reader of an integer a model file stores in a type of
// limited range. A value outside its range is refused with a message naming
// the element and its owner, never clamped or wrapped in silence.

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace ZylModel {

// The most new individuals one rule makes in one step (immigrants, offspring,
// clones; a species' offspring of one cross). A larger count cannot be carried
// out: it is refused whole.
constexpr int kMaxNewIndividuals = 1000000;
// The largest variant number a species hands out: a cycle or a pool holds
// every number up to it.
constexpr int kMaxVariantNumber = 1 << 20;
// The last day (global timestep) a run counts to: a run stops there, and a run
// file of a later day is refused. Far beyond any run a lab makes, and far
// enough below the integer's limit that the day and a count of steps to go
// never overflow it together.
constexpr int kLastTimestep = 1000000000;

// Reads the child's text as a whole number (a fraction is cut toward zero, as
// every integer of a model file is read) into value. False when there is no
// such child (nothing said) or when the number lies outside min .. max: then
// "<child> <text> of <owner> is outside <min> to <max>; it is not read." is
// added to errors and value is left alone.
bool readStoredInteger(jovTools::jovXMLElement *element, const char *child, long min, long max, long &value,
                       const jovTools::jovString &owner, std::vector<jovTools::jovString> *errors);

} // namespace ZylModel
