/*
 * Returns the census at the clicked place as text, taken from the services without using any
 * arguments. An empty string means there was no answer, while "0" is a real count.
 */
#include "app/functions/CensusForClickedIndividual.h"

#include "app/functions/DataHolderFunctionServices.h"

namespace vornik {

using jovTools::jovString;

jovString CensusForClickedIndividual::evaluate(ArgMap &)
{
    int count = 0;
    return DataHolderFunctionServices::instance()->clickedIndividualCensus(&count) ? jovTools::sfi(count)
                                                                                    : jovString();
}

} // namespace vornik
