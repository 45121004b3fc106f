/*
 * Stores one int and converts it to and from float and text by type word. The constructors
 * register the words before use, since getValue and setValue return false, with data and mValue
 * untouched, when isType rejects one. compareTo works on ints and relies on the other value's own
 * conversion.
 */
#include "jovTools/values/jovIntValue.h"

#include "jovTools/values/jovValueHelpers.h"

namespace jovTools {

jovIntValue::jovIntValue(int value) : mValue(value)
{
    addTypes();
}

jovIntValue::jovIntValue(const jovString &name, int value) : jovValue(name), mValue(value)
{
    addTypes();
}

void jovIntValue::addTypes()
{
    addValueType(JOV_TYPE_WORD("float"));
    addValueType(JOV_TYPE_WORD("int"));
    addValueType(JOV_TYPE_WORD("string"));
}

bool jovIntValue::getValue(void *data, jovString type, int)
{
    if (!data || !isType(type))
        return false;
    const jovString t = type.ToLower();
    // Above 16777216 a float cannot hold every int, so 16777217 arrives as 16777216.
    if (t == "float")
        *static_cast<float *>(data) = static_cast<float>(mValue);
    else if (t == "string")
        // Whole numbers are written exactly; rounding a nudged float would
        // turn large values (5000000 and up) into their neighbours.
        *static_cast<jovString *>(data) = jovString::stringFromInt(mValue);
    else
        *static_cast<int *>(data) = mValue;
    return true;
}

bool jovIntValue::setValue(void *data, jovString type)
{
    if (!data || !isType(type))
        return false;
    const jovString t = type.ToLower();
    if (t == "float")
        mValue = valuehelpers::truncateToInt(*static_cast<float *>(data));
    else if (t == "string")
        mValue = valuehelpers::textToInt(*static_cast<jovString *>(data));
    else
        mValue = *static_cast<int *>(data);
    return true;
}

int jovIntValue::compareTo(jovValue *other)
{
    int theirs = 0;
    // The other side is asked for an int, so a float value has lost its fraction before the two
    // are compared.
    if (!other || !other->getValue(&theirs, "int", 4))
        return kNotComparable;
    if (mValue == theirs)
        return kEqual;
    return mValue < theirs ? kBefore : kAfter;
}

} // namespace jovTools
