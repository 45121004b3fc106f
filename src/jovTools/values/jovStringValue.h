#pragma once
// A typed value holding one text; answers to "string".

#include "jovTools/values/jovValue.h"

namespace jovTools {

class jovStringValue : public jovValue
{
public:
    explicit jovStringValue(const jovString &value);
    jovStringValue(const jovString &name, const jovString &value);

    bool getValue(void *data, jovString type, int precision) override;
    bool setValue(void *data, jovString type) override;
    int compareTo(jovValue *other) override;
    jovString getNativeType() override { return "string"; }

protected:
    jovString mValue;
};

} // namespace jovTools
