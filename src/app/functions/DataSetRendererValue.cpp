/*
 * Reads one number out of a data-set column that the installed services fetch. evaluate() formats
 * it as text, while the static reader gives the raw float and is shared with DataSetRendererSlope.
 */
#include "app/functions/DataSetRendererValue.h"

#include "app/functions/DataHolderFunctionServices.h"
#include "jovTools/text/jovNumerics.h"

#include <vector>

namespace vornik {

using jovTools::jovString;

bool DataSetRendererValue::getDataSetRendererValue(ArgMap &args, float *value)
{
    const jovString dataset = getArgValue("dataset", args);
    int column = 2;
    if (dataset.IsNumber()) {
        // Columns count from 1 in the argument and from 0 in the services: "1" asks for column 0,
        // just as "x" does.
        column = static_cast<int>(dataset.ToLong()) - 1;
    } else {
        const jovString lowered = dataset.ToLower();
        if (lowered == "x")
            column = 0;
        else if (lowered == "y")
            column = 1;
    }

    std::vector<float> values;
    if (!DataHolderFunctionServices::instance()->dataSetColumn(getArgValue("graph", args),
                                                               getArgValue("renderer", args), column, &values))
        return false;

    const jovString index = getArgValue("index", args);
    if (!index.IsNumber())
        return false;
    bool isInteger = false;
    int i = index.toInt(&isInteger);
    // A number that is not an integer becomes position 0, which reads 0 instead of failing.
    if (!isInteger)
        i = 0;
    // With 5 values, index 5 reads values[4] and index 6 fails.
    if (i > static_cast<int>(values.size()))
        return false;
    // Positions before the first read 0.
    const float read = i >= 1 ? values[static_cast<size_t>(i - 1)] : 0.0f;
    // A null pointer only asks whether the value exists.
    if (value)
        *value = read;
    return true;
}

jovString DataSetRendererValue::evaluate(ArgMap &args)
{
    const int sigFigs = getIntArg("sigfigs", args, 3);
    float value = 0.0f;
    return getDataSetRendererValue(args, &value) ? jovSigFig(value, sigFigs) : jovString();
}

} // namespace vornik
