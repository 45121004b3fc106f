#pragma once
// y = sum of c[j] * x^e[j] over the pairs of coefficients and exponents (the
// longer list's extra entries are ignored).

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

#include <vector>

namespace jovTools {

class jovPolynomialFlexFunction : public jovCalcIntervalMathFunction
{
public:
    jovPolynomialFlexFunction(jovValueManager *manager, jovXMLElement *element);
    ~jovPolynomialFlexFunction() override;

    // "exponents" is read only when the text gives "coefficients".
    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    void configureWithXML(jovXMLElement *element) override;

private:
    jovValue *mCoefficients = nullptr;
    jovValue *mExponents = nullptr;
    std::vector<float> mScratchCoefficients;
    std::vector<float> mScratchExponents;
};

} // namespace jovTools
