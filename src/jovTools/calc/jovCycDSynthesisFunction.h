#pragma once
// CycD production decay rate * cycd level, on while x1 has reached the cycd
// threshold and x2 stays below the p53 threshold.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovCycDSynthesisFunction : public jovCalcIntervalMathFunction
{
public:
    jovCycDSynthesisFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovCycDSynthesisFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mX1 = nullptr;
    jovValue *mX2 = nullptr;
    jovValue *mCycdLevel = nullptr;
    jovValue *mCycdThreshold = nullptr;
    jovValue *mP53Threshold = nullptr;
    jovValue *mDecayRate = nullptr;
};

} // namespace jovTools
