/*
 * Sends one broadcast for a focus change and one for an action, after storing the widgets or the
 * action and its text in public fields where a listener can read them.
 */
#include "jovTools/ui/jovQtEventBroadcaster.h"

#include <QAction>

namespace jovTools {

namespace {
const char *const kWidgetAllModels = "ALL_MODELS";
}

jovQtEventBroadcaster::jovQtEventBroadcaster() = default;

jovQtEventBroadcaster::~jovQtEventBroadcaster() = default;

void jovQtEventBroadcaster::onQtEvent(QWidget *oldWidget, QWidget *newWidget)
{
    lastOldWidget = oldWidget;
    lastNewWidget = newWidget;
    broadcast(eventName, jovString(kWidgetAllModels));
}

void jovQtEventBroadcaster::onQtEvent(QAction *action)
{
    lastAction = action;
    // A null action gives an empty text, and the event is sent all the same.
    lastActionText = action ? jovString(action->text()) : jovString();
    ListenerEventArgs args;
    args[jovString("Action")] = lastActionText;
    broadcast(eventName, jovString(kWidgetAllModels), args);
}

} // namespace jovTools
