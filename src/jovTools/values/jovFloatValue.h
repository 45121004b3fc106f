#pragma once
// A typed value holding one float; answers to "float", "int" and "string".

#include "jovTools/values/jovValue.h"

namespace jovTools {

class jovFloatValue : public jovValue
{
public:
    explicit jovFloatValue(float value);
    jovFloatValue(const jovString &name, float value);

    bool getValue(void *data, jovString type, int precision) override;
    bool setValue(void *data, jovString type) override;
    int compareTo(jovValue *other) override;
    jovString getNativeType() override { return "float"; }

protected:
    float mValue;

private:
    void addTypes();
};

} // namespace jovTools
