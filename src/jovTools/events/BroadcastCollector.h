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
    // appends the event to the queue, while what waits has room for it
    // (jovTools::waitingwork; an event collected while a page's action runs
    // in the share of pages): an event that would take it past the limit is
    // refused, and told (standard error and the action log, naming the event
    // and the limit) when the queue is next replayed, or dropped.
    void collectBroadcastEvent(ListenerEvent event, const jovString &model);

    // Broadcasts every queued event through this collector, in order (events
    // collected meanwhile are replayed in the same pass), empties the queue
    // and returns the number of events queued when it began.
    int broadcastCollectedEvents();

    int getCollectedEventCount() const { return int(mCollectedEvents.size()); }

private:
    // Tells the events refused since it was last told, if any.
    void tellRefused();
    void giveBackHeld();

    std::vector<ListenerEvent> mCollectedEvents;
    // The room the queued events hold (jovTools::waitingwork), in the lab's
    // share and in the share of pages.
    long long mHeldBytes = 0;
    long long mPageHeldBytes = 0;
    // The events refused for want of room since it was last told, and the
    // name of the first.
    int mRefused = 0;
    jovString mFirstRefused;
    bool mFirstRefusedAsPage = false;
};

} // namespace jovTools
