/*
 * Combines two float roles with an input inherited from the interval base class; evaluate also
 * reports whether the result is non-zero.
 */
#pragma once
// Stock-recruitment curve y = a*x * e^(-x*b).

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovRickerFunction : public jovCalcIntervalMathFunction
{
public:
    jovRickerFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovRickerFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mA = nullptr;
    jovValue *mB = nullptr;
};

} // namespace jovTools
