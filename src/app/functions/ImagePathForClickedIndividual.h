#pragma once
// The file URL (or only the file name) of the clicked individual's image.

#include "app/functions/DataHolderFunction.h"

namespace vornik {

class ImagePathForClickedIndividual : public DataHolderFunction
{
public:
    jovTools::jovString evaluate(ArgMap &args) override;
};

} // namespace vornik
