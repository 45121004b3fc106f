/*
 * Declares a float function whose curve parameters are held as values and read at evaluation.
 */
#pragma once
// Generalised growth curve y = asymptote * (1 - e^(-k*(x - intercept)))^b.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovVonBertalanffyFunction : public jovCalcIntervalMathFunction
{
public:
    jovVonBertalanffyFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovVonBertalanffyFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    // Their addresses go to defineFloatRole in the constructor; the defaulted destructor does not
    // delete what they point to.
    jovValue *mAsymptote = nullptr;
    jovValue *mB = nullptr;
    jovValue *mK = nullptr;
    jovValue *mIntercept = nullptr;
};

} // namespace jovTools
