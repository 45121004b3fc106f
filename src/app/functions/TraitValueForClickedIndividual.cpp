/*
 * Looks up one trait of the clicked individual, as text for a discrete trait and as a rounded
 * number for a quantitative one.
 */
#include "app/functions/TraitValueForClickedIndividual.h"

#include "app/functions/DataHolderFunctionServices.h"
#include "jovTools/text/jovNumerics.h"

namespace vornik {

using jovTools::jovString;

jovString TraitValueForClickedIndividual::evaluate(ArgMap &args)
{
    const jovString trait = getArgValue("traitname", args);
    // Only the first letter counts, in either case: "Discrete" and "d" are the same, and a type
    // that starts with neither d nor q gives empty text.
    const char type = getArgValue("traittype", args).ToLower().GetChar(0);
    const int sigFigs = getIntArg("sigfigs", args, 4);
    DataHolderFunctionServices *services = DataHolderFunctionServices::instance();

    if (type == 'd') {
        jovString value;
        return services->clickedIndividualDiscreteTrait(trait, &value) ? value : jovString();
    }
    if (type == 'q') {
        float value = 0.0f;
        // "energy", in any case, has a question of its own in the services and is not looked up as
        // a named trait.
        const bool found = trait.ToLower() == "energy" ? services->clickedIndividualEnergy(&value)
                                                       : services->clickedIndividualQuantTrait(trait, &value);
        return found ? jovSigFig(value, sigFigs) : jovString();
    }
    return jovString();
}

} // namespace vornik
