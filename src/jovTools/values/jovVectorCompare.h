#pragma once
// Item-by-item ordering shared by the vector values: fewer items first, then
// the first pair of items that differs.

#include "jovTools/values/jovValue.h"

#include <cstddef>
#include <vector>

namespace jovTools {
namespace valuehelpers {

template <typename T, typename Equal>
int compareVectors(const std::vector<T> &mine, const std::vector<T> &theirs, Equal equal)
{
    if (mine.size() != theirs.size())
        return mine.size() < theirs.size() ? jovValue::kBefore : jovValue::kAfter;
    for (std::size_t i = 0; i < mine.size(); ++i) {
        if (equal(mine[i], theirs[i]))
            continue;
        return mine[i] < theirs[i] ? jovValue::kBefore : jovValue::kAfter;
    }
    return jovValue::kEqual;
}

} // namespace valuehelpers
} // namespace jovTools
