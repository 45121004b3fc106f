#pragma once
// CycA production cyca level * decay rate, on while x1 has reached the cyca
// threshold and x2 stays below the p53 threshold.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovCycASynthesisFunction : public jovCalcIntervalMathFunction
{
public:
    jovCycASynthesisFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovCycASynthesisFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mX1 = nullptr;
    jovValue *mX2 = nullptr;
    jovValue *mCycaLevel = nullptr;
    jovValue *mCycaThreshold = nullptr;
    jovValue *mP53Threshold = nullptr;
    jovValue *mDecayRate = nullptr;
};

} // namespace jovTools
