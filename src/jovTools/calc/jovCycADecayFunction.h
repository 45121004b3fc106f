#pragma once
// CycA decay -(decay rate * x2) once x1 has reached the threshold.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovCycADecayFunction : public jovCalcIntervalMathFunction
{
public:
    jovCycADecayFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovCycADecayFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mX1 = nullptr;
    jovValue *mX2 = nullptr;
    jovValue *mThreshold = nullptr;
    jovValue *mDecayRate = nullptr;
};

} // namespace jovTools
