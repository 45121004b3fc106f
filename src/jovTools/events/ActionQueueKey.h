#pragma once
// A serial-numbered key under which the action manager files action queues.
// The manager and every model are keys. It lives in the utility layer so that
// the engine's model interface can derive from it without reaching upward.

#include <cstdint>

namespace vornik {

class ActionQueueKey
{
public:
    ActionQueueKey();
    virtual ~ActionQueueKey();

    // Unique per key; 0 is reserved for "no key".
    int64_t getKeySerial() const { return mSerial; }

    // Process-wide counter; the first key constructed gets serial 1.
    static int64_t sKeyIndex;

private:
    int64_t mSerial;
};

} // namespace vornik
