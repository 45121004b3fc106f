/*
 * Asks the services for the clicked individual's image path and gives it as a URL, or as the bare
 * file name.
 */
#include "app/functions/ImagePathForClickedIndividual.h"

#include "app/functions/DataHolderFunctionServices.h"

namespace vornik {

using jovTools::jovString;

jovString ImagePathForClickedIndividual::evaluate(ArgMap &args)
{
    const bool nameOnly = getArgValue("nameOnly", args).ToBool();
    const jovString drawScale = getArgValue("drawScale", args);
    const char scale = drawScale.IsEmpty() ? '\0' : drawScale.GetChar(0);

    DataHolderFunctionServices *services = DataHolderFunctionServices::instance();
    jovString path;
    if (!services->clickedIndividualImagePath(scale, &path) || path.IsEmpty())
        return jovString();
    // "images/fly.png" gives "fly.png"; a path without a slash gives empty text, not the path
    // itself.
    if (nameOnly)
        return path.Find('/') < 0 ? jovString() : path.AfterLast('/');
    return services->fileUrlPrefix() + path;
}

} // namespace vornik
