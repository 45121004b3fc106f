/*
 * Turns Qt signals into broadcasts under one stored event name, addressed to all models. Each slot
 * overload first records what the signal carried, then broadcasts; int, bool and action signals
 * also send it as a text argument.
 */
#include "jovTools/widgets/jovQtEventBroadcaster.h"

#include "jovTools/events/Listener.h"

#include <QAction>

namespace jovTools {

namespace {
const char *const kAllModels = "ALL_MODELS";
}

jovQtEventBroadcaster::jovQtEventBroadcaster() : QObject(nullptr), Broadcaster(BROADCAST_SUBSCRIBERS)
{
}

jovQtEventBroadcaster::~jovQtEventBroadcaster() = default;

// The lowered name belongs to the whole object, so a later call with another name changes the
// event that earlier listeners receive too.
void jovQtEventBroadcaster::connectQtEventToListener(Listener *listener, const jovString &name)
{
    subscribeListener(listener);
    eventName = name.ToLower();
}

void jovQtEventBroadcaster::onQtEvent()
{
    broadcast(eventName, jovString(kAllModels));
}

void jovQtEventBroadcaster::onQtEvent(int value)
{
    // Stored before the broadcast, so a listener reading lastInt while it handles the event sees
    // the new number.
    lastInt = value;
    ListenerEventArgs args;
    args[jovString("Int")] = jovString::stringFromInt(value);
    broadcast(eventName, jovString(kAllModels), args);
}

void jovQtEventBroadcaster::onQtEvent(bool value)
{
    lastBool = value;
    ListenerEventArgs args;
    args[jovString("Bool")] = jovString::stringFromBool(value);
    broadcast(eventName, jovString(kAllModels), args);
}

void jovQtEventBroadcaster::onQtEvent(QObject *object)
{
    // No argument goes out with this event; lastObject tells which object it was.
    lastObject = object;
    broadcast(eventName, jovString(kAllModels));
}

void jovQtEventBroadcaster::onQtEvent(QWidget *oldWidget, QWidget *newWidget)
{
    lastOldWidget = oldWidget;
    lastNewWidget = newWidget;
    broadcast(eventName, jovString(kAllModels));
}

void jovQtEventBroadcaster::onQtEvent(QAction *action)
{
    lastAction = action;
    // A null action gives an empty text, and the "Action" argument is still sent.
    lastActionText = action ? jovString(action->text()) : jovString();
    ListenerEventArgs args;
    args[jovString("Action")] = lastActionText;
    broadcast(eventName, jovString(kAllModels), args);
}

} // namespace jovTools
