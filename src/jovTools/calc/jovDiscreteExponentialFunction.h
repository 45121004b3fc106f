#pragma once
// The steps v(0) = s, v(t+1) = a*v(t) + b, joined by straight lines at whole x.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovDiscreteExponentialFunction : public jovCalcIntervalMathFunction
{
public:
    jovDiscreteExponentialFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovDiscreteExponentialFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mS = nullptr;
    jovValue *mA = nullptr;
    jovValue *mB = nullptr;
};

} // namespace jovTools
