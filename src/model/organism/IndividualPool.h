#pragma once
// Storage for objects of one fixed size (the individuals of every running
// site): blocks cut in turn from large chunks, so a block costs no allocator
// header, a birth after a death reuses the freed block (the last freed
// first) without a call into the general allocator, and individuals made
// together lie together. Freed blocks stay with the pool for the next
// births; once every block is free again (every run's individuals are
// gone) the chunks go back to the heap, all but the first. Safe to use from
// several threads: one short lock around each take and give.

#include <atomic>
#include <cstddef>

namespace ZylModel {

class IndividualPool
{
public:
    // Blocks of blockSize bytes (rounded up to 8), aligned to 8.
    explicit IndividualPool(size_t blockSize);
    // Gives every chunk back; blocks still taken must not be used afterwards.
    ~IndividualPool();

    IndividualPool(const IndividualPool &) = delete;
    IndividualPool &operator=(const IndividualPool &) = delete;

    size_t blockSize() const { return mBlockSize; }
    // A block of blockSize bytes; std::bad_alloc when the heap has none.
    void *take();
    // take() with its usual case (a freed block at hand, the lock free)
    // worked out in the caller.
    void *takeQuick()
    {
        if (!mLock.test_and_set(std::memory_order_acquire)) {
            if (FreeBlock *block = mFree) {
                mFree = block->next;
                ++mInUse;
                mLock.clear(std::memory_order_release);
                return block;
            }
            mLock.clear(std::memory_order_release);
        }
        return take();
    }
    // A block from take() of this pool; null is ignored.
    void give(void *block);
    // give() with its usual case (the lock free, other blocks still taken)
    // worked out in the caller; the last block goes through give(), which
    // gives the chunks back.
    void giveQuick(void *block)
    {
        if (block && !mLock.test_and_set(std::memory_order_acquire)) {
            if (mInUse > 1) {
                auto *freed = static_cast<FreeBlock *>(block);
                freed->next = mFree;
                mFree = freed;
                --mInUse;
                mLock.clear(std::memory_order_release);
                return;
            }
            mLock.clear(std::memory_order_release);
        }
        give(block);
    }
    // give() of each block in turn (none null), under one lock.
    void giveAll(void *const *blocks, size_t count);

    // Blocks taken and not given back, and chunks held (for tests).
    size_t blocksInUse() const;
    size_t chunksHeld() const;

    // The pool the individuals use (blocks of sizeof(IndividualImp)).
    static IndividualPool &individuals();

private:
    struct Chunk;
    struct FreeBlock
    {
        FreeBlock *next;
    };
    class Guard;

    void addChunk();
    // Every chunk but the first back to the heap; the first is cut again
    // from its start.
    void shrink();

    size_t mBlockSize;
    FreeBlock *mFree = nullptr;
    // The uncut rest of the newest chunk.
    unsigned char *mCut = nullptr;
    unsigned char *mCutEnd = nullptr;
    // Newest first.
    Chunk *mChunks = nullptr;
    size_t mChunkCount = 0;
    size_t mInUse = 0;
    mutable std::atomic_flag mLock = ATOMIC_FLAG_INIT;
};

} // namespace ZylModel
