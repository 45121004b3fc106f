#include "jovTools/events/BroadcastCollector.h"

#include "jovTools/events/WaitingWork.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"

namespace jovTools {

namespace {
const char *const kBroadcastModelKey = "_broadcast_model_";

// The room an event holds while it waits, roughly.
long long bytesOf(const ListenerEvent &event)
{
    long long bytes = static_cast<long long>(sizeof(ListenerEvent)) + waitingwork::bytesOf(event.getArgs());
    for (const jovString &key : event.getPageTextKeys())
        bytes += key.Length() + waitingwork::kEntryBytes;
    return bytes;
}

} // namespace

BroadcastCollector::BroadcastCollector() : Broadcaster(BROADCAST_ALL)
{
}

BroadcastCollector::~BroadcastCollector()
{
    tellRefused();
    giveBackHeld();
}

void BroadcastCollector::giveBackHeld()
{
    waitingwork::giveBack(mHeldBytes, waitingwork::Share::Lab);
    waitingwork::giveBack(mPageHeldBytes, waitingwork::Share::Page);
    mHeldBytes = 0;
    mPageHeldBytes = 0;
}

void BroadcastCollector::collectBroadcastEvent(ListenerEvent event, const jovString &model)
{
    event.setArgumentValueForKey(jovString(kBroadcastModelKey), model);
    const long long bytes = bytesOf(event);
    // An event a page's action sends is counted in the share of what pages set going.
    const bool page = pageaccess::inPageScope();
    if (!waitingwork::take(bytes, page ? waitingwork::Share::Page : waitingwork::Share::Lab)) {
        // Told on the thread that replays the queue: this one may be a model's worker.
        if (mRefused++ == 0) {
            mFirstRefused = event.getEventId();
            mFirstRefusedAsPage = page;
        }
        return;
    }
    (page ? mPageHeldBytes : mHeldBytes) += bytes;
    mCollectedEvents.push_back(event);
}

void BroadcastCollector::tellRefused()
{
    if (mRefused == 0)
        return;
    jovString line = jovString("Event refused: ") + mFirstRefused + ": "
                     + waitingwork::boundText(mFirstRefusedAsPage ? waitingwork::Share::Page
                                                                  : waitingwork::Share::Lab);
    if (mRefused > 1)
        line += jovString("; ") + jovString::stringFromInt(mRefused - 1) + " more events were refused after it";
    mRefused = 0;
    mFirstRefused = jovString();
    // Shown as it is: the name may hold a page's words.
    pageaccess::reportRefusal(jovDataHolder::inertText(line));
}

int BroadcastCollector::broadcastCollectedEvents()
{
    tellRefused();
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
    giveBackHeld();
    collector = ownCollector;
    tellRefused();
    return queued;
}

} // namespace jovTools
