#pragma once
// How much more memory a piece of work held at its peak than before it.
//
// Normally that is the growth of the process's peak resident set. Under
// AddressSanitizer the resident set says little: freed memory is kept aside
// (the quarantine, hundreds of megabytes) rather than used again, so any
// work that allocates and frees a lot grows it far beyond what it held at
// once. There the measure is the largest number of heap bytes held at once,
// counted through the sanitizer's allocation hooks.

#include <sys/resource.h>

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VORNIK_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNIK_TEST_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(VORNIK_TEST_ADDRESS_SANITIZER)
extern "C" {
// The sanitizer's allocator interface (not every compiler ships its header).
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                              void (*free_hook)(const volatile void *));
size_t __sanitizer_get_allocated_size(const volatile void *p);
}
#endif

namespace testsupport {

#if defined(VORNIK_TEST_ADDRESS_SANITIZER)
namespace heapcount {

// Bytes held on the heap now (counted from the hooks' installation, so
// it may go below zero as older blocks are freed) and the most since the
// last reset.
inline std::atomic<long long> held{0};
inline std::atomic<long long> most{0};

inline void allocated(const volatile void *, size_t size)
{
    const long long now = held.fetch_add((long long)size, std::memory_order_relaxed) + (long long)size;
    long long seen = most.load(std::memory_order_relaxed);
    while (now > seen && !most.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

inline void freed(const volatile void *block)
{
    // The hook runs before the block is let go, so its size is still known.
    held.fetch_sub((long long)__sanitizer_get_allocated_size(block), std::memory_order_relaxed);
}

inline bool installed()
{
    static const bool done = __sanitizer_install_malloc_and_free_hooks(&allocated, &freed) != 0;
    return done;
}

} // namespace heapcount
#endif

class PeakMemory
{
public:
    // Starts measuring from now.
    PeakMemory()
    {
#if defined(VORNIK_TEST_ADDRESS_SANITIZER)
        mCounting = heapcount::installed();
        mStart = heapcount::held.load();
        heapcount::most.store(mStart);
#else
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        mStart = usage.ru_maxrss;
#endif
    }

    // KiB held at the peak since the start beyond what was held at the start;
    // -1 when it cannot be measured.
    long growthKiB() const
    {
#if defined(VORNIK_TEST_ADDRESS_SANITIZER)
        if (!mCounting)
            return -1;
        return long((heapcount::most.load() - mStart) / 1024);
#else
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return long(usage.ru_maxrss - mStart);
#endif
    }

    // What growthKiB measures, for messages.
    static const char *what()
    {
#if defined(VORNIK_TEST_ADDRESS_SANITIZER)
        return "KiB more heap held at once (counted through the sanitizer's hooks)";
#else
        return "KiB more resident at the peak";
#endif
    }

private:
    long long mStart = 0;
    [[maybe_unused]] bool mCounting = false;
};

} // namespace testsupport
