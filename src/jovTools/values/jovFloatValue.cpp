/*
 * Stores one float and converts it on the way in or out according to the type word the caller
 * names. Both constructors register the accepted words, because getValue and setValue turn away a
 * word that isType rejects. compareTo fetches the other side through that value's own getValue.
 */
#include "jovTools/values/jovFloatValue.h"

#include "jovTools/values/jovValueHelpers.h"

#include <cmath>

namespace jovTools {

jovFloatValue::jovFloatValue(float value) : mValue(value)
{
    addTypes();
}

jovFloatValue::jovFloatValue(const jovString &name, float value) : jovValue(name), mValue(value)
{
    addTypes();
}

void jovFloatValue::addTypes()
{
    addValueType(JOV_TYPE_WORD("float"));
    addValueType(JOV_TYPE_WORD("int"));
    addValueType(JOV_TYPE_WORD("string"));
}

bool jovFloatValue::getValue(void *data, jovString type, int precision)
{
    if (!data || !isType(type))
        return false;
    // The lowered word decides what data is cast to, so the caller's pointer must match the word;
    // what is left after int and string is float.
    const jovString t = type.ToLower();
    if (t == "int")
        *static_cast<int *>(data) = valuehelpers::truncateToInt(mValue);
    else if (t == "string")
        *static_cast<jovString *>(data) = valuehelpers::floatToText(mValue, precision);
    else
        *static_cast<float *>(data) = mValue;
    return true;
}

bool jovFloatValue::setValue(void *data, jovString type)
{
    if (!data || !isType(type))
        return false;
    const jovString t = type.ToLower();
    if (t == "int")
        mValue = static_cast<float>(*static_cast<int *>(data));
    else if (t == "string")
        mValue = valuehelpers::textToFloat(*static_cast<jovString *>(data));
    else
        mValue = *static_cast<float *>(data);
    return true;
}

int jovFloatValue::compareTo(jovValue *other)
{
    float theirs = 0.0f;
    if (!other || !other->getValue(&theirs, "float", 4))
        return kNotComparable;
    // The margin is absolute: from 1.0 up neighbouring floats lie more than 1e-7 apart, so there
    // only identical values pass.
    if (std::fabs(mValue - theirs) < 1e-7f)
        return kEqual;
    return mValue < theirs ? kBefore : kAfter;
}

} // namespace jovTools
