#pragma once
// Base of every statistic the model computes for graphs and tables. A statistic
// is a data holder, so views read its current value by id and receive it as a
// data packet; it is not owned by the data-holder registry.

#include "jovTools/values/jovDataHolder.h"

namespace jovTools {

class jovStat : public jovDataHolder
{
public:
    jovStat();
    ~jovStat() override;

    // The text that identifies the statistic; every concrete statistic answers
    // it (the base throws StatTypeException).
    virtual jovString getStatIDString();
    // A word naming the kind of value returned, such as "SRT_INT".
    virtual jovString getReturnType() = 0;
};

} // namespace jovTools
