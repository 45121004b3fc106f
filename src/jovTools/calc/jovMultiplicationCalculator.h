#pragma once
// "multiply": "product" = "factor1" * "factor2" with "mult_sigfigs" figures.

#include "jovTools/calc/jovCalculator.h"

namespace jovTools {

class jovMultiplicationCalculator : public jovCalculator
{
public:
    jovMultiplicationCalculator();
    ~jovMultiplicationCalculator() override;

    bool doCalc() override;
};

} // namespace jovTools
