#pragma once
// Small numeric helpers shared by the geometry classes.

#include <cmath>
#include <limits>

namespace jovTools {

// The value truncated toward zero to an int; values beyond the int range
// saturate and NaN gives 0 (a plain cast would be undefined for those).
inline int truncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

} // namespace jovTools
