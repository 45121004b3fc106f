#pragma once
// The slope between two points of a graph's active data set.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class DataSetRendererSlope : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;
};

} // namespace vornik
