#pragma once
// A typed value holding a vector of int; answers to "float vector", "int vector" and "string".

#include "jovTools/values/jovValue.h"

#include <vector>

namespace jovTools {

class jovIntVectorValue : public jovValue
{
public:
    explicit jovIntVectorValue(const std::vector<int> &value);

    bool getValue(void *data, jovString type, int precision) override;
    bool setValue(void *data, jovString type) override;
    int compareTo(jovValue *other) override;
    jovString getNativeType() override { return "int vector"; }

protected:
    std::vector<int> mValue;

private:
    void addTypes();
};

} // namespace jovTools
