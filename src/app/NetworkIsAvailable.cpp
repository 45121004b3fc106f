/*
 * Turns the services' answer about the network into the text "true" or "false"; arguments are
 * ignored.
 */
#include "app/NetworkIsAvailable.h"

#include "app/DataHolderFunctionServices.h"

namespace vornik {

jovTools::jovString NetworkIsAvailable::evaluate(ArgMap &)
{
    return DataHolderFunctionServices::instance()->isNetworkAvailable() ? "true" : "false";
}

} // namespace vornik
