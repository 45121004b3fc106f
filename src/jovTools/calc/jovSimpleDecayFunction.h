/*
 * Takes its level from the role x1 and not from the inherited input; evaluate stores the term even
 * when it is zero and then returns false.
 */
#pragma once
// Decay term -(rate * x1).

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovSimpleDecayFunction : public jovCalcIntervalMathFunction
{
public:
    jovSimpleDecayFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovSimpleDecayFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mRate = nullptr;
    jovValue *mX1 = nullptr;
};

} // namespace jovTools
