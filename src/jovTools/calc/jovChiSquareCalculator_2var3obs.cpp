/*
 * Reads three counts from the calculator's holders, derives the two allele shares from them, and
 * writes the expected counts, the chi-square terms and their sum. doCalc checks each divisor
 * before the first number is written, so the numbers appear as a whole set or not at all.
 */
#include "jovTools/calc/jovChiSquareCalculator_2var3obs.h"

#include "jovTools/calc/jovCalculatorSupport.h"

namespace jovTools {

namespace {
const char *const kOutputs[] = {"chi_exp1", "chi_exp2", "chi_exp3", "chi_chi1",
                                "chi_chi2", "chi_chi3", "chi_chisquare"};
}

jovChiSquareCalculator_2var3obs::jovChiSquareCalculator_2var3obs()
    : jovCalculator(jovString("chisquare_2var3obs"))
{
}

jovChiSquareCalculator_2var3obs::~jovChiSquareCalculator_2var3obs() = default;

bool jovChiSquareCalculator_2var3obs::checkValues(int obs1, int obs2, int obs3) const
{
    return obs1 >= 0 && obs2 >= 0 && obs3 >= 0;
}

bool jovChiSquareCalculator_2var3obs::doCalc()
{
    const int o1 = int(calcsupport::holderLong("chi_obs1"));
    const int o2 = int(calcsupport::holderLong("chi_obs2"));
    const int o3 = int(calcsupport::holderLong("chi_obs3"));
    const int figures = calcsupport::holderSigFigs("chi_sigfigs");

    // Negative counts blank the outputs listed in kOutputs, whereas the zero exits below write
    // nothing.
    if (!checkValues(o1, o2, o3)) {
        for (const char *id : kOutputs)
            calcsupport::writeText(id, jovString());
        return false;
    }

    const float n = float(o1) + float(o2) + float(o3);
    const float twoN = 2.0f * n;
    if (twoN == 0.0f)
        return false;
    // Each member of group 3 carries two copies of this allele, each of group 2 one. Counts 30,
    // 40, 30 give n = 100, p = q = 0.5, expected 25, 50, 25, terms 1, 2, 1 and a sum of 4.
    const float q = (2.0f * float(o3) + float(o2)) / twoN;
    const float e3 = q * q * n;
    // Zero when groups 2 and 3 are both empty; e3 is a divisor below.
    if (e3 == 0.0f)
        return false;
    const float p = (2.0f * float(o1) + float(o2)) / twoN;
    const float e1 = p * p * n;
    if (e1 == 0.0f)
        return false;
    const float e2 = n * (q * (2.0f * p));
    if (e2 == 0.0f)
        return false;

    const float chi1 = (float(o1) - e1) * (float(o1) - e1) / e1;
    const float chi2 = (float(o2) - e2) * (float(o2) - e2) / e2;
    const float chi3 = (float(o3) - e3) * (float(o3) - e3) / e3;
    const float chiSquare = chi3 + (chi1 + chi2);

    calcsupport::writeNumber("chi_exp1", e1, figures);
    calcsupport::writeNumber("chi_exp2", e2, figures);
    calcsupport::writeNumber("chi_exp3", e3, figures);
    calcsupport::writeNumber("chi_chi1", chi1, figures);
    calcsupport::writeNumber("chi_chi2", chi2, figures);
    calcsupport::writeNumber("chi_chi3", chi3, figures);
    calcsupport::writeNumber("chi_chisquare", chiSquare, figures);
    return true;
}

} // namespace jovTools
