/*
 * Passes the "id" argument to the services and returns the text they fill in. A "format" of "json"
 * in any letter case asks for JSON, anything else for XML; failure gives an empty string.
 */
#include "app/functions/BoxArrowDiagramConnections.h"

#include "app/functions/DataHolderFunctionServices.h"

namespace vornik {

using jovTools::jovString;

jovString BoxArrowDiagramConnections::evaluate(ArgMap &args)
{
    const bool json = getArgValue("format", args).ToLower() == "json";
    jovString text;
    if (!DataHolderFunctionServices::instance()->boxArrowDiagramConnections(getArgValue("id", args), json, &text))
        return jovString();
    return text;
}

} // namespace vornik
