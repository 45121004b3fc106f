/*
 * Takes its one argument by position, whatever its name, and looks up the active tab for that
 * trimmed view id. Any other number of arguments gives an empty string.
 */
#include "app/functions/ActiveTabView.h"

#include "app/functions/DataHolderFunctionServices.h"

namespace vornik {

using jovTools::jovString;

jovString ActiveTabView::evaluate(ArgMap &args)
{
    if (args.size() != 1)
        return jovString();
    jovString viewId = args.begin()->second;
    viewId.TrimSurroundingWhitespace();
    return DataHolderFunctionServices::instance()->activeTabViewId(viewId);
}

} // namespace vornik
