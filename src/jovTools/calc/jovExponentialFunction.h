#pragma once
// y = s * n^(a*x + c) + b. The role "c" has no element or key of its own.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovExponentialFunction : public jovCalcIntervalMathFunction
{
public:
    jovExponentialFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovExponentialFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mS = nullptr;
    jovValue *mA = nullptr;
    jovValue *mN = nullptr;
    jovValue *mB = nullptr;
    jovValue *mC = nullptr;
};

} // namespace jovTools
