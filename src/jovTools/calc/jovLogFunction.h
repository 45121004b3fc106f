/*
 * Declares a logarithmic interval function whose scale, base and constant are separate roles, held
 * as pointers that are null until the constructor has the roles defined.
 */
#pragma once
// y = s * ln(x) / ln(n) + b.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

namespace jovTools {

class jovLogFunction : public jovCalcIntervalMathFunction
{
public:
    jovLogFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovLogFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mS = nullptr;
    jovValue *mN = nullptr;
    jovValue *mB = nullptr;
};

} // namespace jovTools
