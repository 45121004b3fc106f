/*
 * Presents a typed value as the text of a data holder, converting through the "string" type word.
 */
#include "jovTools/values/jovValueDataHolder.h"

#include "jovTools/values/jovValue.h"

namespace jovTools {

jovValueDataHolder::jovValueDataHolder(const jovString &id, const jovString &group, jovValue *value)
    : jovDataHolder(id, group, true), mValue(value)
{
}

jovValueDataHolder::~jovValueDataHolder() = default;

jovString jovValueDataHolder::getData()
{
    // Stays empty when there is no value or it has no text form; setData drops the text in those
    // cases.
    jovString text;
    if (mValue && mValue->isType("string"))
        mValue->getValue(&text, "string", 4);
    return text;
}

void jovValueDataHolder::setData(jovString data)
{
    if (mValue && mValue->isType("string"))
        mValue->setValue(&data, "string");
}

} // namespace jovTools
