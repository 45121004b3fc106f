#include "model/organism/IndividualPool.h"

#include "model/organism/IndividualImp.h"

#include <new>
#include <thread>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define ZYL_POOL_MAPS_SLABS 1
#endif

namespace ZylModel {

namespace {

constexpr size_t kSlabBytes = 64 * 1024;

// Slabs are mapped straight from the system where it can: aligned to their
// size without a heap chunk around them, so a slab costs exactly its own
// pages.
void *newSlabMemory()
{
#ifdef ZYL_POOL_MAPS_SLABS
    void *mapped = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kSlabBytes - 1) & ~uintptr_t(kSlabBytes - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const uintptr_t after = aligned + kSlabBytes;
    const uintptr_t end = start + 2 * kSlabBytes;
    if (end > after)
        munmap(reinterpret_cast<void *>(after), end - after);
    return reinterpret_cast<void *>(aligned);
#else
    return ::operator new(kSlabBytes, std::align_val_t(kSlabBytes));
#endif
}

void freeSlabMemory(void *slab)
{
#ifdef ZYL_POOL_MAPS_SLABS
    munmap(slab, kSlabBytes);
#else
    ::operator delete(slab, std::align_val_t(kSlabBytes));
#endif
}

} // namespace

// A slab starts with this header; its blocks follow. Slabs are aligned to
// their size, so a block finds its slab by clearing the low bits.
struct IndividualPool::Slab
{
    Slab *prev = nullptr;
    Slab *next = nullptr;
    FreeBlock *free = nullptr;
    uint32_t live = 0;
    // Blocks handed out at least once (the rest were never touched).
    uint32_t cut = 0;

    unsigned char *blocks() { return reinterpret_cast<unsigned char *>(this) + kHeaderBytes; }
    static constexpr size_t kHeaderBytes = 32;
};

class IndividualPool::Guard
{
public:
    explicit Guard(const IndividualPool &pool) : mFlag(pool.mLock)
    {
        for (int spins = 0; mFlag.test_and_set(std::memory_order_acquire); ++spins) {
            if (spins > 64)
                std::this_thread::yield();
        }
    }
    ~Guard() { mFlag.clear(std::memory_order_release); }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;

private:
    std::atomic_flag &mFlag;
};

IndividualPool::IndividualPool(size_t blockSize)
    : mBlockSize(blockSize < sizeof(FreeBlock) ? sizeof(FreeBlock) : (blockSize + 7) & ~size_t(7)),
      mBlocksPerSlab(0)
{
    static_assert(sizeof(Slab) <= Slab::kHeaderBytes, "the slab header fits before the blocks");
    if (mBlockSize <= kSlabBytes - Slab::kHeaderBytes)
        mBlocksPerSlab = (kSlabBytes - Slab::kHeaderBytes) / mBlockSize;
}

IndividualPool::~IndividualPool()
{
    for (Slab *list : {mOpen, mFull}) {
        while (list) {
            Slab *next = list->next;
            list->~Slab();
            freeSlabMemory(list);
            list = next;
        }
    }
    if (mSpare) {
        mSpare->~Slab();
        freeSlabMemory(mSpare);
    }
}

void IndividualPool::unlink(Slab *&list, Slab *slab)
{
    if (slab->prev)
        slab->prev->next = slab->next;
    else
        list = slab->next;
    if (slab->next)
        slab->next->prev = slab->prev;
    slab->prev = slab->next = nullptr;
}

void IndividualPool::link(Slab *&list, Slab *slab)
{
    slab->prev = nullptr;
    slab->next = list;
    if (list)
        list->prev = slab;
    list = slab;
}

IndividualPool::Slab *IndividualPool::openSlab()
{
    if (mOpen)
        return mOpen;
    Slab *slab = mSpare;
    mSpare = nullptr;
    if (!slab) {
        if (mBlocksPerSlab == 0)
            throw std::bad_alloc();
        slab = new (newSlabMemory()) Slab();
        ++mSlabs;
    }
    link(mOpen, slab);
    return slab;
}

void *IndividualPool::take()
{
    Guard guard(*this);
    Slab *slab = openSlab();
    void *block;
    if (slab->free) {
        block = slab->free;
        slab->free = slab->free->next;
    } else {
        block = slab->blocks() + size_t(slab->cut) * mBlockSize;
        ++slab->cut;
    }
    ++slab->live;
    ++mInUse;
    if (slab->live == mBlocksPerSlab) {
        unlink(mOpen, slab);
        link(mFull, slab);
    }
    return block;
}

void IndividualPool::give(void *block)
{
    if (!block)
        return;
    Guard guard(*this);
    auto *slab = reinterpret_cast<Slab *>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kSlabBytes - 1));
    if (slab->live == mBlocksPerSlab) {
        unlink(mFull, slab);
        link(mOpen, slab);
    }
    auto *freed = static_cast<FreeBlock *>(block);
    freed->next = slab->free;
    slab->free = freed;
    --slab->live;
    --mInUse;
    if (slab->live > 0)
        return;
    unlink(mOpen, slab);
    if (!mSpare) {
        // Kept as new: its blocks are cut again from the start.
        slab->free = nullptr;
        slab->cut = 0;
        mSpare = slab;
        return;
    }
    --mSlabs;
    slab->~Slab();
    freeSlabMemory(slab);
}

size_t IndividualPool::blocksInUse() const
{
    Guard guard(*this);
    return mInUse;
}

size_t IndividualPool::slabsHeld() const
{
    Guard guard(*this);
    return mSlabs;
}

IndividualPool &IndividualPool::individuals()
{
    // Never destroyed: individuals may still be freed while the program
    // ends.
    static IndividualPool *pool = new IndividualPool(sizeof(IndividualImp));
    return *pool;
}

} // namespace ZylModel
