#pragma once
// Base of the calculators that need the beta function. Keeps a cache of the
// complete beta function B(1/2, k/2) by k, seeded with 21 integrated values
// and extended with every new k a calculation asks for.

#include "jovTools/calc/jovCalculator.h"

#include <map>

namespace jovTools {

class jovBetaFuncCalculator : public jovCalculator
{
public:
    explicit jovBetaFuncCalculator(const jovString &name);
    ~jovBetaFuncCalculator() override;

    // Does nothing; answers true.
    bool doCalc() override;

    // Writes the 21 seed entries (k = 0 ... 20) into the cache.
    void cacheBetaIntegralValues();

    // B(a/2, b/2) integrated up to x; for a = 1 and x = 1 the cached
    // B(1/2, b/2), integrated with the given steps and cached when missing.
    double getBetaIntegral(int a, int b, double x, long steps);

    // The integral of t^(p-1) (1-t)^(q-1) from 0 to x with n steps (trapezoids,
    // with a finer first step where the integrand is unbounded at 0).
    static double integrateBetaFunction(double p, double q, double x, long n);

protected:
    std::map<int, float> mBetaCache;
};

} // namespace jovTools
