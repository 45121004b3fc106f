#pragma once
// The pieces of a ";"-separated text joined without separator.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class JoinStrings : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;
};

} // namespace vornik
