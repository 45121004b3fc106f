#pragma once
// y = c[0]*x^(n-1) + ... + c[n-1]: the first coefficient multiplies the
// highest power; no coefficients give 0.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

#include <vector>

namespace jovTools {

class jovPolynomialFunction : public jovCalcIntervalMathFunction
{
public:
    jovPolynomialFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovPolynomialFunction() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

    // Binds a new float vector holding a copy of the list to "coefficients".
    void setCoefficients(const std::vector<float> &coefficients);

private:
    jovValue *mCoefficients = nullptr;
    std::vector<float> mScratchCoefficients;
};

} // namespace jovTools
