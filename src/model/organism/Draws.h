#pragma once
// The uniform draws of the organism classes. They come from the program's one
// random generator; a test may put a scripted source in its place so that the
// outcome of each draw is known.

#include "jovTools/calc/jovRandom.h"

namespace ZylModel {
namespace Draws {

using UniformSource = float (*)();

// The next uniform value in [0, 1).
float random01();
// random01() x n truncated, 0 when that reaches n (so 0 for n = 0).
unsigned int randomInt(unsigned int n);
// The same index from a given uniform value.
inline unsigned int indexFrom(float uniform, unsigned int n)
{
    const unsigned int value = (unsigned int)(uniform * float(n));
    return value >= n ? 0 : value;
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
    DrawRun();
    ~DrawRun();
    DrawRun(const DrawRun &) = delete;
    DrawRun &operator=(const DrawRun &) = delete;

    float random01() { return mSource ? mSource() : jovRandom::uniformInRun(); }
    unsigned int randomInt(unsigned int n) { return indexFrom(random01(), n); }

private:
    UniformSource mSource;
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
