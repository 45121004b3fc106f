/*
 * Asks the data holder services for the clicked individual's census and returns the count as text.
 * A failed request gives an empty string, which keeps it apart from a count of 0.
 */
#include "app/CensusForClickedIndividual.h"

#include "app/DataHolderFunctionServices.h"

namespace vornik {

using jovTools::jovString;

jovString CensusForClickedIndividual::evaluate(ArgMap &)
{
    int count = 0;
    return DataHolderFunctionServices::instance()->clickedIndividualCensus(&count) ? jovTools::sfi(count)
                                                                                    : jovString();
}

} // namespace vornik
