/*
 * Inserts texts into the open table: add() first makes room through grow(), then walks from the
 * hash's slot to the next free one.
 */
#include "jovTools/text/jovTextTable.h"

#include <cstdint>
#include <cstring>

namespace jovTools {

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
        // The data pointer moves along unchanged, which relies on the moved text keeping its
        // buffer.
        mSlots[i] = std::move(slot);
    }
}

const jovString &jovTextTable::add(const char *first, size_t size, size_t hash)
{
    // With 8 slots the fifth text doubles the table, as 2 * 5 > 8.
    if (2 * (mCount + 1) > mSlots.size())
        grow();
    const size_t mask = mSlots.size() - 1;
    size_t i = hash & mask;
    while (mSlots[i].data)
        i = (i + 1) & mask;
    Slot &slot = mSlots[i];
    slot.text = jovString(QByteArray(first, int(size)));
    slot.data = slot.text.toCString();
    slot.size = size;
    slot.hash = hash;
    ++mCount;
    return slot.text;
}

} // namespace jovTools
