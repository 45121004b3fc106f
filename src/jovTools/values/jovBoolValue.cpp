/*
 * Holds one bool and passes it in and out through an untyped pointer; the type name alone decides
 * whether that pointer is cast to a jovString or a bool, so the two must match.
 */
#include "jovTools/values/jovBoolValue.h"

namespace jovTools {

jovBoolValue::jovBoolValue(bool value) : mValue(value)
{
    addTypes();
}

jovBoolValue::jovBoolValue(const jovString &name, bool value) : jovValue(name), mValue(value)
{
    addTypes();
}

void jovBoolValue::addTypes()
{
    addValueType(JOV_TYPE_WORD("bool"));
    addValueType(JOV_TYPE_WORD("string"));
}

bool jovBoolValue::getValue(void *data, jovString type, int)
{
    // A refused call returns before the cast and leaves the caller's variable as it was.
    if (!data || !isType(type))
        return false;
    if (type.ToLower() == "string")
        *static_cast<jovString *>(data) = jovString::stringFromBool(mValue);
    else
        *static_cast<bool *>(data) = mValue;
    return true;
}

bool jovBoolValue::setValue(void *data, jovString type)
{
    if (!data || !isType(type))
        return false;
    if (type.ToLower() == "string")
        mValue = static_cast<jovString *>(data)->ToBool();
    else
        mValue = *static_cast<bool *>(data);
    return true;
}

int jovBoolValue::compareTo(jovValue *other)
{
    bool theirs = false;
    if (!other || !other->getValue(&theirs, "bool", 4))
        return kNotComparable;
    if (mValue == theirs)
        return kEqual;
    // The two differ here, so false sorts first: false against true gives kBefore.
    return !mValue ? kBefore : kAfter;
}

} // namespace jovTools
