#pragma once
// The order in which the individuals of a running site act: entries by array
// index with holes where individuals were removed. Removing is constant time
// and never moves an individual still to be visited; the holes are squeezed
// out by the next shuffle, and the shuffle is skipped while nothing was added
// or removed, so the order stays the same from step to step. Individuals
// added after a shuffle go behind every entry the current step visits.
//
// The element type carries its own index (getIndivArrayIndex and
// setIndivArrayIndex; kNeverPlaced when it never was in an array).

#include "model/core/Prefetch.h"
#include "model/core/ZylModelException.h"
#include "model/organism/Draws.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace ZylModel {

// Keeps the compiler from turning the branch it sits in into a computed
// value; it emits nothing.
inline void keepBranch()
{
#if defined(__GNUC__)
    asm volatile("" ::: "memory");
#endif
}

// A hint that the memory at the address will be written soon: the line is
// fetched ready for writing. It reads nothing and changes nothing.
inline void prefetchForWrite(const void *address)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char *>(address)));
#elif defined(__GNUC__)
    __builtin_prefetch(address, 1);
#else
    (void)address;
#endif
}

// Where an element keeps its index: indivArrayIndexAddress() when the type
// tells, else the element itself.
template <class Individual, class = void>
struct ArrayIndexAddress
{
    static const void *of(const Individual *individual) { return individual; }
};
template <class Individual>
struct ArrayIndexAddress<Individual,
                         std::void_t<decltype(std::declval<const Individual &>().indivArrayIndexAddress())>>
{
    static const void *of(const Individual *individual) { return individual->indivArrayIndexAddress(); }
};

template <class Individual>
class ActionArrayOf
{
public:
    static constexpr uint32_t kNeverPlaced = 4294967295u;

    ActionArrayOf()
    {
        reset();
        mCleanAndRandom = false;
    }
    virtual ~ActionArrayOf() = default;

    // Every entry removed, room for 500 kept.
    void reset()
    {
        try {
            mEntries.clear();
            mEntries.reserve(500);
        } catch (const std::bad_alloc &) {
            throw ZylModelException("Error allocating memory");
        }
        mCount = 0;
        ++mLayout;
    }

    // The index the individual now has.
    uint64_t addIndividual(Individual *individual)
    {
        uint64_t index;
        if (mCount == mEntries.size()) {
            mEntries.push_back(individual);
            index = mEntries.size() - 1;
            ++mLayout;
        } else {
            index = mCount;
            mEntries[size_t(index)] = individual;
        }
        individual->setIndivArrayIndex(uint32_t(index));
        mCount = index + 1;
        mCleanAndRandom = false;
        return index;
    }

    // Leaves a hole; the individual keeps its own index. An individual this
    // array does not hold at its index (one placed in another site's array)
    // leaves the entry there alone.
    void removeIndividual(Individual *individual)
    {
        const uint64_t index = individual->getIndivArrayIndex();
        if (index == kNeverPlaced || index >= mEntries.size() || mEntries[size_t(index)] != individual)
            return;
        mEntries[index] = nullptr;
        mCleanAndRandom = false;
    }

    // Null for a hole or beyond the entries.
    Individual *getIndividual(uint64_t index) const
    {
        return index < mEntries.size() ? mEntries[size_t(index)] : nullptr;
    }

    // The entries as they are now, getEntryCount() of them, for a walk that
    // reads several per turn without checking each index. Good until the
    // next add (which may move them); holes are null.
    Individual *const *entries() const { return mEntries.data(); }

    // Changes whenever the entries may have moved or their number changed
    // (never when an entry is only set, emptied or shuffled in place), so a
    // walk holding entries() and getEntryCount() knows when to read them again.
    uint64_t layoutVersion() const { return mLayout; }

    void setCleanAndRandom(bool flag) { mCleanAndRandom = flag; }
    bool isCleanAndRandom() const { return mCleanAndRandom; }
    uint64_t getCount() const { return mCount; }
    size_t getEntryCount() const { return mEntries.size(); }

    // Squeezes out the holes, shuffles (unless nothing changed since the
    // last shuffle) and answers the number of entries to visit.
    uint64_t randomize()
    {
        uint64_t j = mEntries.size();
        while (j > 0 && !mEntries[size_t(j - 1)])
            --j;
        if (mCleanAndRandom) {
            mCount = j;
            return j;
        }
        // One hold of the generator for the whole shuffle: nothing but
        // pointer moves happen between the draws. The entries learn their
        // indexes afterwards, in order.
        Individual **const entries = mEntries.data();
        j = Draws::withScriptedOrRun([entries, j](auto &&uniform) { return shuffle(entries, j, uniform); },
                                     [entries, j](jovUniformRun &run) { return shuffleWithRun(entries, j, run); });
        settleIndexes(entries, j);
        mCleanAndRandom = true;
        mCount = j;
        return j;
    }

private:
    // Shuffles the first j entries, moving holes to the end; answers the
    // number of entries left in front of the holes.
    template <class Uniform>
    static uint64_t shuffle(Individual **entries, uint64_t j, Uniform &uniform)
    {
        // Below 2^24 the count of entries left is exact as a float, so it is
        // kept as one instead of being converted for every draw.
        if (j < (uint64_t(1) << 24))
            return shuffleOf<true>(entries, j, uniform);
        return shuffleOf<false>(entries, j, uniform);
    }

    // The shuffle with the program's generator: the same draws as one at a
    // time, through QuickDraws (the generator's state in locals of this
    // function, so the loop keeps it in registers and on this stack).
    static uint64_t shuffleWithRun(Individual **entries, uint64_t j, jovUniformRun &run)
    {
        Draws::QuickDraws::Slot slots[32];
        int64_t seed = run.seed();
        int64_t last = run.last();
        int64_t next1;
        int64_t next2;
        Draws::QuickDraws::Slot *current = Draws::QuickDraws::start(seed, last, run.table(), slots, next1, next2);
        auto uniform = [&]() {
            last = Draws::QuickDraws::next(seed, next1, next2, current, slots);
            return jovUniformRun::scaled(last);
        };
        const uint64_t left = shuffle(entries, j, uniform);
        Draws::QuickDraws::finish(slots, run.table());
        run.restore(seed, last);
        return left;
    }

    template <bool FloatCount, class Uniform>
    static uint64_t shuffleOf(Individual **entries, uint64_t j, Uniform &uniform)
    {
        uint64_t k = 0;
        float left = float(j);
        while (k < j) {
            Individual *at = entries[k];
            if (!at) {
                entries[k] = entries[j - 1];
                entries[j - 1] = nullptr;
                while (j > 0 && !entries[j - 1])
                    --j;
                if (k >= j)
                    break;
                at = entries[k];
                left = float(j - k);
            }
            // Draws::indexFrom(uniform(), j - k): the product truncated, 0
            // when it reaches the count (floor(x) >= n exactly when x >= n).
            uint64_t r;
            if (FloatCount) {
                const float product = uniform() * left;
                r = product >= left ? 0 : uint64_t(unsigned(product));
            } else {
                r = Draws::indexFrom(uniform(), unsigned(j - k));
            }
            Individual *chosen = entries[k + r];
            entries[k + r] = at;
            entries[k] = chosen;
            // Almost always a live entry comes to k. As a branch the
            // processor predicts, the next draw need not wait for the
            // load of the entry swapped in (as a computed step it would).
            if (!chosen) {
                keepBranch();
                continue;
            }
            ++k;
            left -= 1.0f;
        }
        return j;
    }

    // Gives each of the first count entries its index. The individuals lie
    // anywhere in memory and most have left the near caches since the last
    // step: each one's line is asked for a few entries ahead, so the writes
    // wait for several fetches at once instead of one after the other (in
    // the shuffle itself the next place is known only a draw ahead).
    static void settleIndexes(Individual *const *entries, uint64_t count)
    {
        constexpr uint64_t kAhead = 16;
        const uint64_t ahead = count > kAhead ? kAhead : count;
        for (uint64_t i = 0; i < ahead; ++i)
            prefetchForWrite(ArrayIndexAddress<Individual>::of(entries[i]));
        uint64_t k = 0;
        for (; k + kAhead < count; ++k) {
            prefetchForWrite(ArrayIndexAddress<Individual>::of(entries[k + kAhead]));
            entries[k]->setIndivArrayIndex(uint32_t(k));
        }
        for (; k < count; ++k)
            entries[k]->setIndivArrayIndex(uint32_t(k));
    }

    std::vector<Individual *> mEntries;
    uint64_t mCount = 0;
    uint64_t mLayout = 0;
    bool mCleanAndRandom = false;
};

} // namespace ZylModel
