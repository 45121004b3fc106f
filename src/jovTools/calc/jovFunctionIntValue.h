#pragma once
// The int values that curve functions make for their roles (polynomial
// orders); functions read the number directly.

#include "jovTools/values/jovIntValue.h"

namespace jovTools {

class jovFunctionIntValue : public jovIntValue
{
public:
    explicit jovFunctionIntValue(int value) : jovIntValue(value) {}

    int getInt() const { return mValue; }
};

} // namespace jovTools
