#pragma once
// Counts calls to the C allocator while a test asks for it. Include this in
// exactly one file of a test program: it replaces malloc, calloc and realloc
// of that program (Qt's containers allocate through malloc, the standard
// containers through operator new, which ends in malloc too). Under a
// sanitizer, which brings its own allocator, nothing is replaced and
// `allocationcount::active` is false.

#include "AllocationCounter.h"

#ifndef VORNIK_TEST_SANITIZED
extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
extern "C" void *__libc_realloc(void *p, std::size_t size);

extern "C" void *malloc(std::size_t size)
{
    if (allocationcount::counting.load(std::memory_order_relaxed))
        allocationcount::allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void *calloc(std::size_t count, std::size_t size)
{
    if (allocationcount::counting.load(std::memory_order_relaxed))
        allocationcount::allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void *realloc(void *p, std::size_t size)
{
    if (allocationcount::counting.load(std::memory_order_relaxed))
        allocationcount::allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
#endif
