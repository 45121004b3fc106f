#pragma once
// "ttest": two-tailed p-value of a Student t value. Inputs "ttest_tval",
// "ttest_dof", "ttest_intsteps" (10000 when empty) and "ttest_sigfigs";
// output "ttest_pvalue".

#include "jovTools/calc/jovBetaFuncCalculator.h"

namespace jovTools {

class jovTTestCalculator : public jovBetaFuncCalculator
{
public:
    jovTTestCalculator();
    ~jovTTestCalculator() override;

    // False, writing nothing, when the t value or the degrees of freedom are
    // missing, the t value is not finite, the degrees of freedom are below 1
    // or the step count is below 1.
    bool doCalc() override;

    // Probability that a t variable with dof degrees of freedom is at least |t|
    // in absolute value, integrated with the given steps.
    double integrateStudentTFunction(double t, int dof, long steps);
};

} // namespace jovTools
