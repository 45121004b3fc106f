#pragma once
// APC production decay rate * cycd level, on while x1 is at or below the cycd
// threshold and x2 stays below the p53 threshold.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovAPCSynthesisFunction : public jovCalcIntervalMathFunction
{
public:
    jovAPCSynthesisFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovAPCSynthesisFunction() override;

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
