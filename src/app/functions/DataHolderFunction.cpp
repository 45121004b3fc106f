/*
 * Holds the argument helpers shared by the computed data holders and the table of makers that
 * creates them by name. The table fills itself with the built-in functions when first used, and
 * add, remove and list all go through that one table.
 */
#include "app/functions/DataHolderFunction.h"

#include "app/functions/ActiveTabView.h"
#include "app/functions/BoxArrowDiagramConnections.h"
#include "app/functions/CensusForClickedIndividual.h"
#include "app/functions/DataSetRendererSlope.h"
#include "app/functions/DataSetRendererValue.h"
#include "app/functions/EnvVarValue.h"
#include "app/functions/ImagePathForClickedIndividual.h"
#include "app/functions/JoinStrings.h"
#include "app/functions/LandscapeHasSelections.h"
#include "app/functions/NetworkIsAvailable.h"
#include "app/functions/SpeciesNameForClickedIndividual.h"
#include "app/functions/TextFile.h"
#include "app/functions/TraitValueForClickedIndividual.h"
#include "app/functions/ViewGeometry.h"

namespace vornik {

using jovTools::jovString;

jovString DataHolderFunction::getArgValue(const jovString &name, const ArgMap &args)
{
    // Only the name asked for is normalised, not the keys of the map, so the map must already hold
    // lower-cased, trimmed keys or the value is not found.
    jovString key = name.ToLower();
    key.TrimSurroundingWhitespace();
    auto it = args.find(key);
    if (it == args.end())
        return jovString();
    jovString value = it->second;
    value.TrimSurroundingWhitespace();
    return value;
}

int DataHolderFunction::getIntArg(const jovString &name, const ArgMap &args, int defaultValue)
{
    const jovString text = getArgValue(name, args);
    // With a default of 5, a missing or blank argument gives 5, "7" gives 7 and "x" gives 0, so
    // the default does not cover bad text.
    if (text.IsEmpty())
        return defaultValue;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

namespace {

template <class Function> DataHolderFunctions::Maker maker()
{
    // Each call makes a new object and keeps no pointer to it, so the caller owns the result.
    return [] { return new Function(); };
}

// The runtime's own functions. Those that ask the views, the landscape or the
// network answer through DataHolderFunctionServices until those subsystems
// register their own.
std::map<jovTools::jovString, DataHolderFunctions::Maker> builtInFunctions()
{
    return {
        {"LandscapeHasSelections", maker<LandscapeHasSelections>()},
        {"ActiveTabView", maker<ActiveTabView>()},
        {"NetworkIsAvailable", maker<NetworkIsAvailable>()},
        {"ImagePathForClickedIndividual", maker<ImagePathForClickedIndividual>()},
        {"TraitValueForClickedIndividual", maker<TraitValueForClickedIndividual>()},
        {"SpeciesNameForClickedIndividual", maker<SpeciesNameForClickedIndividual>()},
        {"CensusForClickedIndividual", maker<CensusForClickedIndividual>()},
        {"DataSetRendererValue", maker<DataSetRendererValue>()},
        {"DataSetRendererSlope", maker<DataSetRendererSlope>()},
        {"EnvVarValue", maker<EnvVarValue>()},
        {"JoinStrings", maker<JoinStrings>()},
        {"TextFile", maker<TextFile>()},
        {"BoxArrowDiagramConnections", maker<BoxArrowDiagramConnections>()},
        {"ViewGeometry", maker<ViewGeometry>()},
    };
}

std::map<jovTools::jovString, DataHolderFunctions::Maker> &registeredFunctions()
{
    // Built on first use, so the built-in functions are in place before the first add, which can
    // then replace one of them.
    static std::map<jovTools::jovString, DataHolderFunctions::Maker> functions = builtInFunctions();
    return functions;
}

} // namespace

void DataHolderFunctions::add(const jovTools::jovString &name, Maker make)
{
    registeredFunctions()[name] = std::move(make);
}

void DataHolderFunctions::remove(const jovTools::jovString &name)
{
    // Works on built-in functions too, and they do not come back unless added again; an unknown
    // name changes nothing.
    registeredFunctions().erase(name);
}

std::vector<std::pair<jovTools::jovString, DataHolderFunctions::Maker>> DataHolderFunctions::list()
{
    const auto &functions = registeredFunctions();
    // The result is a copy, so an evaluator made from it does not notice later changes to the
    // table.
    return {functions.begin(), functions.end()};
}

} // namespace vornik
