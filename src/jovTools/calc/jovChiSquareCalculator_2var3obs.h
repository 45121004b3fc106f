#pragma once
// "chisquare_2var3obs": chi-square test of three genotype counts (two
// homozygotes "chi_obs1", "chi_obs3" and the heterozygote "chi_obs2") against
// the proportions expected for two alleles in equilibrium.

#include "jovTools/calc/jovCalculator.h"

namespace jovTools {

class jovChiSquareCalculator_2var3obs : public jovCalculator
{
public:
    jovChiSquareCalculator_2var3obs();
    ~jovChiSquareCalculator_2var3obs() override;

    bool doCalc() override;

    // True when none of the counts is negative.
    bool checkValues(int obs1, int obs2, int obs3) const;
};

} // namespace jovTools
