/*
 * Conversions between text, numbers and lists, with every double-to-int step going through one
 * clamped truncation.
 */
#include "jovTools/values/jovValueHelpers.h"

#include "jovTools/text/jovNumerics.h"
#include "jovTools/text/jovStringParser.h"

#include <cmath>
#include <limits>

namespace jovTools {
namespace valuehelpers {

std::vector<jovString> splitAt(const jovString &text, const jovString &separator)
{
    return jovStringParser(text, separator, jovString()).toStringVector();
}

jovString joinWithCommas(const std::vector<jovString> &items)
{
    return jovString::fromStringVect(items, ',');
}

float textToFloat(const jovString &text)
{
    return static_cast<float>(text.ToDouble());
}

int textToInt(const jovString &text)
{
    return truncateToInt(text.ToDouble());
}

int truncateToInt(double value)
{
    // NaN fails both range comparisons below, so it has to be caught before the cast.
    if (std::isnan(value))
        return 0;
    // The limits are compared as doubles because casting an out-of-range double to int is
    // undefined: 3e9 gives 2147483647, while -2.7 passes through and gives -2.
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

jovString floatToText(float value, int figures)
{
    return jovSigFig(value, figures);
}

} // namespace valuehelpers
} // namespace jovTools
