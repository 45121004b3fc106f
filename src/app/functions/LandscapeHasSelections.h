#pragma once
// "true" when any named view is a landscape with selected individuals.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class LandscapeHasSelections : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;
};

} // namespace vornik
