#pragma once
// Texts made once and found again by their bytes, so that equal texts share
// one buffer: an open table (a power of two long, at most half full) whose
// hash reads only the length and the first and last four bytes; texts that
// share those are told apart by their bytes.

#include "jovTools/text/jovString.h"

#include <cstddef>
#include <vector>

namespace jovTools {

class jovTextTable
{
public:
    // firstSlots: the table's first length, a power of two.
    explicit jovTextTable(size_t firstSlots) : mFirstSlots(firstSlots) {}

    // The kept text of the bytes, made at first sight. size > 0. Valid until
    // the table goes.
    const jovString &shared(const char *first, size_t size);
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
    static size_t hashOf(const char *p, size_t n);
    void grow();

    size_t mFirstSlots;
    std::vector<Slot> mSlots;
    size_t mCount = 0;
};

} // namespace jovTools
