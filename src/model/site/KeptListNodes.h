#pragma once
// Nodes of species lists kept for the whole program: a small site going
// away leaves the nodes of its lists here, and the next site filing
// individuals takes them instead of allocating one node per individual (a
// run's set-up files hundreds or thousands in a row). What the nodes held is
// of no meaning here; a site writes each one it files. At most kMostKept
// nodes are kept: the nodes of a site that would pass it are freed, all of
// them, so a large run's memory goes back to the heap as before. Safe to use
// from several threads.

#include <atomic>
#include <cstddef>
#include <list>
#include <mutex>

namespace ZylModel {

class Individual;

class KeptListNodes
{
public:
    using List = std::list<Individual *>;

    // The most nodes kept (about 32 bytes of heap each).
    static constexpr size_t kMostKept = 4096;

    // Moves every node kept to the end of into; false when none was kept
    // (told without the lock when the store is seen empty).
    static bool takeAll(List &into)
    {
        KeptListNodes &kept = store();
        return kept.mCount.load(std::memory_order_relaxed) != 0 && kept.takeAllInto(into);
    }
    // Keeps the nodes of from (emptied) when there is room for all of them;
    // else frees them.
    static void keep(List &from) { store().keepFrom(from); }
    // Nodes kept now (for tests).
    static size_t count()
    {
        KeptListNodes &kept = store();
        std::lock_guard<std::mutex> lock(kept.mLock);
        return kept.mNodes.size();
    }

private:
    static KeptListNodes &store()
    {
        // Never destroyed: sites going away at the program's end still
        // find it.
        static KeptListNodes *const kept = new KeptListNodes;
        return *kept;
    }
    bool takeAllInto(List &into)
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mNodes.empty())
            return false;
        into.splice(into.end(), mNodes);
        mCount.store(0, std::memory_order_relaxed);
        return true;
    }
    void keepFrom(List &from)
    {
        {
            std::lock_guard<std::mutex> lock(mLock);
            const size_t room = mNodes.size() < kMostKept ? kMostKept - mNodes.size() : 0;
            if (from.size() <= room) {
                mNodes.splice(mNodes.end(), from);
                mCount.store(mNodes.size(), std::memory_order_relaxed);
            }
        }
        from.clear();
    }

    std::mutex mLock;
    List mNodes;
    // mNodes.size(), read without the lock to skip an empty store.
    std::atomic<size_t> mCount{0};
};

} // namespace ZylModel
