#pragma once
// The float values that curve functions make for their roles and results. A
// plain float value to everyone else; functions read and write the number
// directly, without type words, so evaluation allocates nothing.

#include "jovTools/values/jovFloatValue.h"

namespace jovTools {

class jovFunctionFloatValue : public jovFloatValue
{
public:
    explicit jovFunctionFloatValue(float value) : jovFloatValue(value) {}

    float getFloat() const { return mValue; }
    void setFloat(float value) { mValue = value; }
};

} // namespace jovTools
