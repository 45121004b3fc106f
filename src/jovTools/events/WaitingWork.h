#pragma once
// What waits to be done: the actions in the action queues and the events
// kept for the listeners until the main thread delivers them
// (BroadcastCollector). Together they hold at most kLimitBytes, whoever set
// them going, so that no page, lab or loop can make the program run out of
// memory by queueing work: whatever would pass the limit is refused, and told
// by whoever was asked to keep it. Safe on any thread.

#include "jovTools/text/jovString.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace jovTools {
namespace waitingwork {

constexpr long long kLimitBytes = 256LL * 1024 * 1024;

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

inline std::atomic<long long> held{0};

// The shared parts held now: how many hold each, and the room it took.
struct SharedParts
{
    std::mutex lock;
    std::unordered_map<const void *, std::pair<long, long long>> held;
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

// Takes the room when it fits beside what is held; false, taking none, when
// it would pass the limit.
inline bool take(long long bytes)
{
    long long now = detail::held.load();
    do {
        if (bytes > kLimitBytes - now)
            return false;
    } while (!detail::held.compare_exchange_weak(now, now + bytes));
    return true;
}

inline void giveBack(long long bytes)
{
    detail::held -= bytes;
}

// The same for a part several waiting things share (the page's texts of an
// action and its copies): the first takes its room, the last gives it back.
inline bool takeShared(const void *part, long long bytes)
{
    detail::SharedParts &parts = detail::sharedParts();
    const std::lock_guard<std::mutex> guard(parts.lock);
    auto it = parts.held.find(part);
    if (it != parts.held.end()) {
        ++it->second.first;
        return true;
    }
    if (!take(bytes))
        return false;
    parts.held.emplace(part, std::make_pair(1L, bytes));
    return true;
}

inline void giveBackShared(const void *part)
{
    detail::SharedParts &parts = detail::sharedParts();
    const std::lock_guard<std::mutex> guard(parts.lock);
    auto it = parts.held.find(part);
    if (it == parts.held.end() || --it->second.first > 0)
        return;
    giveBack(it->second.second);
    parts.held.erase(it);
}

// The bytes held now.
inline long long held()
{
    return detail::held.load();
}

} // namespace waitingwork
} // namespace jovTools
