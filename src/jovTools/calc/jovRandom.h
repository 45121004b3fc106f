#pragma once
// The program's one random generator: static operations over one process-wide
// state. A minimal-standard recurrence behind a 32-entry shuffle table gives the
// uniform draws; every other draw is built from them. The same seed always gives
// the same sequence.
//
// Each operation holds a lock on the shared state for its whole duration, so
// draws from the model's worker threads and from the main thread never see the
// state half-changed, and one operation's draws are never interleaved with
// another's. A long run of uniform draws on one thread (a shuffle) can take the
// lock once for the whole run instead (beginUniformRun, or jovUniformRun with
// the arithmetic inline in the caller).

#include <cstdint>

namespace jovTools {
class jovMatrix;
}

class jovRandom
{
public:
    jovRandom() = delete;

    // Restarts the sequence from |seed|. Seeds are taken modulo 2147483647; a
    // seed that comes to 0 there is replaced by 1.
    static void initRandSeed(long seed);

    // Uniform in the open interval (0, 1).
    static float random01();
    // Two uniform draws under one hold of the lock: first and second are what
    // two calls of random01() in a row would give.
    static void random01Pair(float &first, float &second);
    // Uniform whole number in 0 .. n - 1 (0 when n is 0 or 1).
    static unsigned int randomInt(unsigned int n);
    static unsigned long randomLong(unsigned long n);
    // a + u * (b - a) for one uniform u.
    static float randomFloat(float a, float b);
    // Normal deviate (polar method; the second deviate of each pair is kept
    // unscaled for the next call).
    static float randomNormal(float mean, float sd);
    // Number of successes in n trials of probability p.
    static int randomBinomial(int n, float p);
    // ln(gamma(x)) for x > 0 (six-term series, single precision).
    static float gammln(float x);
    // Shuffles the first n values in place with at most count swaps from the
    // front: count >= n - 1 gives a full shuffle, a smaller count a random ordered
    // sample of count values in the first places.
    static void randomize(unsigned long n, unsigned long *values, unsigned long count);
    // Writes count draws of the multivariate normal distribution with covariance
    // cov (n x n) and mean (n x 1) into the rows of out (count x n).
    static void randomMultivariateNormal(int count, const jovTools::jovMatrix &cov,
                                         const jovTools::jovMatrix &mean, jovTools::jovMatrix &out);
    // Puts an independent standard normal deviate into column 0 of every row.
    static void draw(jovTools::jovMatrix &m);
    // Approximate standard normal quantile of p.
    static double inverseNormalDensity(double p);

    // A run of uniform draws under one hold of the lock: between
    // beginUniformRun() and endUniformRun() each uniformInRun() gives what
    // random01() would have given at that point of the sequence, without taking
    // the lock again. Other threads wait until the run ends. During a run its
    // thread must draw through uniformInRun() only (any other operation would
    // wait for ever), so a run holds plain arithmetic and no calls out; keep it
    // short and end it on every path.
    static void beginUniformRun();
    static float uniformInRun();
    static void endUniformRun();
};

// A run of uniform draws taken one after the other on one thread (a shuffle),
// with the recurrence inline in the caller: the generator is held from
// construction to destruction and its state is worked on in a copy meanwhile,
// so next() is plain arithmetic. Each next() gives what jovRandom::random01()
// would have given at that point of the sequence. Other threads wait until the
// run ends; the run's own thread must not draw by any other way meanwhile (it
// would wait for ever), so a run holds plain arithmetic and no calls out.
class jovUniformRun
{
public:
    jovUniformRun();
    ~jovUniformRun();
    jovUniformRun(const jovUniformRun &) = delete;
    jovUniformRun &operator=(const jovUniformRun &) = delete;

    float next() { return draw(mSeed, mLast, mTable); }

    // The run's state for a loop that keeps it in local variables (which the
    // compiler can hold in registers) and gives it back by restore() before
    // the run ends; draw() steps it.
    int64_t seed() const { return mSeed; }
    int64_t last() const { return mLast; }
    int64_t *table() { return mTable; }
    void restore(int64_t seed, int64_t last)
    {
        mSeed = seed;
        mLast = last;
    }

    // One draw: the recurrence's next value (seed x 16807 modulo 2^31 - 1,
    // the high part of the product folded onto the low one since 2^31 = 1
    // modulo the modulus) goes into the slot the last drawn value picks, and
    // the value that was there is drawn.
    static float draw(int64_t &seed, int64_t &last, int64_t *table)
    {
        const int64_t product = seed * 16807;
        const int64_t folded = (product & 2147483647) + (product >> 31);
        seed = folded >= 2147483647 ? folded - 2147483647 : folded;
        const int64_t j = last >> 26;
        last = table[j];
        table[j] = seed;
        return scaled(last);
    }

    // The uniform value of a drawn value of the recurrence (1 .. 2^31 - 2):
    // value / (2^31 - 1) rounded to float, held below 1. The values from
    // kCapFrom on are exactly those whose rounded float lies above
    // 0.99999988; they give the largest float below 1 instead.
    static float scaled(int64_t value)
    {
        // The values from kCapFrom on round to 1; every other value rounds
        // to at most the cap, so taking the smaller caps exactly those.
        const float rounded = static_cast<float>(static_cast<double>(value) * 4.656612875245797e-10);
        return rounded < 0.99999988079071044921875f ? rounded : 0.99999988079071044921875f;
    }
    static constexpr int64_t kCapFrom = 2147483328;

private:
    int64_t mSeed;
    int64_t mLast;
    int64_t mTable[32];
};
