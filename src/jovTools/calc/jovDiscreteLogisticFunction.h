#pragma once
// The steps v(0) = s, v(t+1) = v(t) + (a - 1)*v(t)*(k - v(t))/k + b, joined by
// straight lines at whole x.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovDiscreteLogisticFunction : public jovCalcIntervalMathFunction
{
public:
    jovDiscreteLogisticFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovDiscreteLogisticFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mS = nullptr;
    jovValue *mA = nullptr;
    jovValue *mK = nullptr;
    jovValue *mB = nullptr;
};

} // namespace jovTools
