/*
 * Gives the species name the services report for the clicked individual, or empty text without
 * one.
 */
#include "app/functions/SpeciesNameForClickedIndividual.h"

#include "app/functions/DataHolderFunctionServices.h"

namespace vornik {

using jovTools::jovString;

jovString SpeciesNameForClickedIndividual::evaluate(ArgMap &)
{
    jovString name;
    return DataHolderFunctionServices::instance()->clickedIndividualSpeciesName(&name) ? name : jovString();
}

} // namespace vornik
