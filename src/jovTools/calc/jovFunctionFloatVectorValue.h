#pragma once
// The float lists that curve functions make for their roles (polynomial
// coefficients and exponents); functions read the list in place.

#include "jovTools/values/jovFloatVectorValue.h"

namespace jovTools {

class jovFunctionFloatVectorValue : public jovFloatVectorValue
{
public:
    explicit jovFunctionFloatVectorValue(const std::vector<float> &values)
        : jovFloatVectorValue(values)
    {
    }

    const std::vector<float> &getVector() const { return mValue; }
};

} // namespace jovTools
