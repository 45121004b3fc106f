/*
 * Holds a list of bools and exchanges it whole through an untyped pointer, either as a
 * std::vector<bool> or as one string of words joined with commas. The type name picks the cast, so
 * it must match what the pointer points to.
 */
#include "jovTools/values/jovBoolVectorValue.h"

#include "jovTools/values/jovValueHelpers.h"
#include "jovTools/values/jovVectorCompare.h"

namespace jovTools {

jovBoolVectorValue::jovBoolVectorValue(const std::vector<bool> &value) : mValue(value)
{
    addTypes();
}

void jovBoolVectorValue::addTypes()
{
    addValueType(JOV_TYPE_WORD("bool vector"));
    addValueType(JOV_TYPE_WORD("string"));
}

bool jovBoolVectorValue::getValue(void *data, jovString type, int)
{
    if (!data || !isType(type))
        return false;
    if (type.ToLower() == "string") {
        std::vector<jovString> words;
        for (bool v : mValue)
            words.push_back(jovString::stringFromBool(v));
        *static_cast<jovString *>(data) = valuehelpers::joinWithCommas(words);
    } else {
        *static_cast<std::vector<bool> *>(data) = mValue;
    }
    return true;
}

bool jovBoolVectorValue::setValue(void *data, jovString type)
{
    if (!data || !isType(type))
        return false;
    if (type.ToLower() == "string") {
        // The words are appended below, so without this the old elements would stay in front of
        // the new ones.
        mValue.clear();
        for (const jovString &word : valuehelpers::splitAtCommas(*static_cast<jovString *>(data)))
            mValue.push_back(word.ToBool());
    } else {
        mValue = *static_cast<std::vector<bool> *>(data);
    }
    return true;
}

int jovBoolVectorValue::compareTo(jovValue *other)
{
    std::vector<bool> theirs;
    if (!other || !other->getValue(&theirs, "bool vector", 4))
        return kNotComparable;
    // Only an equality test is handed over; unlike jovBoolValue, nothing here ranks false before
    // true.
    return valuehelpers::compareVectors(mValue, theirs, [](bool a, bool b) { return a == b; });
}

} // namespace jovTools
