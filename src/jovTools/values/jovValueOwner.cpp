/*
 * Keeps an ordered list of distinct values, each with a flag saying whether the list deletes it at
 * the end. A static map separately finds owners by name.
 */
#include "jovTools/values/jovValueOwner.h"

#include "jovTools/values/jovValue.h"

namespace jovTools {

std::map<jovString, jovValueOwner *> jovValueOwner::sValueOwnerMap;

jovValueOwner::~jovValueOwner()
{
    // The list is emptied before anything is deleted, so a value's destructor that looks here
    // finds no dangling pointers.
    const auto values = mValues;
    mValues.clear();
    for (const auto &entry : values) {
        if (entry.second)
            delete entry.first;
    }
}

bool jovValueOwner::addValue(jovValue *value, bool owned)
{
    if (!value)
        return false;
    // A value is listed once; adding it again is refused and its first ownership flag stands,
    // which also prevents a double delete.
    for (const auto &entry : mValues) {
        if (entry.first == value)
            return false;
    }
    mValues.emplace_back(value, owned);
    return true;
}

bool jovValueOwner::removeValue(jovValue *value, bool deleteIt)
{
    for (auto it = mValues.begin(); it != mValues.end(); ++it) {
        if (it->first != value)
            continue;
        // Once the entry is gone the list no longer deletes the value, so without deleteIt an
        // owned value passes to the caller.
        mValues.erase(it);
        if (deleteIt)
            delete value;
        return true;
    }
    return false;
}

bool jovValueOwner::isOwned(jovValue *value) const
{
    for (const auto &entry : mValues) {
        if (entry.first == value)
            return entry.second;
    }
    return false;
}

jovValue *jovValueOwner::getValueByIndex(int index) const
{
    if (index < 0 || index >= static_cast<int>(mValues.size()))
        return nullptr;
    return mValues[static_cast<size_t>(index)].first;
}

jovValueOwner *jovValueOwner::getValueOwner(const jovString &name)
{
    // find is used because operator[] would file a null owner under an unknown name.
    auto it = sValueOwnerMap.find(name);
    return it == sValueOwnerMap.end() ? nullptr : it->second;
}

} // namespace jovTools
