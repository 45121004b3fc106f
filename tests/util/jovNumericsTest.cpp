/*
 * Checks how floats and doubles are rounded, raised to powers and written as text, mostly through
 * tables of input and wanted answer walked by a loop. The text helpers follow different rules:
 * jovDecPlaces rounds the stored binary value, while jovSigFig and jovSigFigPrecise lift values
 * sitting at or just under a half. Many rows sit on exact halves, signed zeros, NaN and
 * infinities, where a changed formula shows first. The last tests cover the platform name, a sleep
 * that keeps the event loop running, and an exception that carries its text.
 */
#include "jovTools/base/jovException.h"
#include "jovTools/text/jovNumerics.h"
#include "UtilTestPrint.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using jovTools::jovString;

namespace {

// Two rows catch adding 0.5f in float and then truncating. 0.49999997f + 0.5f rounds up to 1.0f,
// which would give 1 instead of 0, and 16777215.0f + 0.5f rounds to 16777216.0f.
TEST(jovNumerics, RoundHalvesAwayFromZero)
{
    struct Case { float v; long want; };
    const Case cases[] = {
        {0.5f, 1}, {-0.5f, -1}, {-0.49f, 0}, {2.5f, 3}, {-2.5f, -3}, {2.49f, 2},
        {0.0f, 0}, {-0.0f, 0}, {7.0f, 7}, {-7.0f, -7}, {1e9f, 1000000000L},
        {0.49999997f, 0}, {16777215.0f, 16777215L},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(jovRound(c.v), c.want);
    }
    // Out of range and NaN give bounded, defined answers.
    EXPECT_EQ(jovRound(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(jovRound(std::numeric_limits<float>::infinity()), std::numeric_limits<long>::max());
    // The lower bound is the negated maximum, not the minimum of long, so both infinities clamp to
    // the same magnitude.
    EXPECT_EQ(jovRound(-std::numeric_limits<float>::infinity()), -std::numeric_limits<long>::max());
}

// Rounding goes towards positive infinity, so -1.5 gives -1 and -0.9999 gives 0, while whole
// numbers stay as they are. NaN gives 0, and 1e30f, beyond a 64-bit long, clamps to the maximum.
TEST(jovNumerics, CeilToWholeNumber)
{
    struct Case { float v; long want; };
    const Case cases[] = {
        {-0.5f, 0}, {0.0f, 0}, {1.2f, 2}, {-1.5f, -1}, {3.0f, 3}, {-3.0f, -3},
        {0.0001f, 1}, {-0.9999f, 0}, {1e9f, 1000000000L},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(jovCeil(c.v), c.want);
    }
    EXPECT_EQ(jovCeil(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(jovCeil(1e30f), std::numeric_limits<long>::max());
}

// A power of zero, of either sign, wins over a NaN base. A negative base works with a whole power,
// but a fractional one has no real result and gives NaN.
TEST(jovNumerics, PowWithZeroPowerIsOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(jovPow(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(jovPow(nan, 0.0f), 1.0f);
    EXPECT_EQ(jovPow(nan, -0.0f), 1.0f);
    EXPECT_EQ(jovPow(2.0f, -1.0f), 0.5f);
    EXPECT_EQ(jovPow(3.0f, 2.0f), 9.0f);
    EXPECT_EQ(jovPow(-8.0f, 3.0f), -512.0f);
    EXPECT_FLOAT_EQ(jovPow(2.0f, 0.5f), std::sqrt(2.0f));
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(jovPow(-8.0f, 0.5f)));
    // computed in double and narrowed once: 10^-3 is the float nearest 0.001
    EXPECT_EQ(jovPow(10.0f, -3.0f), 0.001f);
}

// Exact halves go to the even digit: 0.125 gives 0.12, 0.375 gives 0.38, 2.5 gives 2 and 3.5 gives
// 4. Ten places of 0.1f show the value the float really stores. Negative zero keeps its sign, and
// a negative count of places acts as zero.
TEST(jovNumerics, DecPlacesFixedNotation)
{
    struct Case { float v; int d; const char *want; };
    const Case cases[] = {
        {1234.5f, 2, "1234.50"}, {0.125f, 2, "0.12"}, {0.375f, 2, "0.38"},
        {2.5f, 0, "2"}, {3.5f, 0, "4"}, {-1.25f, 1, "-1.2"}, {0.1f, 10, "0.1000000015"},
        {-0.0f, 1, "-0.0"}, {7.0f, -3, "7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(jovDecPlaces(c.v, c.d), c.want);
    }
    // Results longer than a small buffer are written in full.
    const jovString big = jovDecPlaces(3e38f, 4);
    // 39 whole digits, then the point and four decimals, 44 characters in all.
    EXPECT_EQ(big.Length(), 39 + 5);
    EXPECT_EQ(big.Right(5), ".0000");
    EXPECT_EQ(big.Left(3), "300");
    const jovString many = jovDecPlaces(0.5f, 200);
    EXPECT_EQ(many.Length(), 202);
    EXPECT_EQ(jovDecPlaces(std::numeric_limits<float>::infinity(), 2), "inf");
}

// The sign of n picks the rule: positive counts significant figures, negative counts decimal
// places and zero rounds to a whole number. So 1234.5 gives 1234.50 for -2, and 123.456 gives 120
// for 2. Halves move away from zero, and -1.005f gives -1.01 although the float lies just short of
// the half. Unlike jovDecPlaces, negative zero loses its sign.
TEST(jovNumerics, SigFig)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float v; int n; const char *want; };
    const Case cases[] = {
        {0.0123f, 2, "0.012"},
        {123.456f, 2, "120"},
        {1.5f, 3, "1.50"},
        {5.0f, 2, "5.0"},
        {-0.5f, 1, "-0.5"},
        {0.25f, 1, "0.3"},
        {0.15f, 1, "0.2"},
        {99999.0f, 3, "100000"},
        {0.000123456f, 3, "0.000123"},
        {1234.5f, -2, "1234.50"},
        {2.5f, 0, "3"},
        {-2.5f, 0, "-3"},
        {0.0f, 1, "0"},
        {0.0f, 3, "0.00"},
        {-0.0f, 2, "0.0"},
        {9.99f, 2, "10"},
        {9.96f, 2, "10"},
        {100.0f, 2, "100"},
        {0.1f, 3, "0.100"},
        {1.0f, 1, "1"},
        {1.0f, 4, "1.000"},
        {-123.456f, 4, "-123.5"},
        {0.999f, 2, "1.0"},
        {12345.0f, 2, "12000"},
        {0.5f, 0, "1"},
        {nan, 3, "NaN"},
        {nan, -2, "NaN"},
        {nan, 0, "NaN"},
        {-1.005f, -2, "-1.01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.want) + " n=" + std::to_string(c.n));
        EXPECT_EQ(jovSigFig(c.v, c.n), c.want);
    }
}

// The double's spelling writes what the float's writes for values a float
// holds, and keeps the digits a float loses.
TEST(jovNumerics, SigFigPreciseWritesAsSigFigAndKeepsEveryDigit)
{
    struct Case { double v; int n; const char *want; };
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. The double 0.35 is stored
    // slightly below its half yet must give 0.4, while 0.1 + 0.1 + 0.1, stored slightly above 0.3,
    // must still give 0.3.
    const Case cases[] = {
        {0.0123, 2, "0.012"}, {123.456, 2, "120"}, {1.5, 3, "1.50"}, {5.0, 2, "5.0"}, {-0.5, 1, "-0.5"},
        {0.25, 1, "0.3"}, {0.15, 1, "0.2"}, {99999.0, 3, "100000"}, {0.000123456, 3, "0.000123"},
        {1234.5, -2, "1234.50"}, {2.5, 0, "3"}, {-2.5, 0, "-3"}, {0.0, 1, "0"}, {0.0, 3, "0.00"},
        {-0.0, 2, "0.0"}, {9.99, 2, "10"}, {9.96, 2, "10"}, {100.0, 2, "100"}, {0.1, 3, "0.100"},
        {1.0, 1, "1"}, {1.0, 4, "1.000"}, {-123.456, 4, "-123.5"}, {0.999, 2, "1.0"}, {12345.0, 2, "12000"},
        {0.5, 0, "1"}, {-1.005, -2, "-1.01"}, {0.004, -2, "0.00"}, {0.0006, -2, "0.00"}, {0.6, 0, "1"},
        {0.4, 0, "0"},
        // beyond a float
        {16777217.0, 0, "16777217"}, {100000007.0, 0, "100000007"}, {100000007.0, 9, "100000007"},
        {123456789012345.0, 0, "123456789012345"}, {1e20, -2, "100000000000000000000.00"},
        {1.0000001, 8, "1.0000001"}, {1.0000001, -7, "1.0000001"},
        // the noise of a step taken three times
        {0.1 + 0.1 + 0.1, 1, "0.3"}, {0.1 * 3, -1, "0.3"}, {0.35, 1, "0.4"}, {0.05 * 9, 1, "0.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.want) + " n=" + std::to_string(c.n));
        EXPECT_EQ(jovSigFigPrecise(c.v, c.n), c.want);
    }
    EXPECT_EQ(jovSigFigPrecise(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");
    EXPECT_EQ(jovSigFigPrecise(-std::numeric_limits<double>::infinity(), 0), "-inf");
    // A count of figures past what a double holds is bounded.
    EXPECT_EQ(jovSigFigPrecise(1.5, 2000000000).Length(), 351);
    // Both directions stop at 350 digits. As significant figures that is 1, the point and 349
    // decimals, 351 characters; as decimal places it is 1, the point and 350 decimals, 352
    // characters.
    EXPECT_EQ(jovSigFigPrecise(1.5, -2000000000).Length(), 352);
}

TEST(jovNumerics, SigFigStaysBoundedAtTheEnds)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(jovSigFig(inf, 3), "inf");
    EXPECT_EQ(jovSigFig(-inf, 3), "-inf");
    EXPECT_EQ(jovSigFig(inf, 0), "inf");
    // The nudge carries the largest float over the top.
    EXPECT_EQ(jovSigFig(std::numeric_limits<float>::max(), 3), "inf");
    // 3e38: 39 digits, three of them significant.
    const jovString huge = jovSigFig(3e38f, 3);
    EXPECT_EQ(huge.Length(), 39);
    EXPECT_EQ(huge.Left(4), "3000");
    // The smallest denormal float: a long but finite fixed-point text.
    const jovString tiny = jovSigFig(std::numeric_limits<float>::denorm_min(), 2);
    EXPECT_EQ(tiny.Left(3), "0.0");
    // The value is about 1.4e-45, so two figures need 46 decimals, 48 characters with the leading
    // zero and point.
    EXPECT_LT(tiny.Length(), 60);
}

TEST(jovNumerics, PlatformAndDebugHook)
{
    EXPECT_EQ(getPlatform(), "mac");
    jovDebugPrint("ignored"); // must simply return
}

TEST(jovNumerics, SleepWaitsWhileDeliveringEvents)
{
    bool fired = false;
    // The timer needs a running event loop, so it can fire only if jovSleep delivers events during
    // its 60 ms.
    QTimer::singleShot(5, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    jovSleep(60);
    EXPECT_TRUE(fired);
    // The bound is 10 ms below the requested time, so a slightly early wake-up still passes.
    EXPECT_GE(clock.elapsed(), 50);
    jovSleep(0); // returns on the next pass of the loop
}

TEST(jovException, CarriesItsMessageByValue)
{
    try {
        // The jovString temporary is gone before the handler runs, so the exception has to hold
        // its own text.
        throw jovException(jovString("Unable to read char from buffer"));
    } catch (const jovException &e) {
        EXPECT_EQ(e.getMessage(), "Unable to read char from buffer");
        EXPECT_STREQ(e.what(), "Unable to read char from buffer");
    }
    const jovException empty;
    EXPECT_EQ(empty.getMessage(), "");
    jovException copy = jovException("x");
    EXPECT_EQ(copy.getMessage(), "x");
}

} // namespace
