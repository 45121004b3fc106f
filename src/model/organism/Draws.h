#pragma once
// The uniform draws of the organism classes. They come from the program's one
// random generator; a test may put a scripted source in its place so that the
// outcome of each draw is known.

#include "jovTools/calc/jovRandom.h"

#include <atomic>
#include <new>

namespace ZylModel {
namespace Draws {

using UniformSource = float (*)();

namespace detail {
// The scripted source in place of the program's generator; null for none.
extern std::atomic<UniformSource> sSource;
} // namespace detail

// The next uniform value in [0, 1).
inline float random01()
{
    const UniformSource source = detail::sSource.load(std::memory_order_relaxed);
    return source ? source() : jovRandom::random01();
}
// Two draws in a row, first then second: what two calls of random01()
// give, the program's generator held once for both.
inline void random01Pair(float &first, float &second)
{
    if (const UniformSource source = detail::sSource.load(std::memory_order_relaxed)) {
        first = source();
        second = source();
        return;
    }
    jovRandom::random01Pair(first, second);
}
// The same index from a given uniform value.
inline unsigned int indexFrom(float uniform, unsigned int n)
{
    const unsigned int value = (unsigned int)(uniform * float(n));
    return value >= n ? 0 : value;
}
// random01() x n truncated, 0 when that reaches n (so 0 for n = 0).
inline unsigned int randomInt(unsigned int n)
{
    return indexFrom(random01(), n);
}

// Null restores the program's generator.
void setUniformSource(UniformSource source);

// A run of draws taken one after the other on one thread (a shuffle): the
// program's generator is held once for the whole run instead of once per
// draw; a scripted source is asked draw by draw as usual. Each draw gives
// what random01() or randomInt() would have given in its place. While a run
// is alive its thread draws through the run only (any other draw would wait
// for ever), so the run covers plain arithmetic and no calls out.
class DrawRun
{
public:
    DrawRun() : mSource(detail::sSource.load(std::memory_order_relaxed))
    {
        if (!mSource)
            new (mRunSpace) jovUniformRun();
    }
    ~DrawRun()
    {
        if (!mSource)
            run().~jovUniformRun();
    }
    DrawRun(const DrawRun &) = delete;
    DrawRun &operator=(const DrawRun &) = delete;

    float random01() { return mSource ? mSource() : run().next(); }
    unsigned int randomInt(unsigned int n) { return indexFrom(random01(), n); }

private:
    jovUniformRun &run() { return *std::launder(reinterpret_cast<jovUniformRun *>(mRunSpace)); }

    UniformSource mSource;
    // The generator's run, made only when no scripted source is in place.
    alignas(jovUniformRun) unsigned char mRunSpace[sizeof(jovUniformRun)];
};

// Calls body(uniform) once, where uniform() gives the next uniform value as
// random01() would: a call of the scripted source when one is in place, else
// a draw of a run of the program's generator held for the whole call (the
// rules of DrawRun apply). The body is made once for each case, so the
// generator's arithmetic is inline in the body's loop.
template <class Body>
decltype(auto) withUniformRun(Body &&body)
{
    if (const UniformSource source = detail::sSource.load(std::memory_order_relaxed))
        return body([source]() { return source(); });
    jovUniformRun run;
    int64_t seed = run.seed();
    int64_t last = run.last();
    int64_t *const table = run.table();
    // Given back on every way out, so the run ends with the state it reached.
    struct Restore
    {
        jovUniformRun &run;
        int64_t &seed;
        int64_t &last;
        ~Restore() { run.restore(seed, last); }
    } restore{run, seed, last};
    return body([&seed, &last, table]() { return jovUniformRun::draw(seed, last, table); });
}

// The entry a draw that ran past the running sum falls back to: lastNonZero
// when the miss comes from rounding only, else -1.
int roundingFallback(float sum, float r, int lastNonZero);

// The index of the first weight whose running sum reaches r, in table order.
// When r lies past the total only because of float rounding (the total is
// within a few units of the last place of 1 and r is below 1), the last entry
// with a non-zero weight; otherwise -1 (also for an empty or all-zero table).
int cumulativePick(const float *weights, int count, float r);

// The same over weights read through weightAt(i), so callers need no array.
template <class WeightAt>
int cumulativePickBy(int count, float r, WeightAt weightAt)
{
    float sum = 0.0f;
    int lastNonZero = -1;
    for (int i = 0; i < count; ++i) {
        const float weight = weightAt(i);
        sum += weight;
        if (weight != 0.0f)
            lastNonZero = i;
        if (sum >= r)
            return i;
    }
    return roundingFallback(sum, r, lastNonZero);
}

} // namespace Draws
} // namespace ZylModel
