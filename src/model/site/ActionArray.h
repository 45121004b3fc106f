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
        mLive = 0;
        ++mLayout;
    }

    // The index the individual now has. Inlined in every filing (the set-up's
    // and the births') rather than shared out of line.
    [[gnu::always_inline]] uint64_t addIndividual(Individual *individual)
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
        ++mLive;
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
        --mLive;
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
        // pointer moves and index updates happen between the draws. Each
        // entry learns its index when the shuffle puts it in its final place.
        j = Draws::withUniformRun(
            [this, j](auto &&uniform) { return shuffle(mEntries.data(), j, uint64_t(mLive), uniform); });
        mCleanAndRandom = true;
        mCount = j;
        return j;
    }

private:
    // Shuffles the first j entries, of which live are not holes, moving the
    // holes to the end, and gives each entry its index; answers the number of
    // entries left in front of the holes.
    template <class Uniform>
    [[gnu::always_inline]] static uint64_t shuffle(Individual **entries, uint64_t j, uint64_t live, Uniform &uniform)
    {
        // Below 2^24 the count of entries left is exact as a float, so it is
        // kept as one instead of being converted for every draw.
        if (j < (uint64_t(1) << 24))
            return shuffleOf<true>(entries, j, live, uniform);
        return shuffleOf<false>(entries, j, live, uniform);
    }

    // Draws::indexFrom(uniform(), j - k), left being j - k as a float: the
    // product truncated, 0 when it reaches the count (floor(x) >= n exactly
    // when x >= n).
    template <bool FloatCount, class Uniform>
    [[gnu::always_inline]] static uint64_t indexOf(Uniform &uniform, float left, uint64_t j, uint64_t k)
    {
        if (FloatCount) {
            // The product lies in [0, left], left below 2^24: its truncation
            // to a signed 64-bit number is the unsigned one.
            const float product = uniform() * left;
            const uint64_t r = uint64_t(int64_t(product));
            // Rare (a draw within a few units of the last place of 1).
            return __builtin_expect(product >= left, 0) ? 0 : r;
        }
        return Draws::indexFrom(uniform(), unsigned(j - k));
    }

    // Inline in the run's body, so the generator's state stays in registers.
    template <bool FloatCount, class Uniform>
    [[gnu::always_inline]] static uint64_t shuffleOf(Individual **entries, uint64_t j, uint64_t live, Uniform &uniform)
    {
        uint64_t k = 0;
        float left = float(j);
        // Every entry in front of k is placed and live, so the holes among
        // [k, j) number j - live. While there are any, a hole met at k is
        // filled from the end, and a hole drawn to k is met in the next turn.
        while (j != live) {
            Individual **slot = entries + k;
            Individual *at = *slot;
            if (!at) {
                *slot = entries[j - 1];
                entries[j - 1] = nullptr;
                while (j > 0 && !entries[j - 1])
                    --j;
                if (k >= j)
                    return j;
                at = *slot;
                left = float(j - k);
            }
            Individual **pick = slot + indexOf<FloatCount>(uniform, left, j, k);
            Individual *chosen = *pick;
            *pick = at;
            *slot = chosen;
            // Almost always a live entry comes to k. As a branch the
            // processor predicts, the next draw need not wait for the
            // load of the entry swapped in (as a computed step it would).
            if (!chosen) {
                keepBranch();
                continue;
            }
            chosen->setIndivArrayIndex(uint32_t(k));
            ++k;
            left -= 1.0f;
        }
        // The rest holds no hole: no entry needs a test.
        for (; k < j; ++k) {
            Individual **slot = entries + k;
            Individual *at = *slot;
            Individual **pick = slot + indexOf<FloatCount>(uniform, left, j, k);
            Individual *chosen = *pick;
            *pick = at;
            *slot = chosen;
            chosen->setIndivArrayIndex(uint32_t(k));
            left -= 1.0f;
        }
        return j;
    }

    std::vector<Individual *> mEntries;
    uint64_t mCount = 0;
    // The entries that are not holes. Every entry from mCount on is a hole
    // (an add fills the one at mCount), so an add makes one more and a
    // removal one fewer.
    uint64_t mLive = 0;
    uint64_t mLayout = 0;
    bool mCleanAndRandom = false;
};

} // namespace ZylModel
