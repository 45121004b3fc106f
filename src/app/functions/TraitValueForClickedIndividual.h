#pragma once
// A discrete or quantitative trait value of the clicked individual.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class TraitValueForClickedIndividual : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;
};

} // namespace vornik
