#pragma once
// y = amplitude * sin(x * 6.28318 / period).

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovSinFunction : public jovCalcIntervalMathFunction
{
public:
    jovSinFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovSinFunction() override;

    // Keys "amplitude" and "period"; without a period, "freqency" sets the
    // period to 1 / frequency.
    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mAmplitude = nullptr;
    jovValue *mPeriod = nullptr;
};

} // namespace jovTools
