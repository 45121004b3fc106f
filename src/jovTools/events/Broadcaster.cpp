/*
 * Delivers named events to listeners, either at once or by handing them to a collector that
 * replays them later. The broadcast calls end in send, which lower-cases the name, defers if a
 * collector is set, splits arguments off the name, then reaches registered listeners matching the
 * model and after them the subscribers. Reactions may destroy listeners or the broadcaster itself,
 * so serials and delivery guards are checked between deliveries.
 */
#include "jovTools/events/Broadcaster.h"

#include "jovTools/events/BroadcastCollector.h"
#include "jovTools/events/Listener.h"

#include <algorithm>

namespace jovTools {

namespace {

jovString &defaultModel()
{
    // Allocated once and not deleted, so it stays usable while other static objects are being
    // destroyed at exit.
    static jovString *model = new jovString;
    return *model;
}

const char *const kBroadcastAllModels = "ALL_MODELS";
const char *const kSuffixSeparator = "::";

// Splits text at every occurrence of separator; empty words are kept and the
// last word is taken even when empty.
std::vector<jovString> splitWords(const jovString &text, const jovString &separator)
{
    // "a=1::b" gives "a=1" and "b"; empty text gives one empty word, so the result holds at least
    // one word.
    std::vector<jovString> words;
    const QByteArray &bytes = text.toByteArray();
    const QByteArray &sep = separator.toByteArray();
    int start = 0;
    for (;;) {
        const int at = bytes.indexOf(sep, start);
        if (at < 0) {
            words.push_back(jovString(bytes.mid(start)));
            break;
        }
        words.push_back(jovString(bytes.mid(start, at - start)));
        start = at + sep.size();
    }
    return words;
}

} // namespace

Broadcaster::Broadcaster(BroadcastTarget defaultTarget)
    : mDefaultTarget(defaultTarget == BROADCAST_DEFAULT_TARGET ? BROADCAST_ALL : defaultTarget)
{
}

// mDeliveryGuard is left out: its guards belong to passes running on the other object, and
// destroying the copy must not mark them.
Broadcaster::Broadcaster(const Broadcaster &other)
    : collector(other.collector), mDefaultTarget(other.mDefaultTarget), mSubscribers(other.mSubscribers)
{
}

Broadcaster &Broadcaster::operator=(const Broadcaster &other)
{
    collector = other.collector;
    mDefaultTarget = other.mDefaultTarget;
    mSubscribers = other.mSubscribers;
    return *this;
}

Broadcaster::~Broadcaster()
{
    // Nested passes chain their guards through outer; each is marked so that every send still on
    // the stack returns without touching members.
    for (DeliveryGuard *guard = mDeliveryGuard; guard; guard = guard->outer)
        guard->destroyed = true;
}

void Broadcaster::subscribeListener(Listener *listener)
{
    if (!listener)
        return;
    if (std::find(mSubscribers.begin(), mSubscribers.end(), listener) == mSubscribers.end())
        mSubscribers.push_back(listener);
}

void Broadcaster::setDefaultModel(const jovString &model)
{
    defaultModel() = model;
}

jovString Broadcaster::getDefaultModel()
{
    return defaultModel();
}

void Broadcaster::Broadcast(jovString name, jovString model, ListenerEventArgs args, BroadcastTarget target,
                            const ListenerEventKeys &pageTextArgs)
{
    // The temporary has no subscribers, so just registered listeners can be reached.
    Broadcaster temporary(BROADCAST_ALL);
    temporary.broadcast(name, model, args, target, pageTextArgs);
}

void Broadcaster::deliver(Listener *listener, quint64 serial, const jovString &name, const ListenerEventArgs &args,
                          const ListenerEvent &event)
{
    // A listener destroyed by an earlier reaction in this pass is skipped.
    if (!Listener::isListenerAlive(listener, serial))
        return;
    // The configured actions run before listen and may destroy the listener, hence the second
    // check.
    listener->performListenerActions(name, args, event.getPageTextKeys());
    if (!Listener::isListenerAlive(listener, serial))
        return;
    listener->listen(event, this);
}

void Broadcaster::broadcast(jovString name, jovString model, ListenerEventArgs args, BroadcastTarget target,
                            const ListenerEventKeys &pageTextArgs)
{
    send(std::move(name), model, std::move(args), target, pageTextArgs, false);
}

void Broadcaster::broadcastWholeName(jovString name, jovString model, ListenerEventArgs args, BroadcastTarget target,
                                     const ListenerEventKeys &pageTextArgs)
{
    send(std::move(name), model, std::move(args), target, pageTextArgs, true);
}

void Broadcaster::send(jovString name, const jovString &model, ListenerEventArgs args, BroadcastTarget target,
                       const ListenerEventKeys &pageTextArgs, bool wholeName)
{
    // Lower-cases arguments carried in the name as well, keys and values alike.
    name = name.ToLower();

    if (collector) {
        ListenerEvent event(name);
        event.addArgs(args);
        event.markPageText(pageTextArgs);
        // The name is read for arguments when the event is replayed, unless
        // it is whole: the event keeps that with its name.
        event.setNameWhole(wholeName);
        // The target is not passed on: the replay uses the collector's own default target and
        // subscribers.
        collector->collectBroadcastEvent(event, model);
        return;
    }

    const jovString separator(kSuffixSeparator);
    // "Click::Site=3" has become "click::site=3": the separator is at 5, the word "site=3" sets
    // args["site"] to "3", and the name ends as "click". A key also passed in args is overwritten.
    const int suffixAt = wholeName ? -1 : name.Find(separator, true);
    if (suffixAt >= 0) {
        const std::vector<jovString> words = splitWords(name.Sub(suffixAt + separator.Length()), separator);
        for (const jovString &word : words) {
            const int equals = word.Find('=');
            if (equals < 0)
                args[jovString()] = jovString();
            else
                args[word.Left(equals)] = word.Sub(equals + 1);
        }
        name = name.Left(suffixAt);
    }

    DeliveryGuard guard(this);
    ListenerEvent event{jovString()};
    event.addArgs(args);
    // Set after the caller's arguments so that the event carries the stripped name;
    // performListenerActions gets args, to which this key is not added.
    event.setArgumentValueForKey(jovString("eventid"), name);
    event.markPageText(pageTextArgs);

    if (target == BROADCAST_DEFAULT_TARGET)
        target = mDefaultTarget;

    if (target == BROADCAST_REGISTERED || target == BROADCAST_ALL) {
        const jovString broadcastModel = model.IsEmpty() ? jovString(kBroadcastAllModels) : model;
        const jovString allModels(kBroadcastAllModels);
        // Copied: listeners that register or unregister meanwhile do not
        // change this pass.
        const std::vector<Listener *> listeners = Listener::getListenersForEvent(name);
        // Read before the first delivery, while the pointers can still be followed; later a
        // pointer may dangle and is checked with its serial before use.
        std::vector<quint64> serials;
        serials.reserve(listeners.size());
        for (Listener *listener : listeners)
            serials.push_back(listener->getListenerSerial());
        for (size_t i = 0; i < listeners.size(); ++i) {
            Listener *listener = listeners[i];
            if (!Listener::isListenerAlive(listener, serials[i]))
                continue;
            jovString listenerModel = listener->getListenerModel();
            // If the default is empty too, the listener matches only broadcasts to all models,
            // since broadcastModel is never empty.
            if (listenerModel.IsEmpty())
                listenerModel = defaultModel();
            if (broadcastModel == allModels || listenerModel == allModels || listenerModel == broadcastModel) {
                deliver(listener, serials[i], name, args, event);
                // A reaction destroyed this broadcaster: nothing of it may be read.
                if (guard.destroyed)
                    return;
            }
        }
    }

    // No model filter applies here, and a listener that is both registered and subscribed can be
    // reached twice in one pass.
    if (target == BROADCAST_SUBSCRIBERS || target == BROADCAST_ALL) {
        // The length is read again after each delivery: a subscriber added
        // meanwhile is reached in the same pass.
        for (size_t i = 0; i < mSubscribers.size(); ++i) {
            Listener *listener = mSubscribers[i];
            // A subscriber that no longer exists is skipped rather than reached.
            const quint64 serial = Listener::liveSerial(listener);
            if (serial == 0)
                continue;
            deliver(listener, serial, name, args, event);
            if (guard.destroyed)
                return;
        }
    }
}

} // namespace jovTools
