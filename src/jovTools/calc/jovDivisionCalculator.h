#pragma once
// "divide": "quotient" = "dividend" / "divisor" with "div_sigfigs" figures.

#include "jovTools/calc/jovCalculator.h"

namespace jovTools {

class jovDivisionCalculator : public jovCalculator
{
public:
    jovDivisionCalculator();
    ~jovDivisionCalculator() override;

    // False, writing nothing, when the divisor is 0.
    bool doCalc() override;
};

} // namespace jovTools
