#pragma once
// The text values that curve functions make for their roles (the combine type
// of a combination); functions read the text directly.

#include "jovTools/values/jovStringValue.h"

namespace jovTools {

class jovFunctionStringValue : public jovStringValue
{
public:
    explicit jovFunctionStringValue(const jovString &value) : jovStringValue(value) {}

    const jovString &getString() const { return mValue; }
};

} // namespace jovTools
