#pragma once
// "true" or "false": whether the network can be reached.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class NetworkIsAvailable : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;
};

} // namespace vornik
