#pragma once
// A typed value holding one bool; answers to "bool" and "string".

#include "jovTools/values/jovValue.h"

namespace jovTools {

class jovBoolValue : public jovValue
{
public:
    explicit jovBoolValue(bool value);
    jovBoolValue(const jovString &name, bool value);

    bool getValue(void *data, jovString type, int precision) override;
    bool setValue(void *data, jovString type) override;
    int compareTo(jovValue *other) override;
    jovString getNativeType() override { return "bool"; }

protected:
    bool mValue;

private:
    void addTypes();
};

} // namespace jovTools
