#include "jovTools/calc/jovMatrix.h"
#include "jovTools/calc/jovRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

using jovTools::jovMatrix;

namespace {

// Reference values were computed independently, step by step from the
// generator's definition (minimal-standard recurrence, 32-entry shuffle table,
// float rounding where the generator rounds).

std::vector<float> uniforms(int count)
{
    std::vector<float> v;
    for (int i = 0; i < count; ++i)
        v.push_back(jovRandom::random01());
    return v;
}

// Any earlier normal draw may have left a spare deviate waiting (reseeding
// keeps it); this consumes it so that the next normal draw starts a new pair.
void clearSpareNormal()
{
    jovRandom::initRandSeed(1);
    const float first = jovRandom::random01();
    jovRandom::initRandSeed(1);
    jovRandom::randomNormal(0.0f, 1.0f);
    if (jovRandom::random01() != first)
        jovRandom::randomNormal(0.0f, 1.0f); // a new pair was made: take its spare
}

const std::vector<float> kSeedOne = {0.4159993529319763f, 0.09196489304304123f, 0.7564104795455933f,
                                     0.5297002196311951f, 0.9304364919662476f,  0.3835020661354065f,
                                     0.653918981552124f,  0.06684223562479019f, 0.7226604223251343f,
                                     0.6711493730545044f};

// Without seeding, the sequence is that of seed 1. Checked in a fresh process,
// since other tests in this program have drawn already.
TEST(Random, UnseededSequenceIsThatOfSeedOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(uniforms(10) == kSeedOne ? 0 : 1), ::testing::ExitedWithCode(0), "");
    jovRandom::initRandSeed(1);
    EXPECT_EQ(uniforms(10), kSeedOne);
}

TEST(Random, SeedsGiveTheirSequencesDigitForDigit)
{
    struct Case { long seed; std::vector<float> first; };
    const Case cases[] = {
        {12345, {0.9231205582618713f, 0.3331466019153595f, 0.19788841903209686f, 0.9494217038154602f, 0.7838003635406494f}},
        {-12345, {0.9231205582618713f, 0.3331466019153595f, 0.19788841903209686f, 0.9494217038154602f, 0.7838003635406494f}},
        {1700000000, {0.22908924520015717f, 0.5207094550132751f, 0.03729782626032829f, 0.40787968039512634f, 0.2878507673740387f}},
        {42, {0.4719730019569397f, 0.5390093922615051f, 0.7370190024375916f, 0.18827413022518158f, 0.9935095906257629f}},
    };
    for (const Case &c : cases) {
        jovRandom::initRandSeed(c.seed);
        EXPECT_EQ(uniforms(5), c.first) << "seed " << c.seed;
    }
}

TEST(Random, ReseedingRestartsTheSequence)
{
    jovRandom::initRandSeed(777);
    const std::vector<float> first = uniforms(50);
    uniforms(13);
    jovRandom::initRandSeed(777);
    EXPECT_EQ(uniforms(50), first);
}

TEST(Random, ReseedingDropsTheSpareNormal)
{
    // A seed gives its run whatever was drawn before: a normal deviate left
    // waiting under the old seed is not handed out under the new one.
    jovRandom::initRandSeed(42);
    const float first = jovRandom::randomNormal(10.0f, 2.0f);
    const float second = jovRandom::randomNormal(10.0f, 2.0f);
    jovRandom::initRandSeed(42);
    EXPECT_EQ(jovRandom::randomNormal(10.0f, 2.0f), first);
    jovRandom::initRandSeed(42);
    EXPECT_EQ(jovRandom::randomNormal(10.0f, 2.0f), first);
    EXPECT_EQ(jovRandom::randomNormal(10.0f, 2.0f), second);
}

TEST(Random, SeedZeroAndOutOfRangeSeedsStillDraw)
{
    jovRandom::initRandSeed(1);
    const std::vector<float> seedOne = uniforms(5);

    // Zero (and the modulus itself, which reduces to zero) map to seed 1.
    for (long seed : {0L, 2147483647L, -2147483647L}) {
        jovRandom::initRandSeed(seed);
        EXPECT_EQ(uniforms(5), seedOne) << seed;
    }
    clearSpareNormal();
    jovRandom::initRandSeed(0);
    const float n = jovRandom::randomNormal(0.0f, 1.0f); // used to loop for ever
    EXPECT_TRUE(std::isfinite(n));
    jovRandom::randomNormal(0.0f, 1.0f);

    // Seeds beyond the recurrence's range are reduced, never left to leave it.
    jovRandom::initRandSeed(5);
    const std::vector<float> seedFive = uniforms(5);
    jovRandom::initRandSeed(2147483647L + 5L);
    EXPECT_EQ(uniforms(5), seedFive);
    for (long seed : {LONG_MIN, LONG_MAX, 4102444800L /* a time in 2100 */}) {
        jovRandom::initRandSeed(seed);
        for (float u : uniforms(2000)) {
            ASSERT_GT(u, 0.0f) << seed;
            ASSERT_LT(u, 1.0f) << seed;
        }
    }
}

TEST(Random, UniformStaysInsideTheOpenInterval)
{
    jovRandom::initRandSeed(31337);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        const float u = jovRandom::random01();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_GT(lo, 0.0f);
    EXPECT_LE(hi, 0.99999988079071044921875f);
}

TEST(Random, IntegerDraws)
{
    jovRandom::initRandSeed(42);
    std::vector<unsigned int> dice;
    for (int i = 0; i < 10; ++i)
        dice.push_back(jovRandom::randomInt(6));
    EXPECT_EQ(dice, (std::vector<unsigned int>{2, 3, 4, 1, 5, 3, 0, 4, 1, 0}));

    jovRandom::initRandSeed(1234567);
    const unsigned long big = 1000000000000UL;
    EXPECT_EQ(jovRandom::randomLong(big), 424409595904UL);
    EXPECT_EQ(jovRandom::randomLong(big), 819287883776UL);

    jovRandom::initRandSeed(9);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(jovRandom::randomInt(0), 0u);
        ASSERT_EQ(jovRandom::randomInt(1), 0u);
        ASSERT_EQ(jovRandom::randomLong(0), 0ul);
        for (unsigned int n : {2u, 3u, 7u, 100u, 16777219u, 4294967295u})
            ASSERT_LT(jovRandom::randomInt(n), n);
    }
}

TEST(Random, RangeDrawsAllowReversedBounds)
{
    jovRandom::initRandSeed(3);
    EXPECT_EQ(jovRandom::randomFloat(5.0f, 2.0f), 2.306252956390381f);
    EXPECT_EQ(jovRandom::randomFloat(5.0f, 2.0f), 3.3252525329589844f);
    EXPECT_EQ(jovRandom::randomFloat(5.0f, 2.0f), 2.6992101669311523f);
}

TEST(Random, NormalKeepsAnUnscaledSpareForTheNextCall)
{
    clearSpareNormal();
    jovRandom::initRandSeed(42);
    EXPECT_EQ(jovRandom::randomNormal(10.0f, 2.0f), 14.972112655639648f);
    // The spare is -1.786151647567749 and takes this call's mean and deviation,
    // drawing no uniform number: the next uniform is the third of the sequence.
    EXPECT_EQ(jovRandom::randomNormal(100.0f, 10.0f), 82.13848114013672f);
    EXPECT_EQ(jovRandom::random01(), 0.7370190024375916f);

    jovRandom::initRandSeed(42);
    const float expected[] = {14.972112655639648f, 6.427696704864502f, 8.425982475280762f, 11.196795463562012f};
    for (float e : expected)
        EXPECT_EQ(jovRandom::randomNormal(10.0f, 2.0f), e);

    // Zero deviation gives the mean; a negative one mirrors the deviate.
    clearSpareNormal();
    jovRandom::initRandSeed(42);
    EXPECT_EQ(jovRandom::randomNormal(3.0f, 0.0f), 3.0f);
    EXPECT_EQ(jovRandom::randomNormal(10.0f, -2.0f), 10.0f + 2.0f * 1.786151647567749f);
}

TEST(Random, BinomialSequencesInEachRegime)
{
    struct Case { int n; float p; std::vector<int> expected; };
    const Case cases[] = {
        {10, 0.3f, {2, 4, 0, 3, 1}},           // direct trials
        {30, 0.02f, {0, 0, 1, 1, 2}},          // product method
        {100, 0.3f, {32, 20, 34, 28, 33}},     // rejection
        {100, 0.7f, {68, 80, 66, 72, 67}},     // n minus a draw for 0.3
        {1000, 0.5f, {509, 466, 515, 493, 512}},
    };
    for (const Case &c : cases) {
        jovRandom::initRandSeed(7);
        std::vector<int> got;
        for (size_t i = 0; i < c.expected.size(); ++i)
            got.push_back(jovRandom::randomBinomial(c.n, c.p));
        EXPECT_EQ(got, c.expected) << c.n << " trials, p " << c.p;
    }
}

TEST(Random, BinomialBoundariesAndDrawCounts)
{
    jovRandom::initRandSeed(11);
    for (int n : {0, 1, 24, 25, 100, 1000}) {
        EXPECT_EQ(jovRandom::randomBinomial(n, 0.0f), 0) << n;
        EXPECT_EQ(jovRandom::randomBinomial(n, 1.0f), n) << n;
    }
    // 24 trials draw 24 uniforms.
    jovRandom::initRandSeed(5);
    const std::vector<float> seq = uniforms(26);
    jovRandom::initRandSeed(5);
    EXPECT_EQ(jovRandom::randomBinomial(24, 0.3f), 7);
    EXPECT_EQ(jovRandom::random01(), seq[24]);
    // 25 trials with a small mean use the product method: one draw here.
    jovRandom::initRandSeed(5);
    EXPECT_EQ(jovRandom::randomBinomial(25, 0.02f), 0);
    EXPECT_EQ(jovRandom::random01(), seq[1]);
    // A probability that is not a number draws nothing.
    jovRandom::initRandSeed(5);
    EXPECT_EQ(jovRandom::randomBinomial(100, std::nanf("")), 0);
    EXPECT_EQ(jovRandom::random01(), seq[0]);
}

TEST(Random, LogGamma)
{
    struct Case { float x; float expected; };
    const Case cases[] = {
        {0.5f, 0.5723650455474854f}, {1.0f, 1.8857573991226673e-07f}, {2.0f, -9.509173892752187e-09f},
        {5.0f, 3.178054094314575f},  {10.0f, 12.801827430725098f},    {101.0f, 363.7393798828125f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jovRandom::gammln(c.x), c.expected) << c.x;
}

TEST(Random, ShuffleFromTheFront)
{
    std::vector<unsigned long> v(10);
    for (unsigned long i = 0; i < 10; ++i)
        v[i] = i;
    jovRandom::initRandSeed(99);
    jovRandom::randomize(v.size(), v.data(), 4294967295UL);
    EXPECT_EQ(v, (std::vector<unsigned long>{8, 3, 5, 4, 6, 7, 9, 2, 1, 0}));

    for (unsigned long i = 0; i < 10; ++i)
        v[i] = i;
    jovRandom::initRandSeed(99);
    jovRandom::randomize(v.size(), v.data(), 3);
    EXPECT_EQ(v, (std::vector<unsigned long>{8, 3, 5, 1, 4, 2, 6, 7, 0, 9}));

    // One value or no swaps: nothing moves and nothing is drawn.
    jovRandom::initRandSeed(99);
    const float next = jovRandom::random01();
    jovRandom::initRandSeed(99);
    unsigned long one = 17;
    jovRandom::randomize(1, &one, 5);
    jovRandom::randomize(10, v.data(), 0);
    EXPECT_EQ(one, 17ul);
    EXPECT_EQ(v, (std::vector<unsigned long>{8, 3, 5, 1, 4, 2, 6, 7, 0, 9}));
    EXPECT_EQ(jovRandom::random01(), next);
}

TEST(Random, InverseNormalDensity)
{
    struct Case { double p; double expected; };
    const Case cases[] = {
        {0.975, 1.9603949169253396}, {0.025, -1.96039491692534}, {0.5, 1.0100667546808495e-07}, {0.8, 0.841456717354784},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(jovRandom::inverseNormalDensity(c.p), c.expected, 1e-12) << c.p;
}

TEST(Random, MultivariateNormalUsesCholeskyFactorAndQuantiles)
{
    jovMatrix cov(2, 2);
    cov.set(0, 0, 4.0);
    cov.set(0, 1, 2.0);
    cov.set(1, 0, 2.0);
    cov.set(1, 1, 3.0);
    jovMatrix mean(2, 1);
    mean.set(0, 0, 1.0);
    mean.set(1, 0, -1.0);
    jovMatrix out(2, 2);

    jovRandom::initRandSeed(2);
    const std::vector<float> seq = uniforms(5);

    jovRandom::initRandSeed(2);
    jovRandom::randomMultivariateNormal(2, cov, mean, out);
    EXPECT_NEAR(out.get(0, 0), 0.18848660853732024, 1e-12);
    EXPECT_NEAR(out.get(0, 1), -1.754754001104642, 1e-12);
    EXPECT_NEAR(out.get(1, 0), -0.00315700510581296, 1e-12);
    EXPECT_NEAR(out.get(1, 1), -0.203736231343284, 1e-12);
    // Four uniforms were drawn.
    EXPECT_EQ(jovRandom::random01(), seq[4]);

    // A spare normal left waiting is neither used nor cleared by the draw.
    jovRandom::initRandSeed(8);
    jovRandom::randomNormal(0.0f, 1.0f);
    const float spare = jovRandom::randomNormal(0.0f, 1.0f);
    jovRandom::initRandSeed(8);
    jovRandom::randomNormal(0.0f, 1.0f);
    jovRandom::randomMultivariateNormal(2, cov, mean, out);
    EXPECT_EQ(jovRandom::randomNormal(0.0f, 1.0f), spare);
}

// Draws from several threads at once: every operation is atomic, so the draws
// taken together are exactly the single-threaded sequence, only shared out.
TEST(Random, ConcurrentDrawsShareOneIntactSequence)
{
    const int perThread = 100000;
    const int threads = 4;

    jovRandom::initRandSeed(2024);
    std::vector<float> singleUniform = uniforms(perThread * threads);
    jovRandom::initRandSeed(2024);
    std::vector<float> parallelUniform;
    {
        std::vector<std::vector<float>> parts(threads);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&parts, t, perThread] {
                parts[t].reserve(perThread);
                for (int i = 0; i < perThread; ++i)
                    parts[t].push_back(jovRandom::random01());
            });
        }
        for (std::thread &th : pool)
            th.join();
        for (const std::vector<float> &p : parts)
            parallelUniform.insert(parallelUniform.end(), p.begin(), p.end());
    }
    std::sort(singleUniform.begin(), singleUniform.end());
    std::sort(parallelUniform.begin(), parallelUniform.end());
    EXPECT_TRUE(singleUniform == parallelUniform);

    // Normals: the pair and its spare must stay together.
    clearSpareNormal();
    jovRandom::initRandSeed(4048);
    std::vector<float> singleNormal;
    for (int i = 0; i < perThread * threads; ++i)
        singleNormal.push_back(jovRandom::randomNormal(0.0f, 1.0f));
    clearSpareNormal();
    jovRandom::initRandSeed(4048);
    std::vector<float> parallelNormal;
    {
        std::vector<std::vector<float>> parts(threads);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&parts, t, perThread] {
                parts[t].reserve(perThread);
                for (int i = 0; i < perThread; ++i)
                    parts[t].push_back(jovRandom::randomNormal(0.0f, 1.0f));
            });
        }
        for (std::thread &th : pool)
            th.join();
        for (const std::vector<float> &p : parts)
            parallelNormal.insert(parallelNormal.end(), p.begin(), p.end());
    }
    std::sort(singleNormal.begin(), singleNormal.end());
    std::sort(parallelNormal.begin(), parallelNormal.end());
    EXPECT_TRUE(singleNormal == parallelNormal);
}

} // namespace

namespace {

// One thread draws runs of uniforms (drawRun fills one run) while another
// makes single draws: every run must be one unbroken stretch of the
// sequence, and together they use each value once.
template <typename DrawRun>
void expectRunsNeverInterleaved(long seed, DrawRun drawRun)
{
    const int runs = 200;
    const int runLength = 50;
    const int singles = 20000;
    jovRandom::initRandSeed(seed);
    const std::vector<float> reference = uniforms(runs * runLength + singles);
    jovRandom::initRandSeed(seed);
    std::vector<std::vector<float>> runValues(runs);
    std::vector<float> singleValues;
    std::thread runner([&runValues, &drawRun, runs, runLength] {
        for (int r = 0; r < runs; ++r)
            drawRun(runValues[size_t(r)], runLength);
    });
    std::thread drawer([&singleValues, singles] {
        for (int i = 0; i < singles; ++i)
            singleValues.push_back(jovRandom::random01());
    });
    runner.join();
    drawer.join();
    std::vector<float> all = singleValues;
    for (const std::vector<float> &run : runValues) {
        EXPECT_NE(std::search(reference.begin(), reference.end(), run.begin(), run.end()), reference.end());
        all.insert(all.end(), run.begin(), run.end());
    }
    std::vector<float> sortedReference = reference;
    std::sort(sortedReference.begin(), sortedReference.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, sortedReference);
}

} // namespace

// A run of uniform draws continues the one sequence exactly, and while it is
// held no other thread's draw comes between its values.
TEST(Random, UniformRunsContinueTheSequenceAndAreNeverInterleaved)
{
    jovRandom::initRandSeed(77);
    const std::vector<float> single = uniforms(60);
    jovRandom::initRandSeed(77);
    std::vector<float> mixed = uniforms(10);
    jovRandom::beginUniformRun();
    for (int i = 0; i < 40; ++i)
        mixed.push_back(jovRandom::uniformInRun());
    jovRandom::endUniformRun();
    const std::vector<float> after = uniforms(10);
    mixed.insert(mixed.end(), after.begin(), after.end());
    EXPECT_EQ(mixed, single);

    expectRunsNeverInterleaved(9001, [](std::vector<float> &values, int length) {
        jovRandom::beginUniformRun();
        for (int i = 0; i < length; ++i)
            values.push_back(jovRandom::uniformInRun());
        jovRandom::endUniformRun();
    });
}

namespace {

// The generator as first written: Schrage's method for the recurrence, a
// division for the table slot and the cap checked on the rounded value in
// double. The generator's arithmetic was rewritten for speed; this keeps it
// honest draw for draw.
class PlainGenerator
{
public:
    explicit PlainGenerator(long seed)
    {
        int64_t magnitude = static_cast<int64_t>(seed % 2147483647L);
        if (magnitude < 0)
            magnitude = -magnitude;
        mSeed = magnitude == 0 ? 1 : magnitude;
        for (int j = 39; j >= 0; --j) {
            advance();
            if (j < 32)
                mTable[j] = mSeed;
        }
        mLast = mTable[0];
    }

    float next()
    {
        advance();
        const int64_t j = mLast / 67108864;
        mLast = mTable[j];
        mTable[j] = mSeed;
        return scaled(mLast);
    }

    static float scaled(int64_t value)
    {
        const float r = static_cast<float>(static_cast<double>(value) * 4.656612875245797e-10);
        return static_cast<double>(r) > 0.99999988 ? 0.99999988079071044921875f : r;
    }

private:
    void advance()
    {
        const int64_t k = mSeed / 127773;
        mSeed = 16807 * (mSeed - k * 127773) - 2836 * k;
        if (mSeed < 0)
            mSeed += 2147483647;
    }

    int64_t mSeed = 0;
    int64_t mLast = 0;
    int64_t mTable[32] = {};
};

} // namespace

// Millions of draws, single ones and runs taken turn about, bit for bit those
// of the plain generator, for ordinary seeds and seeds at the ends of the range.
TEST(Random, DrawsAreThoseOfThePlainGeneratorBitForBit)
{
    for (long seed : {1L, 42L, 12345L, 1700000000L, 2147483646L, -977L, 4102444800L}) {
        PlainGenerator plain(seed);
        jovRandom::initRandSeed(seed);
        int mismatches = 0;
        for (int round = 0; round < 400; ++round) {
            for (int i = 0; i < 1000; ++i)
                mismatches += jovRandom::random01() != plain.next();
            jovUniformRun run;
            for (int i = 0; i < 1500; ++i)
                mismatches += run.next() != plain.next();
        }
        EXPECT_EQ(mismatches, 0) << "seed " << seed;
    }
    // A run right after seeding starts the sequence, as a single draw would.
    jovRandom::initRandSeed(5);
    PlainGenerator plain(5);
    {
        jovUniformRun run;
        EXPECT_EQ(run.next(), plain.next());
    }
    EXPECT_EQ(jovRandom::random01(), plain.next());
}

// Pair draws continue the one sequence: each pair is the next two values,
// whether it comes right after seeding, between single draws or between runs.
TEST(Random, PairDrawsAreTheNextTwoValues)
{
    for (long seed : {1L, 42L, 2147483646L, -977L}) {
        PlainGenerator plain(seed);
        jovRandom::initRandSeed(seed);
        int mismatches = 0;
        for (int round = 0; round < 2000; ++round) {
            float first = 0.0f;
            float second = 0.0f;
            jovRandom::random01Pair(first, second);
            mismatches += first != plain.next();
            mismatches += second != plain.next();
            for (int i = 0; i < round % 3; ++i)
                mismatches += jovRandom::random01() != plain.next();
            if (round % 7 == 0) {
                jovUniformRun run;
                mismatches += run.next() != plain.next();
            }
        }
        EXPECT_EQ(mismatches, 0) << "seed " << seed;
    }
}

// Every way of drawing takes the next values of the one sequence, whichever
// way drew before it: single draws (uniform, whole numbers, ranges), pairs,
// run objects, begun and ended runs, and draws right after a reseed.
TEST(Random, EveryKindOfDrawContinuesTheSequenceOfTheOthers)
{
    for (long seed : {3L, 77L, 2147483646L}) {
        PlainGenerator plain(seed);
        jovRandom::initRandSeed(seed);
        int mismatches = 0;
        auto whole = [](unsigned long n, float u) {
            const float product = static_cast<float>(n) * u;
            const unsigned long r = static_cast<unsigned long>(product);
            return r == n ? 0ul : r;
        };
        // The kinds in a scrambled order, so that each follows each.
        unsigned pick = 12345u;
        for (int round = 0; round < 3000; ++round) {
            pick = pick * 1103515245u + 12345u;
            switch ((pick >> 16) % 8) {
            case 0:
                mismatches += jovRandom::random01() != plain.next();
                break;
            case 1:
                mismatches += jovRandom::randomInt(6) != whole(6, plain.next());
                break;
            case 2:
                mismatches += jovRandom::randomLong(1000000000000UL) != whole(1000000000000UL, plain.next());
                break;
            case 3:
                mismatches += jovRandom::randomFloat(2.0f, 5.0f) != plain.next() * (5.0f - 2.0f) + 2.0f;
                break;
            case 4: {
                float first = 0.0f;
                float second = 0.0f;
                jovRandom::random01Pair(first, second);
                mismatches += first != plain.next();
                mismatches += second != plain.next();
                break;
            }
            case 5: {
                jovUniformRun run;
                for (int i = 0; i < round % 5; ++i)
                    mismatches += run.next() != plain.next();
                break;
            }
            case 6:
                jovRandom::beginUniformRun();
                for (int i = 0; i < round % 4; ++i)
                    mismatches += jovRandom::uniformInRun() != plain.next();
                jovRandom::endUniformRun();
                break;
            default:
                // A reseed now and then: the next draw starts the new sequence.
                if (round % 56 == 7) {
                    const long next = seed + round;
                    jovRandom::initRandSeed(next);
                    plain = PlainGenerator(next);
                }
                mismatches += jovRandom::random01() != plain.next();
                break;
            }
        }
        EXPECT_EQ(mismatches, 0) << "seed " << seed;
    }
}

// The scaling of a drawn value agrees with the plain one everywhere: every
// value around the cap and a dense stride over the whole range.
TEST(Random, ScalingAgreesWithThePlainGeneratorAroundTheCap)
{
    int mismatches = 0;
    for (int64_t v = jovUniformRun::kCapFrom - 100000; v < 2147483647; ++v)
        mismatches += jovUniformRun::scaled(v) != PlainGenerator::scaled(v);
    for (int64_t v = 1; v < 2147483647; v += 997)
        mismatches += jovUniformRun::scaled(v) != PlainGenerator::scaled(v);
    EXPECT_EQ(mismatches, 0);
    EXPECT_LT(jovUniformRun::scaled(jovUniformRun::kCapFrom - 1), 0.99999988079071044921875f);
    EXPECT_EQ(jovUniformRun::scaled(jovUniformRun::kCapFrom), 0.99999988079071044921875f);
}

// A run object holds the generator like the begin/end pair: another thread's
// single draws never come between the values of one run.
TEST(Random, UniformRunObjectsAreNeverInterleaved)
{
    expectRunsNeverInterleaved(4242, [](std::vector<float> &values, int length) {
        jovUniformRun run;
        for (int i = 0; i < length; ++i)
            values.push_back(run.next());
    });
}

// Processor time used by the calling thread so far, in milliseconds.
double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Threads that find the generator held for long (its holder preempted, as on a
// busy machine) sleep until it is free instead of spending processor time
// waiting, and every one of them is woken to take its draw: together the draws
// are the next values of the sequence.
TEST(Random, WaitersSleepWhileTheGeneratorIsHeldForLong)
{
    const int seed = 90210;
    jovRandom::initRandSeed(seed);
    const std::vector<float> expected = uniforms(4);

    const int holdMilliseconds = 120;
    for (int waiterCount : {1, 3}) {
        SCOPED_TRACE(waiterCount);
        jovRandom::initRandSeed(seed);
        std::vector<float> drawn(static_cast<size_t>(waiterCount));
        std::vector<double> busy(static_cast<size_t>(waiterCount));
        std::vector<std::thread> waiters;
        float first = 0.0f;
        {
            jovUniformRun run;
            first = run.next();
            for (int w = 0; w < waiterCount; ++w) {
                waiters.emplace_back([&drawn, &busy, w] {
                    const double before = threadCpuMilliseconds();
                    drawn[static_cast<size_t>(w)] = jovRandom::random01();
                    busy[static_cast<size_t>(w)] = threadCpuMilliseconds() - before;
                });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMilliseconds));
        }
        for (std::thread &waiter : waiters)
            waiter.join();

        EXPECT_EQ(first, expected[0]);
        std::vector<float> rest(expected.begin() + 1, expected.begin() + 1 + waiterCount);
        std::sort(rest.begin(), rest.end());
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, rest);
        for (double used : busy)
            // A spinning waiter burns most of the hold; a sleeping one wakes only
            // now and then (a loaded machine makes each wake cost more).
            EXPECT_LT(used, holdMilliseconds * 0.4) << "a waiter kept the processor busy while it waited";
    }
}
