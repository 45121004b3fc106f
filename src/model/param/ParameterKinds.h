#pragma once
// The parameter kinds by native type word ("int", "float", "bool", "compare
// type" ...): makes a kind from its word and a parameter name, for the code
// that creates parameters from a description rather than by declaration.

#include "model/core/Factory.h"

namespace jovTools {
class jovValue;
}

namespace ZylModel {

using ParameterKindFactory = Factory<jovTools::jovValue, const jovTools::jovString &>;

// The table; filled by registerParameterKinds().
ParameterKindFactory &parameterKinds();

// Adds the kinds of this folder to the table. Called by registerEngine().
void registerParameterKinds();

} // namespace ZylModel
