#pragma once
// A typed value holding one int; answers to "float", "int" and "string".

#include "jovTools/values/jovValue.h"

namespace jovTools {

class jovIntValue : public jovValue
{
public:
    explicit jovIntValue(int value);
    jovIntValue(const jovString &name, int value);

    bool getValue(void *data, jovString type, int precision) override;
    bool setValue(void *data, jovString type) override;
    int compareTo(jovValue *other) override;
    jovString getNativeType() override { return "int"; }

protected:
    int mValue;

private:
    void addTypes();
};

} // namespace jovTools
