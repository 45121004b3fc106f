#pragma once
// A list of float data sets (owned) of which one is active.

#include <vector>

namespace jovTools {

class jovFloatDataSet;

class jovFloatDataSetGroup : public std::vector<jovFloatDataSet *>
{
public:
    jovFloatDataSetGroup() = default;
    virtual ~jovFloatDataSetGroup();
    jovFloatDataSetGroup(const jovFloatDataSetGroup &) = delete;
    jovFloatDataSetGroup &operator=(const jovFloatDataSetGroup &) = delete;

    // Ignored for null or for a set already in the group.
    void addDataSet(jovFloatDataSet *set);
    // Nothing changes for a set that is not in the group.
    void setActiveDataSet(jovFloatDataSet *set);
    // Null for an empty group; the only set when there is one; otherwise the
    // set at the active index, null when that is past the end.
    jovFloatDataSet *getActiveDataSet();

    int activeIndex = 0;
};

} // namespace jovTools
