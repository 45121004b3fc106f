#pragma once
// Polynomial in x and y: the sum of c[i*(Y+1) + k] * x^i * y^k for i = 0..X,
// k = 0..Y, with X = "x order" and Y = "y order". Missing coefficients count
// as 0; negative orders give 0.

#include "jovTools/calc/jovCalcIntervalMathFunction.h"

#include <vector>

namespace jovTools {

class jovPolynomialFunctionXY : public jovCalcIntervalMathFunction
{
public:
    jovPolynomialFunctionXY(jovValueManager *manager, jovXMLElement *element);
    ~jovPolynomialFunctionXY() override;

    void setFunctionValuesSub(jovString text) override;
    bool evaluate() override;
    // After the base: the orders, then (when "PolyXY.Coefficients" is given) a
    // zero list sized for the orders that the element's list is read into.
    void configureWithXML(jovXMLElement *element) override;

    void setCoefficients(const std::vector<float> &coefficients);
    // A comma-separated list; an empty text changes nothing.
    void setCoefficients(const jovString &coefficients);
    // Binds (x order + 1) * (y order + 1) zeros.
    void zeroCoeffs();

private:
    jovValue *mCoefficients = nullptr;
    jovValue *mXOrder = nullptr;
    jovValue *mYOrder = nullptr;
    std::vector<float> mScratchCoefficients;
};

} // namespace jovTools
