/*
 * Stores a vector of float and exchanges it as floats, ints or one comma-separated text. The
 * constructor registers those three type words, which getValue and setValue check before they
 * touch data. A successful conversion replaces the whole target, so earlier elements do not
 * survive. compareTo asks the other value for floats and leaves the ordering to compareVectors.
 */
#include "jovTools/values/jovFloatVectorValue.h"

#include "jovTools/values/jovValueHelpers.h"
#include "jovTools/values/jovVectorCompare.h"

#include <cmath>

namespace jovTools {

jovFloatVectorValue::jovFloatVectorValue(const std::vector<float> &value) : mValue(value)
{
    addTypes();
}

void jovFloatVectorValue::addTypes()
{
    addValueType(JOV_TYPE_WORD("float vector"));
    addValueType(JOV_TYPE_WORD("int vector"));
    addValueType(JOV_TYPE_WORD("string"));
}

bool jovFloatVectorValue::getValue(void *data, jovString type, int precision)
{
    if (!data || !isType(type))
        return false;
    const jovString t = type.ToLower();
    if (t == "int vector") {
        std::vector<int> &out = *static_cast<std::vector<int> *>(data);
        out.clear();
        for (float v : mValue)
            out.push_back(valuehelpers::truncateToInt(v));
    } else if (t == "string") {
        std::vector<jovString> words;
        for (float v : mValue)
            words.push_back(valuehelpers::floatToText(v, precision));
        *static_cast<jovString *>(data) = valuehelpers::joinWithCommas(words);
    } else {
        *static_cast<std::vector<float> *>(data) = mValue;
    }
    return true;
}

bool jovFloatVectorValue::setValue(void *data, jovString type)
{
    if (!data || !isType(type))
        return false;
    const jovString t = type.ToLower();
    if (t == "int vector") {
        const std::vector<int> &in = *static_cast<std::vector<int> *>(data);
        // Ints become floats one by one; beyond 16777216 a float cannot hold every whole number,
        // so 16777217 is kept as 16777216.
        mValue.assign(in.begin(), in.end());
    } else if (t == "string") {
        // The blanks are taken out of the caller's text itself.
        jovString &text = *static_cast<jovString *>(data);
        text.StripChar(' ');
        mValue.clear();
        // The text "1, 2.5" is "1,2.5" by now and gives two words, each parsed into one element.
        for (const jovString &word : valuehelpers::splitAtCommas(text))
            mValue.push_back(valuehelpers::textToFloat(word));
    } else {
        mValue = *static_cast<std::vector<float> *>(data);
    }
    return true;
}

int jovFloatVectorValue::compareTo(jovValue *other)
{
    std::vector<float> theirs;
    if (!other || !other->getValue(&theirs, "float vector", 4))
        return kNotComparable;
    // Elements less than 1e-5 apart count as equal, so 1.0 matches 1.000001.
    return valuehelpers::compareVectors(mValue, theirs,
                                        [](float a, float b) { return std::fabs(a - b) < 1e-5f; });
}

} // namespace jovTools
