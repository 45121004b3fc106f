/*
 * Declares an interval function of one input whose two parameters are jovValue pointers; they
 * start null, and the constructor passes their addresses to defineFloatRole.
 */
#pragma once
// y = 1 - s * e^(exponent*x).

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovInverseExponentialFunction : public jovCalcIntervalMathFunction
{
public:
    jovInverseExponentialFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovInverseExponentialFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mExponent = nullptr;
    jovValue *mS = nullptr;
};

} // namespace jovTools
