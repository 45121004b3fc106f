#include "jovTools/packets/jovDataPacketSource.h"

#include "jovTools/values/jovDataHolder.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

std::map<jovString, jovDataPacketSource *> &jovDataPacketSource::sourceMap()
{
    // Never destroyed, so sources that die during static destruction can
    // still leave it.
    static auto *map = new std::map<jovString, jovDataPacketSource *>();
    return *map;
}

jovDataPacketSource::jovDataPacketSource(jovXMLElement *element)
{
    configureWithXML(element);
}

jovDataPacketSource::~jovDataPacketSource()
{
    // Only entries that still name this source go: a newer source registered
    // under the same id keeps its entry. An entry under an earlier id may
    // still name this source too.
    if (mEverRegistered) {
        auto &map = sourceMap();
        for (auto it = map.begin(); it != map.end();) {
            if (it->second == this)
                it = map.erase(it);
            else
                ++it;
        }
    }
}

void jovDataPacketSource::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    mId = element->getChildValue("Id");
    if (!mId.IsEmpty()) {
        sourceMap()[mId] = this;
        mEverRegistered = true;
    }
    mLabel = element->getChildValue("Label");
}

jovString jovDataPacketSource::getDataValuesAsString(int sigFigs, jovDataPacket *packet)
{
    if (packet)
        return packet->getDataValuesAsString(sigFigs, jovDataPacket::kDefaultKey);
    jovDataPacket fresh;
    getCurrentDataValues(fresh);
    return fresh.getDataValuesAsString(sigFigs, jovDataPacket::kDefaultKey);
}

bool jovDataPacketSource::isDataHolder()
{
    return mIsDataHolder;
}

jovString jovDataPacketSource::getData()
{
    return getDataValuesAsString(mSigFigs, nullptr);
}

void jovDataPacketSource::setData(jovString) {}

jovDataPacketSource *jovDataPacketSource::getDataPacketSource(const jovString &id)
{
    if (id.IsEmpty())
        return nullptr;
    auto &map = sourceMap();
    auto it = map.find(id);
    if (it != map.end())
        return it->second;
    return jovDataHolder::getDataHolder(id, jovString(), true);
}

} // namespace jovTools
