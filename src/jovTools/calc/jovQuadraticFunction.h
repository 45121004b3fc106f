#pragma once
// y = a + b*x + c*x^2 (a is the constant term).

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovQuadraticFunction : public jovCalcIntervalMathFunction
{
public:
    jovQuadraticFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovQuadraticFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mA = nullptr;
    jovValue *mB = nullptr;
    jovValue *mC = nullptr;
};

} // namespace jovTools
