#pragma once
// Storage for objects of one fixed size (the individuals of every running
// site): blocks cut in turn from large chunks, so a block costs no allocator
// header, a birth after a death reuses the freed block (the last freed
// first) without a call into the general allocator, and individuals made
// together lie together. Freed blocks stay with the pool for the next
// births; once every block is free again (every run's individuals are
// gone) the chunks are cut again from the start, oldest first, for the next
// run, whose individuals then land in pages already mapped: up to
// kKeptBytes of chunks are kept (the first always), the rest go back to the
// system. Safe to use from several threads: one short lock around each take
// and give.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ZylModel {

class IndividualPool
{
public:
    // Blocks of blockSize bytes (rounded up to 8), aligned to 8; when that
    // size is a whole number of cache lines (64 bytes), each block starts on
    // a line of its own, so a block spans no more lines than it must.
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
                FreeBlock *next = block->next;
                mFree = next;
                ++mInUse;
                mLock.clear(std::memory_order_release);
                // Freed blocks lie cold anywhere in the chunks: the lines of
                // the next one to go are fetched now, for the next birth.
                if (next) {
                    const uintptr_t start = reinterpret_cast<uintptr_t>(next);
                    for (uintptr_t line = start & ~uintptr_t(63); line < start + mBlockSize; line += 64)
                        __builtin_prefetch(reinterpret_cast<const void *>(line), 1);
                }
                return block;
            }
            // None freed (a run's set-up): the next block of the chunk
            // being cut, while it has room; the lines of the one after it
            // are fetched now, for the next take.
            unsigned char *cut = mCut;
            unsigned char *const end = mCutEnd;
            if (size_t(end - cut) >= mBlockSize) {
                unsigned char *const next = cut + mBlockSize;
                mCut = next;
                ++mInUse;
                mLock.clear(std::memory_order_release);
                for (size_t line = 0; line < mBlockSize && size_t(end - next) > line; line += 64)
                    __builtin_prefetch(next + line, 1);
                return cut;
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

    // Blocks taken and not given back, and chunks held with their bytes (for
    // tests).
    size_t blocksInUse() const;
    size_t chunksHeld() const;
    size_t bytesHeld() const;

    // The most chunk bytes kept once every block is free.
    static constexpr size_t kKeptBytes = size_t(32) * 1024 * 1024;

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
    // Once every block is free: the chunks within kKeptBytes, oldest first,
    // are cut again from the start of the oldest; the others go back.
    void shrink();

    size_t mBlockSize;
    // Where a chunk's first block starts: behind the chunk's header, or on
    // the chunk's second line for blocks of whole lines.
    size_t mFirstBlock;
    FreeBlock *mFree = nullptr;
    // The uncut rest of the newest chunk.
    unsigned char *mCut = nullptr;
    unsigned char *mCutEnd = nullptr;
    // The chunks cut from, newest first, and the kept ones not cut again yet,
    // the next to cut first.
    Chunk *mChunks = nullptr;
    Chunk *mSpare = nullptr;
    size_t mChunkCount = 0;
    size_t mBytesHeld = 0;
    size_t mInUse = 0;
    mutable std::atomic_flag mLock = ATOMIC_FLAG_INIT;
};

} // namespace ZylModel
