/*
 * Turns the installed services' answer on the network into the text "true" or "false".
 */
#include "app/functions/NetworkIsAvailable.h"

#include "app/functions/DataHolderFunctionServices.h"

namespace vornik {

jovTools::jovString NetworkIsAvailable::evaluate(ArgMap &)
{
    return DataHolderFunctionServices::instance()->isNetworkAvailable() ? "true" : "false";
}

} // namespace vornik
