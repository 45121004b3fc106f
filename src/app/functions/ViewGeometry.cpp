/*
 * Fetches a view's rectangle from the services and writes the one edge or size that the argument
 * asks for.
 */
#include "app/functions/ViewGeometry.h"

#include "app/functions/DataHolderFunctionServices.h"
#include "jovTools/spatial/jovRect.h"

namespace vornik {

using jovTools::jovString;

jovString ViewGeometry::evaluate(ArgMap &args)
{
    jovString dimension = getArgValue("dimension", args);
    if (dimension.IsEmpty())
        dimension = getArgValue("dim", args);
    if (dimension.IsEmpty())
        return jovString();

    jovTools::jovRect rect;
    if (!DataHolderFunctionServices::instance()->viewRect(getArgValue("view", args), &rect))
        return jovString();

    float value = 0.0f;
    // The first letter decides, and only in lower case: "left" and "l" are the same, while "Left"
    // gives empty text.
    switch (dimension.GetChar(0)) {
    case 'l': value = rect.minPoint.x; break;
    case 't': value = rect.minPoint.y; break;
    case 'r': value = rect.maxPoint.x; break;
    case 'b': value = rect.maxPoint.y; break;
    case 'w': value = rect.width(); break;
    case 'h': value = rect.height(); break;
    default: return jovString();
    }
    // Truncated toward zero; sizes beyond the integer range cannot be written.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return jovString();
    // The range check above also turns away NaN, which fails both comparisons, so this cast is
    // defined. 12.9 gives 12 and -3.7 gives -3.
    return jovTools::sfi(static_cast<int>(value));
}

} // namespace vornik
