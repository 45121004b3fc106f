#pragma once
// A list of values in insertion order, some of them owned.

#include "jovTools/text/jovString.h"

#include <map>
#include <utility>
#include <vector>

namespace jovTools {

class jovValue;

class jovValueOwner
{
public:
    jovValueOwner() = default;
    virtual ~jovValueOwner();

    jovValueOwner(const jovValueOwner &) = delete;
    jovValueOwner &operator=(const jovValueOwner &) = delete;

    bool addValue(jovValue *value, bool owned);
    // Takes the value out of the list; with deleteIt the value is deleted too,
    // whether it was added as owned or not.
    bool removeValue(jovValue *value, bool deleteIt);
    bool isOwned(jovValue *value) const;
    jovValue *getValueByIndex(int index) const;
    int getValueCount() const { return static_cast<int>(mValues.size()); }

    static jovValueOwner *getValueOwner(const jovString &name);
    static std::map<jovString, jovValueOwner *> sValueOwnerMap;

private:
    std::vector<std::pair<jovValue *, bool>> mValues;
};

} // namespace jovTools
