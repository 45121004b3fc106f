/*
 * Checks the incomplete beta function, log gamma and the upper tail of the F distribution against
 * values that can be worked out by hand. The F tail is also compared with the incomplete beta it
 * reduces to, so the two must agree with each other. The last test fixes what comes back for bad
 * arguments: NaN outside the domain, infinity at the poles of gamma.
 */
#include "jovTools/calc/jovSpecialFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace jovTools;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kSpecialNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SpecialFunctions, IncompleteBetaMatchesClosedForms)
{
    struct Case { double a, b, x, expected; };
    // For whole a and b the value is a binomial tail: with a=2, b=3, x=0.5 it is the chance of at
    // least 2 heads in 4 tosses, 11/16 = 0.6875.
    const Case cases[] = {
        {1.0, 1.0, 0.3, 0.3},                 // uniform
        {2.0, 3.0, 0.5, 0.6875},              // polynomial form
        {2.0, 1.0, 0.7, 0.49},                // x^a
        {1.0, 3.0, 0.2, 1.0 - 0.8 * 0.8 * 0.8},
        {0.5, 0.5, 0.5, 0.5},                 // symmetric
        {4.0, 7.0, 0.0, 0.0},
        {4.0, 7.0, 1.0, 1.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(jovIncompleteBeta(c.a, c.b, c.x), c.expected, 1e-12) << c.a << "," << c.b << "," << c.x;
}

TEST(SpecialFunctions, LogGammaMatchesFactorialsAndHalfIntegers)
{
    EXPECT_NEAR(jovLogGamma(1.0), 0.0, 1e-14);
    EXPECT_NEAR(jovLogGamma(5.0), std::log(24.0), 1e-13);
    EXPECT_NEAR(jovLogGamma(0.5), 0.5 * std::log(M_PI), 1e-13);
    // Gamma(101) is 100!, so this is ln(100!). The tolerance is absolute, hence wider for a value
    // in the hundreds.
    EXPECT_NEAR(jovLogGamma(101.0), 363.73937555556347, 1e-9);
    EXPECT_NEAR(jovLogGamma(-0.5), std::log(2.0 * std::sqrt(M_PI)), 1e-12); // |gamma(-1/2)|
}

TEST(SpecialFunctions, FUpperTailMatchesClosedForms)
{
    // With two numerator degrees of freedom the tail is (1 + 2f/d2)^(-d2/2).
    for (double d2 : {1.0, 2.0, 5.0, 30.0}) {
        // f = 0 gives 1, the whole distribution; f = 1 with d2 = 2 gives (1 + 1)^-1 = 0.5.
        for (double f : {0.0, 0.5, 1.0, 3.0, 10.0})
            EXPECT_NEAR(jovFDistributionUpperTail(f, 2.0, d2), std::pow(1.0 + 2.0 * f / d2, -d2 / 2.0), 1e-12)
                << f << " " << d2;
    }
    // The tail is the incomplete beta I_z(d2/2, d1/2) with z = d2 / (d2 + d1 f).
    const double f = 2.7, d1 = 4.0, d2 = 9.0;
    // Here z = 9 / (9 + 10.8), about 0.4545, with parameters 4.5 and 2.
    EXPECT_NEAR(jovFDistributionUpperTail(f, d1, d2), jovIncompleteBeta(d2 / 2.0, d1 / 2.0, d2 / (d2 + d1 * f)), 1e-12);
    EXPECT_DOUBLE_EQ(jovFDistributionUpperTail(kInf, 3.0, 4.0), 0.0);
}

TEST(SpecialFunctions, ArgumentsOutsideTheDomainGiveNaNWithoutThrowing)
{
    EXPECT_TRUE(std::isnan(jovIncompleteBeta(0.0, 1.0, 0.5)));
    EXPECT_TRUE(std::isnan(jovIncompleteBeta(1.0, -2.0, 0.5)));
    EXPECT_TRUE(std::isnan(jovIncompleteBeta(1.0, 1.0, 1.5)));
    EXPECT_TRUE(std::isnan(jovIncompleteBeta(1.0, 1.0, -0.1)));
    EXPECT_TRUE(std::isnan(jovIncompleteBeta(kSpecialNaN, 1.0, 0.5)));
    EXPECT_TRUE(std::isnan(jovLogGamma(kSpecialNaN)));
    // Zero and the negative integers are poles, so infinity is expected instead of NaN; either
    // sign passes.
    EXPECT_TRUE(std::isinf(jovLogGamma(0.0)));
    EXPECT_TRUE(std::isinf(jovLogGamma(-3.0)));
    EXPECT_TRUE(std::isnan(jovFDistributionUpperTail(-1.0, 2.0, 2.0)));
    EXPECT_TRUE(std::isnan(jovFDistributionUpperTail(1.0, 0.0, 2.0)));
    EXPECT_TRUE(std::isnan(jovFDistributionUpperTail(1.0, 2.0, -1.0)));
    EXPECT_TRUE(std::isnan(jovFDistributionUpperTail(kSpecialNaN, 2.0, 2.0)));
}

} // namespace
