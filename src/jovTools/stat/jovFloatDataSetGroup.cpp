/*
 * Deletes its sets on destruction and tracks the active one by position, so erasing or reordering
 * elements can change which set is active.
 */
#include "jovTools/stat/jovFloatDataSetGroup.h"

#include "jovTools/stat/jovFloatDataSet.h"

#include <algorithm>

namespace jovTools {

jovFloatDataSetGroup::~jovFloatDataSetGroup()
{
    for (jovFloatDataSet *set : *this)
        delete set;
}

void jovFloatDataSetGroup::addDataSet(jovFloatDataSet *set)
{
    // A set listed twice would be deleted twice by the destructor.
    if (set == nullptr || std::find(begin(), end(), set) != end())
        return;
    push_back(set);
    if (size() == 1)
        activeIndex = 0;
}

void jovFloatDataSetGroup::setActiveDataSet(jovFloatDataSet *set)
{
    const auto it = std::find(begin(), end(), set);
    if (it != end())
        activeIndex = int(it - begin());
}

jovFloatDataSet *jovFloatDataSetGroup::getActiveDataSet()
{
    if (empty())
        return nullptr;
    // A lone set is returned even when activeIndex is stale, say 3.
    if (size() == 1)
        return front();
    if (activeIndex < 0 || activeIndex >= int(size()))
        return nullptr;
    return at(size_t(activeIndex));
}

} // namespace jovTools
