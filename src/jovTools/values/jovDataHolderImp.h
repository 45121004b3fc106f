#pragma once
// The plain data holder: an owned holder of one text.

#include "jovTools/values/jovDataHolder.h"

namespace jovTools {

class jovDataHolderImp : public jovDataHolder
{
public:
    jovDataHolderImp(const jovString &id, const jovString &group, const jovString &value);
    ~jovDataHolderImp() override;

    jovString getData() override;
    void setData(jovString data) override;

private:
    jovString mValue;
};

} // namespace jovTools
