#include "jovTools/events/BroadcastCollector.h"

namespace jovTools {

namespace {
const char *const kBroadcastModelKey = "_broadcast_model_";
}

BroadcastCollector::BroadcastCollector() : Broadcaster(BROADCAST_ALL)
{
}

BroadcastCollector::~BroadcastCollector() = default;

void BroadcastCollector::collectBroadcastEvent(ListenerEvent event, const jovString &model)
{
    event.setArgumentValueForKey(jovString(kBroadcastModelKey), model);
    mCollectedEvents.push_back(event);
}

int BroadcastCollector::broadcastCollectedEvents()
{
    const int queued = int(mCollectedEvents.size());
    const jovString modelKey(kBroadcastModelKey);
    // A collector pointing at itself would queue its own replay for ever.
    BroadcastCollector *const ownCollector = collector;
    if (collector == this)
        collector = nullptr;
    DeliveryGuard guard(this);
    for (size_t i = 0; i < mCollectedEvents.size(); ++i) {
        // Copied: a replayed event may make a listener collect another one,
        // which can move the queue.
        ListenerEvent event = mCollectedEvents[i];
        const jovString name = event.getEventId();
        const jovString model = event.getArgumentValueForKey(modelKey);
        event.removeArgument(modelKey);
        if (event.isNameWhole())
            broadcastWholeName(name, model, event.getArgs(), BROADCAST_DEFAULT_TARGET, event.getPageTextKeys());
        else
            broadcast(name, model, event.getArgs(), BROADCAST_DEFAULT_TARGET, event.getPageTextKeys());
        // A reaction destroyed this collector: its queue is gone.
        if (guard.destroyed)
            return queued;
    }
    mCollectedEvents.clear();
    collector = ownCollector;
    return queued;
}

} // namespace jovTools
