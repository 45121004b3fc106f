#pragma once
// The view id of the active tab of the one tab view named.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class ActiveTabView : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;
};

} // namespace vornik
