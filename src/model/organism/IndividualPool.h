#pragma once
// Storage for objects of one fixed size (the individuals of every running
// site): 64 KB slabs cut into equal blocks, so a block costs no allocator
// header, a birth after a death reuses the freed block without a call into
// the general allocator, and individuals made together lie together. A slab
// whose blocks are all free again goes back to the system (one empty slab is
// kept for the next births). Safe to use from several threads: one short
// lock around each take and give.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ZylModel {

class IndividualPool
{
public:
    // Blocks of blockSize bytes (rounded up to 8), aligned to 8.
    explicit IndividualPool(size_t blockSize);
    // Gives every slab back; blocks still taken must not be used afterwards.
    ~IndividualPool();

    IndividualPool(const IndividualPool &) = delete;
    IndividualPool &operator=(const IndividualPool &) = delete;

    size_t blockSize() const { return mBlockSize; }
    // A block of blockSize bytes; std::bad_alloc when the system has none.
    void *take();
    // A block from take() of this pool; null is ignored.
    void give(void *block);

    // Blocks taken and not given back, and slabs held (for tests).
    size_t blocksInUse() const;
    size_t slabsHeld() const;

    // The pool the individuals use (blocks of sizeof(IndividualImp)).
    static IndividualPool &individuals();

private:
    struct Slab;
    struct FreeBlock
    {
        FreeBlock *next;
    };

    class Guard;
    static void unlink(Slab *&list, Slab *slab);
    static void link(Slab *&list, Slab *slab);
    Slab *openSlab();

    size_t mBlockSize;
    size_t mBlocksPerSlab;
    // Slabs with a free block, most recently touched first, and full ones.
    Slab *mOpen = nullptr;
    Slab *mFull = nullptr;
    // One empty slab kept back, so births right after deaths map nothing.
    Slab *mSpare = nullptr;
    size_t mSlabs = 0;
    size_t mInUse = 0;
    mutable std::atomic_flag mLock = ATOMIC_FLAG_INIT;
};

} // namespace ZylModel
