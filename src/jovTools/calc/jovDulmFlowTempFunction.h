/*
 * Declares a curve with five coefficient roles that uses both the x and y inputs of its base
 * class.
 */
#pragma once
// Exponential surface over both inputs:
// y = e^(constant + slopex*x + slopex2*x^2 + slopey*y + slopey2*y^2).

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovDulmFlowTempFunction : public jovCalcIntervalMathFunction
{
public:
    jovDulmFlowTempFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovDulmFlowTempFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    // The coefficient pointers stay null until the constructor defines their roles, which it does
    // before loading any XML.
    jovValue *mConstant = nullptr;
    jovValue *mSlopex = nullptr;
    jovValue *mSlopex2 = nullptr;
    jovValue *mSlopey = nullptr;
    jovValue *mSlopey2 = nullptr;
};

} // namespace jovTools
