#pragma once
// A broadcaster that keeps events for later delivery. While a model steps on
// a worker thread, the broadcasters it uses point at the model as their
// collector; the main thread replays the queue once the step has finished.

#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/ListenerEvent.h"

#include <vector>

namespace jovTools {

class BroadcastCollector : public Broadcaster
{
public:
    BroadcastCollector();
    ~BroadcastCollector() override;

    // Stores the model in the event's argument "_broadcast_model_" and
    // appends the event to the queue.
    void collectBroadcastEvent(ListenerEvent event, const jovString &model);

    // Broadcasts every queued event through this collector, in order (events
    // collected meanwhile are replayed in the same pass), empties the queue
    // and returns the number of events queued when it began.
    int broadcastCollectedEvents();

    int getCollectedEventCount() const { return int(mCollectedEvents.size()); }

private:
    std::vector<ListenerEvent> mCollectedEvents;
};

} // namespace jovTools
