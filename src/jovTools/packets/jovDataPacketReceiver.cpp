/*
 * Keeps one process-wide map from name to receiver, which receivers enter by registering and leave
 * in their destructor.
 */
#include "jovTools/packets/jovDataPacketReceiver.h"

namespace jovTools {

std::map<jovString, jovDataPacketReceiver *> &jovDataPacketReceiver::receiverMap()
{
    // Allocated and not deleted, so a receiver destroyed during static destruction can still
    // remove itself.
    static auto *map = new std::map<jovString, jovDataPacketReceiver *>();
    return *map;
}

jovDataPacketReceiver::~jovDataPacketReceiver()
{
    // Receivers that never registered skip the walk through the map.
    if (!mEverRegistered)
        return;
    // Every entry naming this receiver goes, including those under names it
    // was registered with before its current one.
    auto &map = receiverMap();
    for (auto it = map.begin(); it != map.end();) {
        if (it->second == this)
            it = map.erase(it);
        else
            ++it;
    }
}

void jovDataPacketReceiver::registerDataPacketReceiver(const jovString &name)
{
    if (name.IsEmpty())
        return;
    mName = name;
    // A later receiver with the same name takes over the entry, while the earlier one keeps its
    // mName.
    receiverMap()[name] = this;
    mEverRegistered = true;
}

jovDataPacketReceiver *jovDataPacketReceiver::getDataPacketReceiver(const jovString &name)
{
    if (name.IsEmpty())
        return nullptr;
    auto &map = receiverMap();
    auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

} // namespace jovTools
