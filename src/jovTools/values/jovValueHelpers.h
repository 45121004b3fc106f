#pragma once
// Small helpers shared by the typed values.

#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
namespace valuehelpers {

// Splits at every occurrence of the separator (no quoting), keeping empty
// words; an empty text gives one empty word.
std::vector<jovString> splitAt(const jovString &text, const jovString &separator);
inline std::vector<jovString> splitAtCommas(const jovString &text) { return splitAt(text, ","); }

// Joins the items with "," (no blanks).
jovString joinWithCommas(const std::vector<jovString> &items);

// Number reading used by the value kinds: 0 for a text that is not a number.
float textToFloat(const jovString &text);
int textToInt(const jovString &text); // truncated toward zero

// Truncation toward zero, held inside the int range (NaN gives 0).
int truncateToInt(double value);

// Float text with the given significant figures.
jovString floatToText(float value, int figures);

} // namespace valuehelpers
} // namespace jovTools
