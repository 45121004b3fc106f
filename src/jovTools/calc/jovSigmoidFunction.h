/*
 * Shapes an S-curve with three float roles over an input inherited from the base class. evaluate
 * returns true whatever the result, so zero is not singled out.
 */
#pragma once
// y = asymptote / (1 + e^(-slope*(x - threshold))).

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovSigmoidFunction : public jovCalcIntervalMathFunction
{
public:
    jovSigmoidFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovSigmoidFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mSlope = nullptr;
    jovValue *mThreshold = nullptr;
    jovValue *mAsymptote = nullptr;
};

} // namespace jovTools
