/*
 * Registers living listeners by address; isActive only looks the address up, so it can be asked
 * about a listener already destroyed.
 */
#include "jovTools/values/jovNodeListener.h"

namespace jovTools {

std::map<const jovNodeListener *, bool> jovNodeListener::sActiveNodeListeners;

jovNodeListener::jovNodeListener()
{
    sActiveNodeListeners[this] = true;
}

jovNodeListener::~jovNodeListener()
{
    sActiveNodeListeners.erase(this);
}

bool jovNodeListener::isActive(const jovNodeListener *listener)
{
    return sActiveNodeListeners.find(listener) != sActiveNodeListeners.end();
}

} // namespace jovTools
