#pragma once
// A typed value holding a vector of float; answers to "float vector", "int vector" and "string".

#include "jovTools/values/jovValue.h"

#include <vector>

namespace jovTools {

class jovFloatVectorValue : public jovValue
{
public:
    explicit jovFloatVectorValue(const std::vector<float> &value);

    bool getValue(void *data, jovString type, int precision) override;
    bool setValue(void *data, jovString type) override;
    int compareTo(jovValue *other) override;
    jovString getNativeType() override { return "float vector"; }

protected:
    std::vector<float> mValue;

private:
    void addTypes();
};

} // namespace jovTools
