/*
 * Reads one child element's text as a whole number and lets it through only when it fits the
 * caller's range.
 */
#include "model/core/EngineLimits.h"

#include "jovTools/xml/jovXMLElement.h"

#include <cmath>

namespace ZylModel {

using jovTools::jovString;

bool readStoredInteger(jovTools::jovXMLElement *element, const char *child, long min, long max, long &value,
                       const jovString &owner, std::vector<jovString> *errors)
{
    jovTools::jovXMLElement *found = element ? element->getFirstChild(child) : nullptr;
    if (!found)
        return false;
    const jovString text = found->getValue(false);
    // Text that is no number reads as 0, as it always has.
    const double number = std::trunc(text.ToDouble());
    // The negated test also refuses NaN, which fails both comparisons. Cutting comes first: with
    // min 0, -0.5 becomes -0 and passes, while -1.2 becomes -1 and is refused.
    if (!(number >= double(min) && number <= double(max))) {
        if (errors)
            errors->push_back(jovString(child) + " " + text + " of " + owner + " is outside " +
                              jovString::stringFromLong(min) + " to " + jovString::stringFromLong(max) +
                              "; it is not read.");
        return false;
    }
    value = long(number);
    return true;
}

} // namespace ZylModel
