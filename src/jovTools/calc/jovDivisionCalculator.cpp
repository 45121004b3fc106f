/*
 * Divides one held number by another and writes the quotient, rounded to the figures asked for.
 */
#include "jovTools/calc/jovDivisionCalculator.h"

#include "jovTools/calc/jovCalculatorSupport.h"

namespace jovTools {

jovDivisionCalculator::jovDivisionCalculator() : jovCalculator(jovString("divide")) {}

jovDivisionCalculator::~jovDivisionCalculator() = default;

bool jovDivisionCalculator::doCalc()
{
    const double dividend = calcsupport::holderDouble("dividend");
    const double divisor = calcsupport::holderDouble("divisor");
    // Tested before the write, so a zero divisor, negative zero included, leaves "quotient" as it
    // was.
    if (divisor == 0.0)
        return false;
    calcsupport::writeNumber("quotient", dividend / divisor, calcsupport::holderSigFigs("div_sigfigs"));
    return true;
}

} // namespace jovTools
