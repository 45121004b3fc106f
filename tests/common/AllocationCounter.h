#pragma once
// The counters of the allocation-counting tests, for the test files of a
// program other than the one file that includes AllocationCounting.h (which
// replaces the allocator and counts into these).

#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define VORNIK_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORNIK_TEST_SANITIZED 1
#endif

namespace allocationcount {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};
#ifdef VORNIK_TEST_SANITIZED
constexpr bool active = false;
#else
constexpr bool active = true;
#endif
} // namespace allocationcount
