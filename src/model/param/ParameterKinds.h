#pragma once
// The parameter kinds by native type word ("int", "float", "bool", "compare
// type", "species" ...): makes a kind from its word, a parameter name and the
// model whose objects it may name (null for kinds that name none), for the
// code that creates parameters from a description rather than by declaration.

#include "model/core/Factory.h"

namespace jovTools {
class jovValue;
}

namespace ZylModel {

class VisibleModel;

using ParameterKindFactory = Factory<jovTools::jovValue, const jovTools::jovString &, VisibleModel *>;

// The table; filled by registerParameterKinds().
ParameterKindFactory &parameterKinds();

// Adds the kinds of this folder to the table. Called by registerEngine().
void registerParameterKinds();

} // namespace ZylModel
