#pragma once
// A hint to the processor that the memory at the address will be read soon.
// It reads nothing and changes nothing; where the hint is not available it
// does nothing. (The compiler's own prefetch builtin is dropped by the
// optimiser when the address may be null, hence the instruction itself.)

namespace ZylModel {

inline void prefetchLine(const void *address)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(address)));
#elif defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

} // namespace ZylModel
