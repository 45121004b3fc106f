/*
 * Declares a curve with two parameters, set from XML or from text, on top of the inherited x
 * input; y is not used by its formula.
 */
#pragma once
// Stock-recruitment curve y = a*x / (x*b + 1).

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovBevertonHoltFunction : public jovCalcIntervalMathFunction
{
public:
    jovBevertonHoltFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovBevertonHoltFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    // Both pointers are handed by address to defineFloatRole in the constructor, and evaluate
    // reads the parameters through them.
    jovValue *mA = nullptr;
    jovValue *mB = nullptr;
};

} // namespace jovTools
