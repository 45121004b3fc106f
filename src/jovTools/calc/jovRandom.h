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
// lock once for the whole run instead (beginUniformRun).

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
