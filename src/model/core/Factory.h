#pragma once
// A name-to-constructor table. Each family of the engine (rules, getters,
// statistics, parameter kinds ...) owns one and fills it by an explicit call
// from registerEngine(): static initialisers in a static library may be
// dropped by the linker, so nothing registers itself. Names are kept in the
// order they were added; a lookup is one hash probe, never a chain of
// comparisons.

#include "jovTools/text/jovString.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace ZylModel {

template <class Product, class... Args>
class Factory
{
public:
    using Maker = std::function<Product *(Args...)>;

    // caseSensitive false: names match without regard to case.
    explicit Factory(bool caseSensitive = true) : mCaseSensitive(caseSensitive) {}

    // False (and no change) when the name is taken or the maker is empty.
    bool add(const jovTools::jovString &name, Maker maker)
    {
        if (!maker)
            return false;
        const jovTools::jovString key = keyOf(name);
        if (mMakers.count(key))
            return false;
        mMakers.emplace(key, std::move(maker));
        mNames.push_back(name);
        return true;
    }

    bool has(const jovTools::jovString &name) const { return mMakers.count(keyOf(name)) > 0; }

    // A new product, owned by the caller; null for a name nobody added.
    Product *make(const jovTools::jovString &name, Args... args) const
    {
        const auto it = mMakers.find(keyOf(name));
        if (it == mMakers.end())
            return nullptr;
        return it->second(args...);
    }

    const std::vector<jovTools::jovString> &names() const { return mNames; }
    int size() const { return int(mNames.size()); }

private:
    jovTools::jovString keyOf(const jovTools::jovString &name) const
    {
        return mCaseSensitive ? name : name.ToLower();
    }

    bool mCaseSensitive;
    std::unordered_map<jovTools::jovString, Maker> mMakers;
    std::vector<jovTools::jovString> mNames;
};

} // namespace ZylModel
