/*
 * Turns each slot call into one broadcast of the stored event name to all models. The overloads
 * with a value first keep it in a public field, so code reached by the broadcast already reads the
 * new value there. The name must be set through connectQtEventToListener before the first signal,
 * and a later call renames the event for earlier subscribers too.
 */
#include "jovTools/events/jovSignalBroadcaster.h"

#include "jovTools/events/Listener.h"

namespace jovTools {

namespace {
const char *const kSignalAllModels = "ALL_MODELS";
}

jovSignalBroadcaster::jovSignalBroadcaster() : QObject(nullptr), Broadcaster(BROADCAST_SUBSCRIBERS) {}

jovSignalBroadcaster::~jovSignalBroadcaster() = default;

void jovSignalBroadcaster::connectQtEventToListener(Listener *listener, const jovString &name)
{
    subscribeListener(listener);
    eventName = name.ToLower();
}

void jovSignalBroadcaster::onQtEvent()
{
    broadcast(eventName, jovString(kSignalAllModels));
}

void jovSignalBroadcaster::onQtEvent(int value)
{
    lastInt = value;
    ListenerEventArgs args;
    args[jovString("Int")] = jovString::stringFromInt(value);
    broadcast(eventName, jovString(kSignalAllModels), args);
}

void jovSignalBroadcaster::onQtEvent(bool value)
{
    lastBool = value;
    ListenerEventArgs args;
    args[jovString("Bool")] = jovString::stringFromBool(value);
    broadcast(eventName, jovString(kSignalAllModels), args);
}

void jovSignalBroadcaster::onQtEvent(QObject *object)
{
    // The pointer goes out through this field alone, since this broadcast carries no arguments.
    lastObject = object;
    broadcast(eventName, jovString(kSignalAllModels));
}

} // namespace jovTools
