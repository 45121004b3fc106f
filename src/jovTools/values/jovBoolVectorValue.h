#pragma once
// A typed value holding a vector of bool; answers to "bool vector" and "string".

#include "jovTools/values/jovValue.h"

#include <vector>

namespace jovTools {

class jovBoolVectorValue : public jovValue
{
public:
    explicit jovBoolVectorValue(const std::vector<bool> &value);

    bool getValue(void *data, jovString type, int precision) override;
    bool setValue(void *data, jovString type) override;
    int compareTo(jovValue *other) override;
    jovString getNativeType() override { return "bool vector"; }

protected:
    std::vector<bool> mValue;

private:
    void addTypes();
};

} // namespace jovTools
