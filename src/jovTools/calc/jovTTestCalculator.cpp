/*
 * Reads a t value and its degrees of freedom from named entries, integrates the t curve between
 * -|t| and |t|, and writes the share left outside as the p-value. doCalc checks the inputs before
 * the integration and the result after it, so nothing is written unless both pass.
 */
#include "jovTools/calc/jovTTestCalculator.h"

#include "jovTools/calc/jovCalculatorSupport.h"

#include <cmath>
#include <limits>

namespace jovTools {

jovTTestCalculator::jovTTestCalculator() : jovBetaFuncCalculator(jovString("ttest")) {}

jovTTestCalculator::~jovTTestCalculator() = default;

bool jovTTestCalculator::doCalc()
{
    const jovString tText = calcsupport::holderText("ttest_tval");
    const jovString dofText = calcsupport::holderText("ttest_dof");
    if (tText.IsEmpty() || dofText.IsEmpty())
        return false;
    const double t = tText.ToDouble();
    const long dof = dofText.ToLong();
    const jovString stepsText = calcsupport::holderText("ttest_intsteps");
    const long steps = stepsText.IsEmpty() ? 10000 : stepsText.ToLong();

    // Zero degrees of freedom or steps would divide by zero and write a p-value
    // that is not a number.
    if (!std::isfinite(t) || dof < 1 || dof > long(std::numeric_limits<int>::max()) || steps < 1)
        return false;

    const double p = integrateStudentTFunction(t, int(dof), steps);
    if (!std::isfinite(p))
        return false;
    calcsupport::writeNumber("ttest_pvalue", p, calcsupport::holderSigFigs("ttest_sigfigs"));
    return true;
}

double jovTTestCalculator::integrateStudentTFunction(double t, int dof, long steps)
{
    const double nu = double(dof);
    // sqrt(nu) * beta has to be the whole area under g for the result to be a probability. For dof
    // 1 that area is pi; a t of 1 covers pi/2 of it, so p is 0.5.
    const double beta = getBetaIntegral(1, dof, 1.0, steps);
    const double e = std::fabs(t);
    const double exponent = -(nu + 1.0) / 2.0;
    auto g = [nu, exponent](double s) { return std::pow(1.0 + s * s / nu, exponent); };

    // Trapezoid rule: each step reuses the previous height, so g is computed steps + 1 times. A t
    // of 0 makes h 0 and p 1.
    const double h = 2.0 * e / double(steps);
    double sum = 0.0;
    double previous = g(-e);
    for (long j = 1; j <= steps; ++j) {
        const double current = g(-e + h * double(j));
        sum += (previous + current) / 2.0 * h;
        previous = current;
    }
    return 1.0 - sum / (std::sqrt(nu) * beta);
}

} // namespace jovTools
