/*
 * Turns an F value and two degrees of freedom, read from named holders, into a p-value and a
 * significance verdict. All checks, including the one on the computed probability, must stay ahead
 * of the first write, or a failed run could leave one output new and the other old.
 */
#include "jovTools/calc/jovFTestCalculator.h"

#include "jovTools/calc/jovCalculatorSupport.h"
#include "jovTools/calc/jovSpecialFunctions.h"

#include <cmath>

namespace jovTools {

jovFTestCalculator::jovFTestCalculator() : jovBetaFuncCalculator(jovString("ftest")) {}

jovFTestCalculator::~jovFTestCalculator() = default;

bool jovFTestCalculator::doCalc()
{
    const jovString fText = calcsupport::holderText("ftest_fval");
    const jovString dof1Text = calcsupport::holderText("ftest_dof1");
    const jovString dof2Text = calcsupport::holderText("ftest_dof2");
    if (fText.IsEmpty() || dof1Text.IsEmpty() || dof2Text.IsEmpty())
        return false;
    bool isNumber = false;
    const double f = fText.ToDouble(&isNumber);
    // Written as a negated comparison so that NaN is rejected along with negative values.
    if (!isNumber || !(f >= 0.0))
        return false;
    const long dof1 = dof1Text.ToLong();
    const long dof2 = dof2Text.ToLong();
    if (dof1 <= 0 || dof2 <= 0)
        return false;

    const double p = jovFDistributionUpperTail(f, double(dof1), double(dof2));
    if (!std::isfinite(p))
        return false;
    calcsupport::writeNumber("ftest_pvalue", p, calcsupport::holderSigFigs("ftest_sigfigs"));
    const double alpha = calcsupport::holderDouble("ftest_alpha");
    // The verdict uses p itself, narrowed to float, and not the displayed figures.
    calcsupport::writeText("ftest_signif", alpha >= float(p) ? jovString("YES") : jovString("NO"));
    return true;
}

} // namespace jovTools
