#pragma once
// What waits to be done: the actions in the action queues and the events
// kept for the listeners until the main thread delivers them
// (BroadcastCollector). What pages set going (actions of a page's origin,
// events kept while a page's action runs) and the rest (the lab's, the
// program's) each have a share of their own and hold at most kLimitBytes in
// it, so that no page, lab or loop can make the program run out of memory by
// queueing work, and no page can leave the lab's own work without room:
// whatever would pass the limit of its share is refused, and told by whoever
// was asked to keep it. Safe on any thread.

#include "jovTools/events/ActionOrigin.h"
#include "jovTools/text/jovString.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace jovTools {
namespace waitingwork {

// The limit of each share.
constexpr long long kLimitBytes = 256LL * 1024 * 1024;

// Whose share a waiting thing is counted in.
enum class Share { Lab = 0, Page = 1 };

// The share what an action of the origin sets going waits in.
inline Share shareOf(vornik::ActionOrigin origin)
{
    return origin == vornik::ActionOrigin::Page ? Share::Page : Share::Lab;
}

// What an entry of a map or a table holds besides its texts, roughly.
constexpr long long kEntryBytes = 64;

// The room the texts of a map from texts to texts (an action's arguments, an
// event's) hold while they wait, roughly.
template <class TextMap>
long long bytesOf(const TextMap &texts)
{
    long long bytes = 0;
    for (const auto &entry : texts)
        bytes += entry.first.Length() + entry.second.Length() + kEntryBytes;
    return bytes;
}

namespace detail {

inline std::atomic<long long> held[2] = {{0}, {0}};
// Whether the share refused room since it last took some, and how many such
// runs of refusals it has had.
inline std::atomic<bool> refusing[2] = {{false}, {false}};
inline std::atomic<long> runs[2] = {{0}, {0}};

inline int index(Share share)
{
    return share == Share::Page ? 1 : 0;
}

// A shared part held now: how many hold it, the room it took and its share.
struct SharedPart
{
    long holders;
    long long bytes;
    Share share;
};

struct SharedParts
{
    std::mutex lock;
    std::unordered_map<const void *, SharedPart> held;
};

inline SharedParts &sharedParts()
{
    // Never destroyed: waiting things may be destroyed after any other static object.
    static SharedParts *parts = new SharedParts;
    return *parts;
}

} // namespace detail

// The limit as messages name it ("256 MiB").
inline jovString limitText()
{
    return jovString::stringFromInt(int(kLimitBytes / (1024 * 1024))) + " MiB";
}

// What a refusal in the share names as bounded, with its limit.
inline jovString boundText(Share share)
{
    return jovString(share == Share::Page ? "what pages set going (actions waiting in queues, events waiting for "
                                            "listeners) may hold at most "
                                          : "the actions waiting in queues and the events waiting for listeners "
                                            "may hold at most ")
           + limitText() + " together";
}

// That the share took room for a waiting thing: a run of refusals in it ends.
inline void tookRoom(Share share)
{
    std::atomic<bool> &refusing = detail::refusing[detail::index(share)];
    if (refusing.load(std::memory_order_relaxed))
        refusing = false;
}

// Takes the room in the share when it fits beside what the share holds;
// false, taking none, when it would pass the limit. `whole`: the room is all
// a waiting thing takes; a thing taken in parts says tookRoom once it has
// all of them.
inline bool take(long long bytes, Share share = Share::Lab, bool whole = true)
{
    std::atomic<long long> &held = detail::held[detail::index(share)];
    long long now = held.load();
    do {
        if (bytes > kLimitBytes - now) {
            if (!detail::refusing[detail::index(share)].exchange(true))
                ++detail::runs[detail::index(share)];
            return false;
        }
    } while (!held.compare_exchange_weak(now, now + bytes));
    if (whole)
        tookRoom(share);
    return true;
}

inline void giveBack(long long bytes, Share share = Share::Lab)
{
    detail::held[detail::index(share)] -= bytes;
}

// The run of refusals the share is in, or had last: a run begins at a
// refusal after the share took room, and lasts until it takes room again. A
// run is told once (by whoever tells its first refusal), not refusal by
// refusal.
inline long refusalRun(Share share)
{
    return detail::runs[detail::index(share)].load();
}

// The same for a part several waiting things share (the page's texts of an
// action and its copies): the first takes its room, the last gives it back.
// It is a part of what a waiting thing takes (see take).
inline bool takeShared(const void *part, long long bytes, Share share)
{
    detail::SharedParts &parts = detail::sharedParts();
    const std::lock_guard<std::mutex> guard(parts.lock);
    auto it = parts.held.find(part);
    if (it != parts.held.end()) {
        ++it->second.holders;
        return true;
    }
    if (!take(bytes, share, false))
        return false;
    parts.held.emplace(part, detail::SharedPart{1L, bytes, share});
    return true;
}

inline void giveBackShared(const void *part)
{
    detail::SharedParts &parts = detail::sharedParts();
    const std::lock_guard<std::mutex> guard(parts.lock);
    auto it = parts.held.find(part);
    if (it == parts.held.end() || --it->second.holders > 0)
        return;
    giveBack(it->second.bytes, it->second.share);
    parts.held.erase(it);
}

// The bytes the share holds now.
inline long long held(Share share)
{
    return detail::held[detail::index(share)].load();
}

// The bytes both shares hold now.
inline long long held()
{
    return held(Share::Lab) + held(Share::Page);
}

} // namespace waitingwork
} // namespace jovTools
