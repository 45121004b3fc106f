#include "jovTools/calc/jovRandom.h"

#include "jovTools/calc/jovMatrix.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// Minimal-standard recurrence (Schrage's method) and shuffle table.
constexpr int64_t kMultiplier = 16807;
constexpr int64_t kModulus = 2147483647;
constexpr int kTableSize = 32;
constexpr int kWarmUp = 8;
constexpr int kTableShift = 26; // 31 bits into 32 slots
// A seed of 0 would leave the recurrence at 0 for ever.
constexpr int64_t kFallbackSeed = 1;

// Log-gamma series.
const float kGammaCof[6] = {76.18009172947146f, -86.50532032941677f, 24.01409824083091f,
                            -1.231739572450155f, 0.1208650973866179e-2f, -0.5395239384953e-5f};

// Binomial deviates.
constexpr int kDirectTrials = 24;
constexpr double kPi = 3.14159;

// The generator and the lock that guards it, kept together: a thread that
// takes the lock over from another fetches the lock word and the
// recurrence's seed at once, and a draw touches the first line and one line
// of the table (and one more as it ends, for the value the next draw gives).
// (The table keeps whole words, so a run of draws copies it in and out as it
// is.)
//
// The lock is a mutex kept inline. A thread that finds it taken goes to sleep
// in the kernel at once, without spinning: the critical sections are a
// handful of arithmetic steps, so a spinning waiter would take the lock the
// moment it is released and the cache lines would travel between the two
// processors at every draw. Sleeping instead leaves the holder drawing on its
// own processor; on a busy machine it also leaves processor time to a
// preempted holder. A release that finds a sleeper takes the lock again for
// the wake-up call (the sleeper takes microseconds to wake, long after), and
// makes the call once until that sleeper has woken: the lock is never left
// free during a wake-up call, which would hand it to a thread that only came
// round to look and set the two threads taking turns at every draw, each turn
// paying for kernel calls. So a thread that draws without pause keeps the
// generator for a while (a sleeper whose wake-up call came before it lay
// down looks again after its timeout, 0.2 ms); the draws of the threads
// together stay the one sequence. Taking and releasing the free lock stays
// one exchange, one store and one load, all on one cache line.
struct alignas(64) SharedGenerator
{
    std::atomic<int> held{0};     // 1 while a thread holds the generator
    std::atomic<int> sleepers{0}; // threads asleep (or about to be) on `held`
    // The recurrence's seed (negative after initRandSeed until the next draw
    // fills the table), the value drawn last (0 while the table waits to be
    // filled: every value of the recurrence is positive) and the table. The
    // seed and the last value are kept apart, so that their stores are not
    // merged into one (the next draw reads each on its own).
    int64_t seed = -1;
    std::atomic<int> waking{0}; // 1 from a wake-up call until a sleeper has woken
    // While upcomingHeld: the uniform value the next draw gives, worked out
    // when a single draw ended (see uniformAlone); any other change of the
    // state clears upcomingHeld.
    float upcoming = 0.0f;
    bool upcomingHeld = false;
    int64_t last = 0;
    int64_t table[kTableSize] = {};
};
SharedGenerator gShared;
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the kernel waits on the lock word as a plain int");
static_assert(sizeof(SharedGenerator) <= 5 * 64, "the generator spans five cache lines");

// What the normal and binomial deviates keep between calls (under the same lock).
struct DeviateState
{
    bool haveSpare = false;
    float spare = 0.0f;
    int nold = -1;
    float en = 0.0f;
    float oldg = 0.0f;
    float pold = -1.0f;
    float pc = 0.0f;
    float plog = 0.0f;
    float pclog = 0.0f;
};
DeviateState gDeviates;

#if defined(__linux__)
// Sleeps while `held` still reads 1. The timeout bounds the sleep when a
// wake-up call went out just before the sleeper lay down; the caller looks
// again either way.
void sleepWhileHeld()
{
    const timespec timeout{0, 200000};
    syscall(SYS_futex, reinterpret_cast<int *>(&gShared.held), FUTEX_WAIT_PRIVATE, 1, &timeout, nullptr, 0);
}

void wakeOneSleeper()
{
    syscall(SYS_futex, reinterpret_cast<int *>(&gShared.held), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
#else
void sleepWhileHeld()
{
    std::this_thread::yield();
}

void wakeOneSleeper() {}
#endif

inline bool tryAcquire()
{
    return gShared.held.exchange(1, std::memory_order_acquire) == 0;
}

// Takes the lock after the first attempt found it taken.
[[gnu::noinline]] void acquireContended()
{
    gShared.sleepers.fetch_add(1, std::memory_order_seq_cst);
    while (!tryAcquire()) {
        sleepWhileHeld();
        gShared.waking.store(0, std::memory_order_relaxed);
        if (tryAcquire())
            break;
        // Woken while the lock is still held: the waker holds it for its
        // wake-up call and may be waiting for this very processor (two
        // threads on one processor), so let it run on before lying down again.
        std::this_thread::yield();
    }
    gShared.sleepers.fetch_sub(1, std::memory_order_relaxed);
}

inline void acquire()
{
    if (!tryAcquire())
        acquireContended();
}

// Called after a release that saw a sleeper. The lock is taken again for the
// wake-up call (see above); a thread that took it meanwhile wakes the sleeper
// at its own release instead.
[[gnu::noinline]] void wakeSleeper()
{
    if (gShared.waking.load(std::memory_order_relaxed) != 0 || !tryAcquire())
        return;
    if (gShared.waking.load(std::memory_order_relaxed) == 0
        && gShared.sleepers.load(std::memory_order_relaxed) != 0) {
        gShared.waking.store(1, std::memory_order_relaxed);
        wakeOneSleeper();
    }
    gShared.held.store(0, std::memory_order_release);
}

inline void release()
{
    gShared.held.store(0, std::memory_order_release);
    if (gShared.sleepers.load(std::memory_order_relaxed) != 0)
        wakeSleeper();
}

class StateGuard
{
public:
    StateGuard() { acquire(); }
    ~StateGuard() { release(); }
    StateGuard(const StateGuard &) = delete;
    StateGuard &operator=(const StateGuard &) = delete;
};

// ---- everything below runs with the lock held -------------------------------

// seed x 16807 modulo 2^31 - 1 for a seed in 1 .. 2^31 - 2: the product has at
// most 46 bits, and 2^31 = 1 modulo the modulus, so the high part folds onto
// the low part (the same value Schrage's method gives).
inline int64_t advanced(int64_t seed)
{
    const int64_t product = seed * kMultiplier;
    const int64_t folded = (product & kModulus) + (product >> 31);
    return folded >= kModulus ? folded - kModulus : folded;
}

// Starts the recurrence from the stored seed (negative after initRandSeed) and
// fills the shuffle table. Reached on the first draw after a (re)seed only.
[[gnu::noinline]] void prepare(SharedGenerator &g)
{
    int64_t seed = g.seed < 0 ? -g.seed : g.seed;
    if (seed == 0)
        seed = kFallbackSeed;
    for (int j = kTableSize + kWarmUp - 1; j >= 0; --j) {
        seed = advanced(seed);
        if (j < kTableSize)
            g.table[j] = seed;
    }
    g.seed = seed;
    g.last = g.table[0];
}

// Works out the uniform value the next draw will give (the table is filled).
inline void noteUpcoming(SharedGenerator &g)
{
    g.upcoming = jovUniformRun::scaled(g.table[g.last >> kTableShift]);
    g.upcomingHeld = true;
}

// The next value of the recurrence behind the shuffle table (1 .. 2^31 - 2).
inline int64_t drawn()
{
    SharedGenerator &g = gShared;
    if (g.last == 0)
        prepare(g);
    const int64_t seed = advanced(g.seed);
    g.seed = seed;
    const int64_t j = g.last >> kTableShift;
    const int64_t value = g.table[j];
    g.table[j] = seed;
    g.last = value;
    g.upcomingHeld = false;
    return value;
}

inline float uniform()
{
    return jovUniformRun::scaled(drawn());
}

// A whole number in 0 .. n - 1 from one uniform draw u.
template <typename Unsigned> Unsigned uniformInteger(Unsigned n, float u)
{
    const float product = static_cast<float>(n) * u;
    const Unsigned r = static_cast<Unsigned>(product);
    return r == n ? 0 : r;
}

template <typename Unsigned> Unsigned uniformInteger(Unsigned n)
{
    return uniformInteger(n, uniform());
}

// One uniform value drawn under the lock. After a single draw, the value was
// worked out when that draw ended, so the caller has it as soon as the lock
// is taken, while the recurrence moves on; the same value scaled(drawn())
// gives. A single draw mostly follows another (a step's heading, then the
// toss of a birth), and the branch a caller takes on the value is then told
// early.
inline float uniformAlone()
{
    StateGuard guard;
    SharedGenerator &g = gShared;
    const bool held = g.upcomingHeld;
    const float next = g.upcoming;
    const int64_t value = drawn();
    const float drawnNow = held ? next : jovUniformRun::scaled(value);
    noteUpcoming(g);
    return drawnNow;
}

float normal(float mean, float sd)
{
    DeviateState &s = gDeviates;
    if (s.haveSpare) {
        s.haveSpare = false;
        return sd * s.spare + mean;
    }
    double x1 = 0.0;
    double x2 = 0.0;
    double r = 0.0;
    do {
        const float u1 = uniform();
        const float u2 = uniform();
        x1 = 2.0 * u1 - 1.0;
        x2 = 2.0 * u2 - 1.0;
        r = x1 * x1 + x2 * x2;
    } while (r >= 1.0 || r == 0.0);
    const double f = std::sqrt(-2.0 * std::log(r) / r);
    s.spare = static_cast<float>(x1 * f);
    s.haveSpare = true;
    return static_cast<float>(static_cast<double>(mean) + static_cast<double>(sd) * (x2 * f));
}

float logGamma(float x)
{
    float tmp = x + 5.5f;
    tmp = static_cast<float>(static_cast<double>(tmp)
                             - (static_cast<double>(x) + 0.5) * std::log(static_cast<double>(tmp)));
    float ser = 1.0f;
    float y = x;
    for (float c : kGammaCof) {
        y = y + 1.0f;
        ser = ser + c / y;
    }
    return static_cast<float>(std::log(2.5066282746310007 * static_cast<double>(ser) / static_cast<double>(x))
                              - static_cast<double>(tmp));
}

int binomial(int n, float pp)
{
    DeviateState &s = gDeviates;
    const float p = pp <= 0.5f ? pp : static_cast<float>(1.0 - static_cast<double>(pp));
    const float m = static_cast<float>(n) * p;
    int k = 0;
    if (n <= kDirectTrials) {
        for (int j = 0; j < n; ++j) {
            if (uniform() < p)
                ++k;
        }
    } else if (m < 1.0f) {
        const float g = static_cast<float>(std::exp(-static_cast<double>(m)));
        float t = 1.0f;
        for (;;) {
            t = t * uniform();
            if (t < g || k == n)
                break;
            ++k;
        }
    } else {
        if (n != s.nold) {
            s.en = static_cast<float>(n);
            s.oldg = logGamma(s.en + 1.0f);
            s.nold = n;
        }
        if (p != s.pold) {
            s.pc = static_cast<float>(1.0 - static_cast<double>(p));
            s.plog = static_cast<float>(std::log(static_cast<double>(p)));
            s.pclog = static_cast<float>(std::log(static_cast<double>(s.pc)));
            s.pold = p;
        }
        const float sq = static_cast<float>(std::sqrt(2.0 * static_cast<double>(m) * static_cast<double>(s.pc)));
        float e = 0.0f;
        float t = 0.0f;
        do {
            float y = 0.0f;
            do {
                const float angle = static_cast<float>(kPi * static_cast<double>(uniform()));
                y = static_cast<float>(std::tan(static_cast<double>(angle)));
                e = sq * y + m;
            } while (e < 0.0f || static_cast<double>(e) >= static_cast<double>(s.en) + 1.0);
            e = static_cast<float>(std::floor(static_cast<double>(e)));
            float exponent = s.oldg - logGamma(e + 1.0f);
            exponent = exponent - logGamma(s.en - e + 1.0f);
            exponent = exponent + e * s.plog;
            exponent = exponent + (s.en - e) * s.pclog;
            t = static_cast<float>(1.2 * static_cast<double>(sq) * (1.0 + static_cast<double>(y * y))
                                   * std::exp(static_cast<double>(exponent)));
        } while (uniform() > t);
        k = static_cast<int>(e);
    }
    return p == pp ? k : n - k;
}

double quantile(double p)
{
    const double q = std::min(p, 1.0 - p);
    const double t = std::sqrt(-std::log(q * q));
    const double x = t - (2.515517 + 0.802853 * t + 0.010328 * t * t)
                             / (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    return p > 0.5 ? x : -x;
}

void drawColumn(jovTools::jovMatrix &m)
{
    for (int i = 0; i < m.getRows(); ++i)
        m.set(i, 0, quantile(static_cast<double>(uniform())));
}

} // namespace

void jovRandom::initRandSeed(long seed)
{
    // |seed| reduced modulo the recurrence's modulus: seeds in 1 .. 2^31 - 2 are
    // used as they are; larger ones would break Schrage's bounds.
    int64_t magnitude = static_cast<int64_t>(seed % static_cast<long>(kModulus));
    if (magnitude < 0)
        magnitude = -magnitude;
    if (magnitude == 0)
        magnitude = kFallbackSeed;
    StateGuard guard;
    gShared.seed = -magnitude;
    gShared.last = 0; // the table is filled afresh at the next draw
    gShared.upcomingHeld = false;
    // A new seed starts a new sequence: nothing drawn under the old one (the
    // spare normal deviate, the binomial deviate's cached terms) carries over.
    gDeviates.haveSpare = false;
    gDeviates.spare = 0.0f;
    gDeviates.nold = -1;
    gDeviates.pold = -1.0f;
    std::srand(static_cast<unsigned int>(magnitude));
}

float jovRandom::random01()
{
    return uniformAlone();
}

void jovRandom::random01Pair(float &first, float &second)
{
    int64_t a;
    int64_t b;
    {
        StateGuard guard;
        a = drawn();
        b = drawn();
    }
    first = jovUniformRun::scaled(a);
    second = jovUniformRun::scaled(b);
}

unsigned int jovRandom::randomInt(unsigned int n)
{
    return uniformInteger<unsigned int>(n, uniformAlone());
}

unsigned long jovRandom::randomLong(unsigned long n)
{
    return uniformInteger<unsigned long>(n, uniformAlone());
}

float jovRandom::randomFloat(float a, float b)
{
    return uniformAlone() * (b - a) + a;
}

float jovRandom::randomNormal(float mean, float sd)
{
    StateGuard guard;
    return normal(mean, sd);
}

int jovRandom::randomBinomial(int n, float p)
{
    if (std::isnan(p))
        return 0;
    StateGuard guard;
    return binomial(n, p);
}

float jovRandom::gammln(float x)
{
    return logGamma(x);
}

void jovRandom::randomize(unsigned long n, unsigned long *values, unsigned long count)
{
    if (n < 2 || values == nullptr)
        return;
    const unsigned long steps = std::min(count, n - 1);
    StateGuard guard;
    for (unsigned long k = 0; k < steps; ++k) {
        const unsigned long left = n - k;
        const unsigned long c = uniformInteger<unsigned long>(left);
        std::swap(values[k], values[k + c]);
    }
}

void jovRandom::randomMultivariateNormal(int count, const jovTools::jovMatrix &cov,
                                         const jovTools::jovMatrix &mean, jovTools::jovMatrix &out)
{
    const int n = mean.getRows();
    jovTools::jovMatrix factor(n, n);
    jovTools::jovMatrix::cholesky(cov, factor);
    jovTools::jovMatrix z(n, 1);
    jovTools::jovMatrix y(n, 1);
    jovTools::jovMatrix w(n, 1);
    StateGuard guard;
    for (int i = 0; i < count; ++i) {
        drawColumn(z);
        y.mult(factor, z);
        w.add(y, mean);
        out.setRow(i, w);
    }
}

void jovRandom::draw(jovTools::jovMatrix &m)
{
    StateGuard guard;
    drawColumn(m);
}

double jovRandom::inverseNormalDensity(double p)
{
    return quantile(p);
}

void jovRandom::beginUniformRun()
{
    acquire();
}

jovUniformRun::jovUniformRun()
{
    acquire();
    SharedGenerator &g = gShared;
    if (g.last == 0)
        prepare(g);
    mSeed = g.seed;
    mLast = g.last;
    std::copy(g.table, g.table + kTableSize, mTable);
}

jovUniformRun::~jovUniformRun()
{
    SharedGenerator &g = gShared;
    g.seed = mSeed;
    g.last = mLast;
    std::copy(mTable, mTable + kTableSize, g.table);
    g.upcomingHeld = false;
    release();
}

float jovRandom::uniformInRun()
{
    return uniform();
}

void jovRandom::endUniformRun()
{
    release();
}
