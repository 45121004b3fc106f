#pragma once
// Small helpers for comparing and reading runs of bytes in place, kept
// inline for the readers that call them for every name and value.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace jovTools {
namespace bytes {

inline uint64_t load8(const char *p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline uint32_t load4(const char *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Whether the n bytes at a and at b are the same. Runs up to 32 bytes are
// compared as words read from both ends (they may overlap); longer ones by memcmp.
[[gnu::always_inline]] inline bool equal(const char *a, const char *b, size_t n)
{
    if (n >= 8) {
        if (n > 32)
            return std::memcmp(a, b, n) == 0;
        if (n > 16 && (load8(a + 8) != load8(b + 8) || load8(a + n - 16) != load8(b + n - 16)))
            return false;
        return load8(a) == load8(b) && load8(a + n - 8) == load8(b + n - 8);
    }
    if (n >= 4)
        return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Scanning eight bytes at a time: a word read from memory holds its first
// byte lowest (little-endian machines; elsewhere callers scan byte by byte).
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kWordScan = true;
#else
constexpr bool kWordScan = false;
#endif

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Marks (the high bit of a byte) the bytes of the word equal to c. The
// lowest mark is always right; marks above it may be false ones.
inline uint64_t marksEqual(uint64_t word, unsigned char c)
{
    const uint64_t x = word ^ (kOnes * c);
    return (x - kOnes) & ~x & kHighs;
}

// Marks the bytes of the word below n (n at most 128), as marksEqual.
inline uint64_t marksBelow(uint64_t word, unsigned char n)
{
    return (word - kOnes * n) & ~word & kHighs;
}

// The place of the lowest marked byte; marks is not 0.
inline size_t firstMarked(uint64_t marks)
{
    return size_t(__builtin_ctzll(marks)) >> 3;
}

} // namespace bytes
} // namespace jovTools
