#pragma once
// Sender of named events. An event name may carry arguments as a suffix:
// "name::key=value::key2=value2". The whole text is lower-cased before it is
// parsed. While a collector is set, broadcasts are handed to it instead of
// being delivered (model steps on worker threads use this).

#include "jovTools/events/ListenerEvent.h"
#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {

class Listener;
class BroadcastCollector;

// Whom a broadcast reaches.
enum BroadcastTarget {
    BROADCAST_DEFAULT_TARGET = 0,  // the broadcaster's default target
    BROADCAST_REGISTERED = 1,      // listeners registered for the name, model checked
    BROADCAST_SUBSCRIBERS = 2,     // this broadcaster's subscribers, no model check
    BROADCAST_ALL = 3              // both, registered listeners first
};

class Broadcaster
{
public:
    explicit Broadcaster(BroadcastTarget defaultTarget = BROADCAST_ALL);
    Broadcaster(const Broadcaster &other);
    Broadcaster &operator=(const Broadcaster &other);
    virtual ~Broadcaster();

    // Adds a listener to the subscribers unless it is there already. The
    // broadcaster does not own its subscribers.
    void subscribeListener(Listener *listener);
    const std::vector<Listener *> &getSubscribers() const { return mSubscribers; }

    // An empty model counts as "ALL_MODELS". `pageTextArgs`: the arguments
    // whose values hold a page's text (see ListenerEvent::markPageText).
    void broadcast(jovString name, jovString model = jovString(), ListenerEventArgs args = ListenerEventArgs(),
                   BroadcastTarget target = BROADCAST_DEFAULT_TARGET,
                   const ListenerEventKeys &pageTextArgs = ListenerEventKeys());
    // As broadcast, but the name (lower-cased all the same) is the event's
    // name whole: no "::" in it gives an argument. For a caller that has read
    // the arguments its own words give already, where what it put into the
    // name from elsewhere stays part of the name.
    void broadcastWholeName(jovString name, jovString model, ListenerEventArgs args,
                            BroadcastTarget target = BROADCAST_DEFAULT_TARGET,
                            const ListenerEventKeys &pageTextArgs = ListenerEventKeys());

    // Broadcasts through a temporary broadcaster (default target: all, no
    // subscribers, no collector).
    static void Broadcast(jovString name, jovString model = jovString(), ListenerEventArgs args = ListenerEventArgs(),
                          BroadcastTarget target = BROADCAST_DEFAULT_TARGET,
                          const ListenerEventKeys &pageTextArgs = ListenerEventKeys());

    // The model that a listener with an empty model stands for.
    static void setDefaultModel(const jovString &model);
    static jovString getDefaultModel();

    BroadcastTarget getDefaultTarget() const { return mDefaultTarget; }
    // The default target of later broadcasts; the default target itself means all.
    void setDefaultTarget(BroadcastTarget target)
    {
        mDefaultTarget = target == BROADCAST_DEFAULT_TARGET ? BROADCAST_ALL : target;
    }

    // When set, every broadcast is handed to the collector instead of being
    // delivered. Owners set and clear it directly.
    BroadcastCollector *collector = nullptr;

protected:
    // Marks the delivery passes running on this broadcaster, so that a pass
    // stops when a reaction destroys the broadcaster.
    struct DeliveryGuard
    {
// The guard lives on the stack of a delivery pass and takes itself off the
// owner when the pass ends; GCC cannot see that and warns of a dangling pointer.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        explicit DeliveryGuard(Broadcaster *owner) : owner(owner), outer(owner->mDeliveryGuard)
        {
            owner->mDeliveryGuard = this;
        }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
        ~DeliveryGuard()
        {
            if (!destroyed)
                owner->mDeliveryGuard = outer;
        }
        DeliveryGuard(const DeliveryGuard &) = delete;
        DeliveryGuard &operator=(const DeliveryGuard &) = delete;

        Broadcaster *owner;
        DeliveryGuard *outer;
        bool destroyed = false;
    };

private:
    void send(jovString name, const jovString &model, ListenerEventArgs args, BroadcastTarget target,
              const ListenerEventKeys &pageTextArgs, bool wholeName);
    void deliver(Listener *listener, quint64 serial, const jovString &name, const ListenerEventArgs &args,
                 const ListenerEvent &event);

    BroadcastTarget mDefaultTarget;
    std::vector<Listener *> mSubscribers;
    DeliveryGuard *mDeliveryGuard = nullptr;
};

} // namespace jovTools
