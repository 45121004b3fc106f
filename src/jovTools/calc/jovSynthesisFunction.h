/*
 * Needs only its two roles and no x: evaluate multiplies them, stores the product and returns
 * false when it is zero.
 */
#pragma once
// Constant production max level * decay rate.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovSynthesisFunction : public jovCalcIntervalMathFunction
{
public:
    jovSynthesisFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovSynthesisFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mMaxLevel = nullptr;
    jovValue *mDecayRate = nullptr;
};

} // namespace jovTools
