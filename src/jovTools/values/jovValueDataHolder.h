#pragma once
// An owned data holder whose text is a typed value read and written as
// "string". The value is not owned.

#include "jovTools/values/jovDataHolder.h"

namespace jovTools {

class jovValue;

class jovValueDataHolder : public jovDataHolder
{
public:
    jovValueDataHolder(const jovString &id, const jovString &group, jovValue *value);
    ~jovValueDataHolder() override;

    jovString getData() override;
    void setData(jovString data) override;

private:
    jovValue *mValue;
};

} // namespace jovTools
