/*
 * Keeps one text and passes it through an untyped pointer once the caller's type word is accepted.
 */
#include "jovTools/values/jovStringValue.h"

namespace jovTools {

// Without a name the value does not answer to "native-no-link", so a write from another value's
// setLinkedValues is refused.
jovStringValue::jovStringValue(const jovString &value) : mValue(value)
{
    addValueType(JOV_TYPE_WORD("string"));
}

jovStringValue::jovStringValue(const jovString &name, const jovString &value)
    : jovValue(name), mValue(value)
{
    addValueType(JOV_TYPE_WORD("string"));
}

bool jovStringValue::getValue(void *data, jovString type, int)
{
    if (!data || !isType(type))
        return false;
    *static_cast<jovString *>(data) = mValue;
    return true;
}

bool jovStringValue::setValue(void *data, jovString type)
{
    if (!data || !isType(type))
        return false;
    mValue = *static_cast<jovString *>(data);
    return true;
}

int jovStringValue::compareTo(jovValue *other)
{
    // Reading the other side as "string" lets different kinds compare by their text: "a,b" equals
    // a string vector holding "a" and "b".
    jovString theirs;
    if (!other || !other->getValue(&theirs, "string", 4))
        return kNotComparable;
    if (mValue == theirs)
        return kEqual;
    return mValue < theirs ? kBefore : kAfter;
}

} // namespace jovTools
