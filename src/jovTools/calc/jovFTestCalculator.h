#pragma once
// "ftest": upper-tail probability of an F value. Inputs "ftest_fval",
// "ftest_dof1", "ftest_dof2", "ftest_intsteps" (read, not used),
// "ftest_sigfigs" and "ftest_alpha"; outputs "ftest_pvalue" and "ftest_signif"
// ("YES" when alpha >= p, else "NO").

#include "jovTools/calc/jovBetaFuncCalculator.h"

namespace jovTools {

class jovFTestCalculator : public jovBetaFuncCalculator
{
public:
    jovFTestCalculator();
    ~jovFTestCalculator() override;

    // False, writing nothing, when an input is missing, the F value is not a
    // number of 0 or more, or a degree of freedom is not positive.
    bool doCalc() override;
};

} // namespace jovTools
