/*
 * Multiplies two numbers in double precision; doCalc fetches the factors and the figure count by
 * name through calcsupport, writes the product back the same way and returns true.
 */
#include "jovTools/calc/jovMultiplicationCalculator.h"

#include "jovTools/calc/jovCalculatorSupport.h"

namespace jovTools {

jovMultiplicationCalculator::jovMultiplicationCalculator() : jovCalculator(jovString("multiply")) {}

jovMultiplicationCalculator::~jovMultiplicationCalculator() = default;

bool jovMultiplicationCalculator::doCalc()
{
    const double product = calcsupport::holderDouble("factor1") * calcsupport::holderDouble("factor2");
    calcsupport::writeNumber("product", product, calcsupport::holderSigFigs("mult_sigfigs"));
    return true;
}

} // namespace jovTools
