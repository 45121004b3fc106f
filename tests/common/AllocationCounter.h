#pragma once
// The counter of AllocationCounting.h, for the other files of a test program:
// they switch counting on and off and read the count; exactly one file of the
// program includes AllocationCounting.h, which replaces the allocator.

#include <atomic>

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
