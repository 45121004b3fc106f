#pragma once
// Euler integration of dN/dt = a*N*(k - N)/k from N = s at t = 0 up to x, in
// steps of 0.01 (so the cost grows with x; make the function cleanable where it
// is read repeatedly with the same inputs). "b" is kept but does not enter the
// result.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovLogisticFunction : public jovCalcIntervalMathFunction
{
public:
    jovLogisticFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovLogisticFunction() override;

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
