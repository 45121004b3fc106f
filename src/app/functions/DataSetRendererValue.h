#pragma once
// One value of a graph's active data set, read by column and 1-based index.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class DataSetRendererValue : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;

    // Reads the value named by "graph", "renderer", "dataset" (a 1-based
    // column number, else x, y or anything else for the third column) and
    // "index"; false when any of them names nothing.
    static bool getDataSetRendererValue(ArgMap &args, float *value);
};

} // namespace vornik
