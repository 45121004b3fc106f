#pragma once
// A consumer that accepts packets pushed to it; found by name once registered.

#include "jovTools/text/jovString.h"

#include <map>

namespace jovTools {

class jovDataPacket;

class jovDataPacketReceiver
{
public:
    jovDataPacketReceiver() = default;
    virtual ~jovDataPacketReceiver();

    jovDataPacketReceiver(const jovDataPacketReceiver &) = delete;
    jovDataPacketReceiver &operator=(const jovDataPacketReceiver &) = delete;

    // The flag asks the receiver to discard what it received before.
    virtual void receiveDataPacket(jovDataPacket &packet, bool clearFirst) = 0;

    void registerDataPacketReceiver(const jovString &name);
    jovString getReceiverName() const { return mName; }

    static jovDataPacketReceiver *getDataPacketReceiver(const jovString &name);
    // The registry of receivers by name; it does not own them.
    static std::map<jovString, jovDataPacketReceiver *> &receiverMap();

private:
    jovString mName;
    bool mEverRegistered = false;
};

} // namespace jovTools
