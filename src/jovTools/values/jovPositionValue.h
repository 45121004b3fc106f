#pragma once
// A typed value holding one position; answers to "position" and "string".

#include "jovTools/values/jovValue.h"
#include "jovTools/spatial/jovPosition.h"

namespace jovTools {

class jovPositionValue : public jovValue
{
public:
    explicit jovPositionValue(const jovPosition &value);

    bool getValue(void *data, jovString type, int precision) override;
    bool setValue(void *data, jovString type) override;
    int compareTo(jovValue *other) override;
    jovString getNativeType() override { return "position"; }

protected:
    jovPosition mValue;
};

} // namespace jovTools
