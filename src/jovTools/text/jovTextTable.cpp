#include "jovTools/text/jovTextTable.h"

#include <cstdint>
#include <cstring>

namespace jovTools {

size_t jovTextTable::hashOf(const char *p, size_t n)
{
    uint32_t head = 0;
    uint32_t tail = 0;
    if (n >= 4) {
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
    } else {
        for (size_t i = 0; i < n; ++i)
            head = head << 8 | uint8_t(p[i]);
    }
    const uint64_t h = uint64_t(head) * 0x9E3779B97F4A7C15ull ^ uint64_t(tail) * 0xC2B2AE3D27D4EB4Full ^ n;
    return size_t(h ^ h >> 29);
}

void jovTextTable::grow()
{
    std::vector<Slot> old(mSlots.empty() ? mFirstSlots : 2 * mSlots.size());
    old.swap(mSlots);
    const size_t mask = mSlots.size() - 1;
    for (Slot &slot : old) {
        if (!slot.data)
            continue;
        size_t i = slot.hash & mask;
        while (mSlots[i].data)
            i = (i + 1) & mask;
        mSlots[i] = std::move(slot);
    }
}

const jovString &jovTextTable::shared(const char *first, size_t size)
{
    if (2 * (mCount + 1) > mSlots.size())
        grow();
    const size_t mask = mSlots.size() - 1;
    const size_t hash = hashOf(first, size);
    size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
        const Slot &slot = mSlots[i];
        if (!slot.data)
            break;
        if (slot.hash == hash && slot.size == size && std::memcmp(slot.data, first, size) == 0)
            return slot.text;
    }
    Slot &slot = mSlots[i];
    slot.text = jovString(QByteArray(first, int(size)));
    slot.data = slot.text.toCString();
    slot.size = size;
    slot.hash = hash;
    ++mCount;
    return slot.text;
}

} // namespace jovTools
