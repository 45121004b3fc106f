#pragma once
// The landscape's census where the mouse was last pressed.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class CensusForClickedIndividual : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;
};

} // namespace vornik
