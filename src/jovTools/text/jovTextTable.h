#pragma once
// Texts made once and found again by their bytes, so that equal texts share
// one buffer: an open table (a power of two long, at most half full) whose
// hash reads only the length and the first and last eight bytes; texts that
// share those are told apart by their bytes.

#include "jovTools/text/jovBytes.h"
#include "jovTools/text/jovString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jovTools {

class jovTextTable
{
public:
    // firstSlots: the table's first length, a power of two.
    explicit jovTextTable(size_t firstSlots) : mFirstSlots(firstSlots) {}

    // The kept text of the bytes, made at first sight. size > 0. Valid until
    // the table goes.
    [[gnu::always_inline]] const jovString &shared(const char *first, size_t size)
    {
        const size_t hash = hashOf(first, size);
        if (!mSlots.empty()) {
            const size_t mask = mSlots.size() - 1;
            for (size_t i = hash & mask;; i = (i + 1) & mask) {
                const Slot &slot = mSlots[i];
                if (!slot.data)
                    break;
                if (slot.hash == hash && slot.size == size && bytes::equal(slot.data, first, size))
                    return slot.text;
            }
        }
        return add(first, size, hash);
    }
    // How many texts are kept.
    size_t count() const { return mCount; }

private:
    struct Slot
    {
        jovString text;
        const char *data = nullptr; // null: the slot is free
        size_t size = 0;
        size_t hash = 0;
    };
    static size_t hashOf(const char *p, size_t n)
    {
        uint64_t head;
        uint64_t tail;
        if (n >= 8) {
            head = bytes::load8(p);
            tail = bytes::load8(p + n - 8);
        } else if (n >= 4) {
            head = bytes::load4(p);
            tail = bytes::load4(p + n - 4);
        } else {
            head = 0;
            for (size_t i = 0; i < n; ++i)
                head = head << 8 | uint8_t(p[i]);
            tail = 0;
        }
        const uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ n;
        return size_t(h ^ h >> 29);
    }
    // Keeps a text not found; grows the table first when it would be more than half full.
    const jovString &add(const char *first, size_t size, size_t hash);
    void grow();

    size_t mFirstSlots;
    std::vector<Slot> mSlots;
    size_t mCount = 0;
};

} // namespace jovTools
