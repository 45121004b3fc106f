#pragma once
// A typed value holding a vector of jovString; answers to "string vector" and "string".

#include "jovTools/values/jovValue.h"

#include <vector>

namespace jovTools {

class jovStringVectorValue : public jovValue
{
public:
    explicit jovStringVectorValue(const std::vector<jovString> &value);
    jovStringVectorValue(const jovString &name, const std::vector<jovString> &value);

    bool getValue(void *data, jovString type, int precision) override;
    bool setValue(void *data, jovString type) override;
    int compareTo(jovValue *other) override;
    jovString getNativeType() override { return "string vector"; }

protected:
    std::vector<jovString> mValue;

private:
    void addTypes();
};

} // namespace jovTools
