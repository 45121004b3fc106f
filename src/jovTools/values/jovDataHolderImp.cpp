/*
 * Keeps one text in memory, handing it out and replacing it whole; the id and group go to the base
 * class.
 */
#include "jovTools/values/jovDataHolderImp.h"

namespace jovTools {

jovDataHolderImp::jovDataHolderImp(const jovString &id, const jovString &group, const jovString &value)
    : jovDataHolder(id, group, true), mValue(value)
{
}

jovDataHolderImp::~jovDataHolderImp() = default;

jovString jovDataHolderImp::getData()
{
    return mValue;
}

void jovDataHolderImp::setData(jovString data)
{
    mValue = data;
}

} // namespace jovTools
