#pragma once
// Rb term -(decay rate * max level) once x1 has reached the threshold.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovRbSynthesisFunction : public jovCalcIntervalMathFunction
{
public:
    jovRbSynthesisFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovRbSynthesisFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mX1 = nullptr;
    jovValue *mMaxLevel = nullptr;
    jovValue *mThreshold = nullptr;
    jovValue *mDecayRate = nullptr;
};

} // namespace jovTools
