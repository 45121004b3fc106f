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

// For a body that works on the generator's state itself: calls
// scripted(uniform) as withUniformRun would when a scripted source is in
// place, else generator(run) with a run of the program's generator held for
// the whole call. The body works on the run's state in its own locals
// (jovUniformRun::draw, QuickDraws) and gives it back with run.restore() on
// every way out; the rules of DrawRun apply.
template <class Scripted, class Generator>
decltype(auto) withScriptedOrRun(Scripted &&scripted, Generator &&generator)
{
    if (const UniformSource source = detail::sSource.load(std::memory_order_relaxed))
        return scripted([source]() { return source(); });
    jovUniformRun run;
    return generator(run);
}

// The same draws as jovUniformRun::draw for a loop that takes many of them
// one after the other, with the slow links taken out of the chain from one
// draw to the next. The recurrence's values are worked out two ahead
// (next2 is the current value times the multiplier squared, so each
// multiplication has two draws' time), and the run's table is laid out as
// slots that each hold a value and a pointer to the slot that value picks
// once it is drawn, so that finding the next slot is one load. The caller
// keeps the state in its own locals (which the compiler can hold in
// registers, the slots on its stack): start(), next() for each draw,
// finish(); seed and the table step exactly as jovUniformRun::draw steps
// the run's seed and table, and the value next() answers is the run's last.
struct QuickDraws
{
    struct Slot
    {
        Slot *link;
        int64_t value;
    };

    // Answers the slot the next draw takes.
    static Slot *start(int64_t seed, int64_t last, const int64_t *table, Slot *slots, int64_t &next1,
                       int64_t &next2)
    {
        for (int i = 0; i < 32; ++i)
            slots[i] = Slot{&slots[table[i] >> 26], table[i]};
        next1 = timesModulo(seed, 16807);
        next2 = timesModulo(next1, 16807);
        return &slots[last >> 26];
    }

    static int64_t next(int64_t &seed, int64_t &next1, int64_t &next2, Slot *&current, Slot *slots)
    {
        seed = next1;
        next1 = next2;
        next2 = timesModulo(seed, kSquare);
        Slot *const slot = current;
        const int64_t drawn = slot->value;
        current = slot->link;
        slot->value = seed;
        slot->link = &slots[seed >> 26];
        return drawn;
    }

    static void finish(const Slot *slots, int64_t *table)
    {
        for (int i = 0; i < 32; ++i)
            table[i] = slots[i].value;
    }

    // x times a modulo 2^31 - 1 for x and a in 1 .. 2^31 - 2: the product
    // has at most 62 bits and 2^31 = 1 modulo the modulus, so the high part
    // folds onto the low one and the sum stays below twice the modulus.
    static constexpr int64_t timesModulo(int64_t x, int64_t a)
    {
        const int64_t product = x * a;
        const int64_t folded = (product & 2147483647) + (product >> 31);
        return folded >= 2147483647 ? folded - 2147483647 : folded;
    }
    static constexpr int64_t kSquare = 282475249; // 16807^2 modulo 2^31 - 1
};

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
