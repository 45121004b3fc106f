/*
 * Holds a list of texts that callers exchange either as a vector or as one comma-joined text. The
 * type word alone decides which of the two the untyped pointer is taken to be, so word and pointer
 * must agree. Comparison uses the vector form only.
 */
#include "jovTools/values/jovStringVectorValue.h"

#include "jovTools/values/jovValueHelpers.h"
#include "jovTools/values/jovVectorCompare.h"

namespace jovTools {

jovStringVectorValue::jovStringVectorValue(const std::vector<jovString> &value) : mValue(value)
{
    addTypes();
}

jovStringVectorValue::jovStringVectorValue(const jovString &name, const std::vector<jovString> &value)
    : jovValue(name), mValue(value)
{
    addTypes();
}

void jovStringVectorValue::addTypes()
{
    addValueType(JOV_TYPE_WORD("string vector"));
    addValueType(JOV_TYPE_WORD("string"));
}

bool jovStringVectorValue::getValue(void *data, jovString type, int)
{
    if (!data || !isType(type))
        return false;
    // isType ignores case, so the word is lowered before choosing; "native" and the other accepted
    // words mean a std::vector<jovString>.
    if (type.ToLower() == "string")
        *static_cast<jovString *>(data) = valuehelpers::joinWithCommas(mValue);
    else
        *static_cast<std::vector<jovString> *>(data) = mValue;
    return true;
}

bool jovStringVectorValue::setValue(void *data, jovString type)
{
    if (!data || !isType(type))
        return false;
    // An empty text leaves one empty item, not an empty vector, and an item containing a comma
    // comes back as two.
    if (type.ToLower() == "string")
        mValue = valuehelpers::splitAtCommas(*static_cast<jovString *>(data));
    else
        mValue = *static_cast<std::vector<jovString> *>(data);
    return true;
}

int jovStringVectorValue::compareTo(jovValue *other)
{
    std::vector<jovString> theirs;
    // A plain string value does not answer to "string vector", so it is not comparable from this
    // side.
    if (!other || !other->getValue(&theirs, "string vector", 4))
        return kNotComparable;
    return valuehelpers::compareVectors(mValue, theirs,
                                        [](const jovString &a, const jovString &b) { return a == b; });
}

} // namespace jovTools
