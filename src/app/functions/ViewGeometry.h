#pragma once
// One edge or size of a view's rectangle, as a whole number.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class ViewGeometry : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;
};

} // namespace vornik
