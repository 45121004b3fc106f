/*
 * Stores a vector of int and exchanges it as ints, floats or one comma-separated text. The
 * constructor registers the three type words that getValue and setValue check before they cast
 * data. A successful read or write replaces the whole vector. compareTo has the other value
 * convert itself to ints and then hands both vectors to compareVectors.
 */
#include "jovTools/values/jovIntVectorValue.h"

#include "jovTools/values/jovValueHelpers.h"
#include "jovTools/values/jovVectorCompare.h"

namespace jovTools {

jovIntVectorValue::jovIntVectorValue(const std::vector<int> &value) : mValue(value)
{
    addTypes();
}

void jovIntVectorValue::addTypes()
{
    addValueType(JOV_TYPE_WORD("float vector"));
    addValueType(JOV_TYPE_WORD("int vector"));
    addValueType(JOV_TYPE_WORD("string"));
}

bool jovIntVectorValue::getValue(void *data, jovString type, int)
{
    if (!data || !isType(type))
        return false;
    const jovString t = type.ToLower();
    if (t == "float vector") {
        std::vector<float> &out = *static_cast<std::vector<float> *>(data);
        // assign drops what the caller's vector held and converts each int, which is exact up to
        // 16777216.
        out.assign(mValue.begin(), mValue.end());
    } else if (t == "string") {
        std::vector<jovString> words;
        for (int v : mValue)
            words.push_back(jovString::stringFromInt(v));
        *static_cast<jovString *>(data) = valuehelpers::joinWithCommas(words);
    } else {
        *static_cast<std::vector<int> *>(data) = mValue;
    }
    return true;
}

bool jovIntVectorValue::setValue(void *data, jovString type)
{
    if (!data || !isType(type))
        return false;
    const jovString t = type.ToLower();
    if (t == "float vector") {
        const std::vector<float> &in = *static_cast<std::vector<float> *>(data);
        mValue.clear();
        for (float v : in)
            mValue.push_back(valuehelpers::truncateToInt(v));
    } else if (t == "string") {
        // The words go to textToInt just as they are split; unlike the float vector, no blanks are
        // stripped from the caller's text first.
        mValue.clear();
        for (const jovString &word : valuehelpers::splitAtCommas(*static_cast<jovString *>(data)))
            mValue.push_back(valuehelpers::textToInt(word));
    } else {
        mValue = *static_cast<std::vector<int> *>(data);
    }
    return true;
}

int jovIntVectorValue::compareTo(jovValue *other)
{
    std::vector<int> theirs;
    if (!other || !other->getValue(&theirs, "int vector", 4))
        return kNotComparable;
    return valuehelpers::compareVectors(mValue, theirs, [](int a, int b) { return a == b; });
}

} // namespace jovTools
