#pragma once
// The species name of the clicked individual.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class SpeciesNameForClickedIndividual : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;
};

} // namespace vornik
