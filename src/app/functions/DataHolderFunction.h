#pragma once
// One computed data holder: a value worked out on demand from the arguments
// of an id of the form Name{argument=value,...}.

#include "jovTools/text/jovString.h"

#include <functional>
#include <map>
#include <vector>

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

// The computed data holders by name. The subsystem that answers a function
// registers it once at start-up; every evaluator made afterwards offers it.
// The runtime's own functions are registered from the start.
class DataHolderFunctions
{
public:
    using Maker = std::function<DataHolderFunction *()>;

    // Registers (or replaces) the maker of the function under the name.
    static void add(const jovTools::jovString &name, Maker make);
    static void remove(const jovTools::jovString &name);
    // The registered names and makers, by name.
    static std::vector<std::pair<jovTools::jovString, Maker>> list();
};

} // namespace vornik
