#pragma once
// One computed data holder: a value worked out on demand from the arguments
// of an id of the form Name{argument=value,...}.

#include "jovTools/text/jovString.h"

#include <map>

namespace vornik {

class DataHolderFunction
{
public:
    // Lower-cased argument name to raw value.
    using ArgMap = std::map<jovTools::jovString, jovTools::jovString>;

    virtual ~DataHolderFunction() = default;
    virtual jovTools::jovString evaluate(ArgMap &args) = 0;

    // The value stored under the name (lower-cased and trimmed), trimmed;
    // empty when there is none.
    static jovTools::jovString getArgValue(const jovTools::jovString &name, const ArgMap &args);
    // An integer argument: the default when empty, 0 for text that is no integer.
    static int getIntArg(const jovTools::jovString &name, const ArgMap &args, int defaultValue);
};

} // namespace vornik
