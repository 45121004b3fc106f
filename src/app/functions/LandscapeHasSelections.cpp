/*
 * Collects view ids from the arguments and asks the services about each in turn, stopping at the
 * first landscape that has a selection.
 */
#include "app/functions/LandscapeHasSelections.h"

#include "app/functions/DataHolderFunctionServices.h"
#include "jovTools/text/jovStringParser.h"

namespace vornik {

using jovTools::jovString;

jovString LandscapeHasSelections::evaluate(ArgMap &args)
{
    std::vector<jovString> ids;
    auto named = args.find("landscapes");
    // Either name may hold a list such as "A;B"; "landscapes" wins when both are given.
    if (named == args.end())
        named = args.find("landscape");
    if (named != args.end()) {
        ids = jovTools::jovStringParser(named->second, ';').toStringVector();
    } else {
        // With neither name, the value of each argument is taken as a view id.
        for (const auto &arg : args)
            ids.push_back(arg.second);
    }
    DataHolderFunctionServices *services = DataHolderFunctionServices::instance();
    for (const jovString &id : ids) {
        if (services->landscapeHasSelections(id))
            return "true";
    }
    return "false";
}

} // namespace vornik
