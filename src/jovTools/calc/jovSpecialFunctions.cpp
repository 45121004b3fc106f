/*
 * Wraps Boost's beta, gamma and F distribution functions for doubles. Each function checks its
 * arguments first and answers the bad ones itself; what passes goes to Boost under one shared
 * policy that ignores the listed errors.
 */
#include "jovTools/calc/jovSpecialFunctions.h"

#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <cmath>
#include <limits>

namespace jovTools {

namespace {

// Errors become NaN (or the natural overflow value) instead of exceptions.
using QuietPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::promote_double<false>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

double jovIncompleteBeta(double a, double b, double x)
{
    if (std::isnan(a) || std::isnan(b) || std::isnan(x) || !(a > 0.0) || !(b > 0.0) || x < 0.0
        || x > 1.0) {
        return kNaN;
    }
    return boost::math::ibeta(a, b, x, QuietPolicy());
}

double jovLogGamma(double x)
{
    if (std::isnan(x))
        return kNaN;
    // Zero and the negative whole numbers are poles, where the logarithm grows without bound, so
    // they yield plus infinity and not NaN: -2 does, while -2.5 goes on to Boost.
    if (x <= 0.0 && x == std::floor(x))
        return std::numeric_limits<double>::infinity();
    return boost::math::lgamma(x, QuietPolicy());
}

double jovFDistributionUpperTail(double f, double dof1, double dof2)
{
    if (std::isnan(f) || std::isnan(dof1) || std::isnan(dof2) || f < 0.0 || !(dof1 > 0.0)
        || !(dof2 > 0.0)) {
        return kNaN;
    }
    // No probability lies beyond infinity.
    if (std::isinf(f))
        return 0.0;
    boost::math::fisher_f_distribution<double, QuietPolicy> dist(dof1, dof2);
    // The complement computes the upper tail directly; 1 minus the lower tail would round a tail
    // of 1e-20 to 0.
    return boost::math::cdf(boost::math::complement(dist, f));
}

} // namespace jovTools
