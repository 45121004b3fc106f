/*
 * Computes the slope between two points of a graph's data set from four reads through
 * DataSetRendererValue, and answers with empty text when an index or a read is missing.
 */
#include "app/functions/DataSetRendererSlope.h"

#include "app/functions/DataSetRendererValue.h"
#include "jovTools/text/jovNumerics.h"

namespace vornik {

using jovTools::jovString;

namespace {

// Works in the caller's map: "index" and "dataset" are overwritten, while "graph" and "renderer"
// stay, so both points come from the same renderer.
bool readPoint(DataHolderFunction::ArgMap &args, const jovString &index, float *x, float *y)
{
    args["index"] = index;
    args["dataset"] = "x";
    if (!DataSetRendererValue::getDataSetRendererValue(args, x))
        return false;
    args["dataset"] = "y";
    return DataSetRendererValue::getDataSetRendererValue(args, y);
}

} // namespace

jovString DataSetRendererSlope::evaluate(ArgMap &args)
{
    const jovString index1 = getArgValue("index1", args);
    const jovString index2 = getArgValue("index2", args);
    if (index1.IsEmpty() || index2.IsEmpty())
        return jovString();
    const int sigFigs = getIntArg("sigfigs", args, 3);

    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!readPoint(args, index1, &x1, &y1) || !readPoint(args, index2, &x2, &y2))
        return jovString();
    if (x2 - x1 < 1e-7f)
        return "INF";
    // Points (1, 2) and (3, 8) give 6 / 2, a slope of 3.
    return jovSigFig((y2 - y1) / (x2 - x1), sigFigs);
}

} // namespace vornik
