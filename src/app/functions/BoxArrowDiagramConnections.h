#pragma once
// The connections of a box-and-arrow diagram as JSON or XML text.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class BoxArrowDiagramConnections : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;
};

} // namespace vornik
