#pragma once
// A constant rate "slope" while the level "x1" is below "maximum", 0 from then on.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovLinearCappedFunction : public jovCalcIntervalMathFunction
{
public:
    jovLinearCappedFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovLinearCappedFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mX1 = nullptr;
    jovValue *mMaximum = nullptr;
    jovValue *mSlope = nullptr;
};

} // namespace jovTools
