/*
 * Integrates the beta function numerically and remembers complete integrals, so repeated requests
 * cost one map lookup. The constructor seeds the cache, getBetaIntegral consults and extends it,
 * and integrateBetaFunction does the summing without touching any state.
 */
#include "jovTools/calc/jovBetaFuncCalculator.h"

#include "jovTools/text/jovString.h"

#include <algorithm>
#include <cmath>

namespace jovTools {

jovBetaFuncCalculator::jovBetaFuncCalculator(const jovString &name) : jovCalculator(name)
{
    cacheBetaIntegralValues();
}

jovBetaFuncCalculator::~jovBetaFuncCalculator() = default;

bool jovBetaFuncCalculator::doCalc()
{
    return true;
}

void jovBetaFuncCalculator::cacheBetaIntegralValues()
{
    // The index is k in B(1/2, k/2): entry 2 stands for B(1/2, 1), which is exactly 2. Entry 0 is
    // a plain 0, matching what the integration answers for q = 0.
    static const float kSeed[21] = {0.0f,       3.1413009f, 1.9998540f, 1.5706500f, 1.3331870f,
                                    1.1779510f, 1.0665210f, 0.9816020f, 0.9141400f, 0.8588830f,
                                    0.8125520f, 0.7729800f, 0.7386710f, 0.7085530f, 0.6818390f,
                                    0.6579320f, 0.6363730f, 0.6168020f, 0.5989310f, 0.5825270f,
                                    0.5674000f};
    for (int k = 0; k < 21; ++k)
        mBetaCache[k] = kSeed[k];
}

double jovBetaFuncCalculator::getBetaIntegral(int a, int b, double x, long steps)
{
    // The cache key is b alone, so only a = 1 with x at 1 may use it. A hit ignores steps: the
    // value stays as accurate as the call or seed that stored it.
    if (a == 1 && std::fabs(x - 1.0) < 1e-7) {
        auto found = mBetaCache.find(b);
        if (found != mBetaCache.end())
            return found->second;
        const float value = float(integrateBetaFunction(0.5, b / 2.0, 1.0, steps));
        mBetaCache[b] = value;
        return value;
    }
    // Dividing by 2.0 keeps the halves (a = 3 gives 1.5), and the result is narrowed to float like
    // the cached values.
    return float(integrateBetaFunction(a / 2.0, b / 2.0, x, steps));
}

double jovBetaFuncCalculator::integrateBetaFunction(double p, double q, double x, long n)
{
    // Rejecting n <= 0 here also protects the division by n below.
    if (p <= 0.0 || q <= 0.0 || n <= 0)
        return 0.0;
    const double lo = std::min(p, q);
    const double hi = std::max(p, q);
    auto f = [lo, hi](double t) {
        // At t = 1 the power would be infinite for hi below 1, so the factor is taken as 0 there.
        const double tail = (t == 1.0) ? 0.0 : std::pow(1.0 - t, hi - 1.0);
        return std::pow(t, lo - 1.0) * tail;
    };
    const double w = x / double(n);
    double sum = 0.0;
    if (lo < 1.0) {
        // The integrand is unbounded at 0: the first step is taken on a finer grid.
        const double d = w / double(n);
        // The first fine strip is a rectangle of height f(d), because f(0) is infinite. With x = 1
        // and n = 10, w is 0.1 and d is 0.01: the fine loop covers 0 to 0.1, the coarse loop 0.1
        // to 1.
        double previous = f(d);
        sum += previous * d;
        for (long j = 1; j < n; ++j) {
            const double current = f(double(j + 1) * d);
            sum += (previous + current) / 2.0 * d;
            previous = current;
        }
        // previous now holds f(w) from the fine grid.
        for (long j = 1; j < n; ++j) {
            const double current = f(w * double(j + 1));
            sum += (previous + current) / 2.0 * w;
            previous = current;
        }
    } else {
        double previous = 0.0; // the value at t = 0
        for (long j = 1; j <= n; ++j) {
            const double current = f(w * double(j));
            sum += (previous + current) / 2.0 * w;
            previous = current;
        }
    }
    return sum;
}

} // namespace jovTools
