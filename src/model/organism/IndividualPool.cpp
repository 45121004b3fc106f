#include "model/organism/IndividualPool.h"

#include "model/organism/IndividualImp.h"

#include <new>
#include <thread>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define ZYL_POOL_MAPS_CHUNKS 1
#endif

namespace ZylModel {

namespace {

// The first chunk holds about 1900 individuals; each further one is twice
// the one before, up to 4 MB. Pages of a chunk are touched only as its
// blocks are cut.
constexpr size_t kFirstChunkBytes = 256 * 1024;
constexpr size_t kLargestChunkBytes = 4 * 1024 * 1024;

// A chunk starts on a cache line (a mapped one on a page).
constexpr size_t kLineBytes = 64;

// Chunks are mapped straight from the system where it can, so they never
// sit in (and split) the general heap.
void *newChunkMemory(size_t bytes)
{
#ifdef ZYL_POOL_MAPS_CHUNKS
    void *mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    return mapped;
#else
    return ::operator new(bytes, std::align_val_t(kLineBytes));
#endif
}

void freeChunkMemory(void *chunk, size_t bytes)
{
#ifdef ZYL_POOL_MAPS_CHUNKS
    munmap(chunk, bytes);
#else
    (void)bytes;
    ::operator delete(chunk, std::align_val_t(kLineBytes));
#endif
}

} // namespace

struct IndividualPool::Chunk
{
    Chunk *next;
    size_t bytes;
    static constexpr size_t kHeaderBytes = 16;
    unsigned char *at(size_t offset) { return reinterpret_cast<unsigned char *>(this) + offset; }
    unsigned char *end() { return reinterpret_cast<unsigned char *>(this) + bytes; }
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
      mFirstBlock(mBlockSize % kLineBytes == 0 ? kLineBytes : Chunk::kHeaderBytes)
{
    static_assert(sizeof(Chunk) <= Chunk::kHeaderBytes, "the chunk header fits before the blocks");
}

IndividualPool::~IndividualPool()
{
    for (Chunk *list : {mChunks, mSpare}) {
        while (list) {
            Chunk *next = list->next;
            freeChunkMemory(list, list->bytes);
            list = next;
        }
    }
}

void IndividualPool::addChunk()
{
    Chunk *chunk = mSpare;
    if (chunk && chunk->bytes >= mFirstBlock + mBlockSize) {
        mSpare = chunk->next;
    } else {
        size_t bytes = kFirstChunkBytes;
        for (size_t i = 0; i < mChunkCount && bytes < kLargestChunkBytes; ++i)
            bytes *= 2;
        while (bytes < mFirstBlock + mBlockSize)
            bytes *= 2;
        chunk = static_cast<Chunk *>(newChunkMemory(bytes));
        chunk->bytes = bytes;
        ++mChunkCount;
        mBytesHeld += bytes;
    }
    chunk->next = mChunks;
    mChunks = chunk;
    mCut = chunk->at(mFirstBlock);
    mCutEnd = chunk->end();
}

void IndividualPool::shrink()
{
    mFree = nullptr;
    // Oldest first: the chunks cut from (newest first) turned round, then
    // the ones not reached this time.
    Chunk *oldestFirst = nullptr;
    while (mChunks) {
        Chunk *next = mChunks->next;
        mChunks->next = oldestFirst;
        oldestFirst = mChunks;
        mChunks = next;
    }
    Chunk **tail = &oldestFirst;
    while (*tail)
        tail = &(*tail)->next;
    *tail = mSpare;
    mSpare = nullptr;
    // The oldest is cut again now, the next ones kept within the limit.
    mChunks = oldestFirst;
    Chunk *rest = nullptr;
    if (mChunks) {
        rest = mChunks->next;
        mChunks->next = nullptr;
    }
    size_t kept = mChunks ? mChunks->bytes : 0;
    Chunk **spareTail = &mSpare;
    while (rest) {
        Chunk *next = rest->next;
        if (kept + rest->bytes <= kKeptBytes) {
            kept += rest->bytes;
            rest->next = nullptr;
            *spareTail = rest;
            spareTail = &rest->next;
        } else {
            mBytesHeld -= rest->bytes;
            --mChunkCount;
            freeChunkMemory(rest, rest->bytes);
        }
        rest = next;
    }
    mCut = mChunks ? mChunks->at(mFirstBlock) : nullptr;
    mCutEnd = mChunks ? mChunks->end() : nullptr;
}

void *IndividualPool::take()
{
    Guard guard(*this);
    void *block;
    if (mFree) {
        block = mFree;
        mFree = mFree->next;
    } else {
        if (size_t(mCutEnd - mCut) < mBlockSize)
            addChunk();
        block = mCut;
        mCut += mBlockSize;
        // Blocks are cut in turn (a run's set-up makes thousands): the lines
        // of the next one are fetched now, for the next take.
        for (size_t line = 0; line < mBlockSize && size_t(mCutEnd - mCut) > line; line += kLineBytes)
            __builtin_prefetch(mCut + line, 1);
    }
    ++mInUse;
    return block;
}

void IndividualPool::give(void *block)
{
    if (!block)
        return;
    Guard guard(*this);
    auto *freed = static_cast<FreeBlock *>(block);
    freed->next = mFree;
    mFree = freed;
    if (--mInUse == 0)
        shrink();
}

void IndividualPool::giveAll(void *const *blocks, size_t count)
{
    if (count == 0)
        return;
    Guard guard(*this);
    FreeBlock *free = mFree;
    for (size_t i = 0; i < count; ++i) {
        auto *freed = static_cast<FreeBlock *>(blocks[i]);
        freed->next = free;
        free = freed;
    }
    mFree = free;
    // Only the last can bring the count to nought: the others were in use
    // until then.
    mInUse -= count;
    if (mInUse == 0)
        shrink();
}

size_t IndividualPool::blocksInUse() const
{
    Guard guard(*this);
    return mInUse;
}

size_t IndividualPool::chunksHeld() const
{
    Guard guard(*this);
    return mChunkCount;
}

size_t IndividualPool::bytesHeld() const
{
    Guard guard(*this);
    return mBytesHeld;
}

IndividualPool &IndividualPool::individuals()
{
    // Never destroyed: individuals may still be freed while the program
    // ends.
    static IndividualPool *pool = new IndividualPool(sizeof(IndividualImp));
    return *pool;
}

} // namespace ZylModel
