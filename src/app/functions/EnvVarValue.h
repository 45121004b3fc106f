#pragma once
// The value of an environment variable of the process. Only the variables
// the program itself sets can be read; texts and pages must not reach the
// rest of the environment.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class EnvVarValue : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;

    // The program names each variable it sets; "QTWEBENGINE_REMOTE_DEBUGGING"
    // is known from the start.
    static void allowVariable(const jovTools::jovString &name);
    static bool isVariableAllowed(const jovTools::jovString &name);
};

} // namespace vornik
