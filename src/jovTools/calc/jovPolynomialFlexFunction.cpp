/*
 * Sums power terms with freely chosen exponents, pairing coefficients and exponents by position.
 * The constructor defines both vector roles, which XML or text can then fill. evaluate reads the
 * two lists, with a scratch member for each, and adds the terms up in float.
 */
#include "jovTools/calc/jovPolynomialFlexFunction.h"

#include "jovTools/text/jovNumerics.h"

#include <algorithm>

namespace jovTools {

jovPolynomialFlexFunction::jovPolynomialFlexFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("polyflex"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatVectorRole("coefficients", &mCoefficients);
    defineFloatVectorRole("exponents", &mExponents);
    jovPolynomialFlexFunction::configureWithXML(element);
}

jovPolynomialFlexFunction::~jovPolynomialFlexFunction() = default;

void jovPolynomialFlexFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"Poly.Coefficients", "coefficients"}, {"Poly.Exponents", "exponents"}});
}

void jovPolynomialFlexFunction::setFunctionValuesSub(jovString text)
{
    // Text without coefficients leaves both roles alone, so exponents given by themselves are not
    // paired with older coefficients.
    if (textValueForKey(text, "coefficients").IsEmpty())
        return;
    setFloatVectorRolesFromText(text, {"coefficients", "exponents"});
}

bool jovPolynomialFlexFunction::evaluate()
{
    const float x = readFloat(mX);
    const std::vector<float> &coefficients = readFloatVector(mCoefficients, mScratchCoefficients);
    const std::vector<float> &exponents = readFloatVector(mExponents, mScratchExponents);
    // Stopping at the shorter list keeps both indexes in range. Coefficients 2, 3 with exponents
    // 2, 0.5, 7 at x = 4 give 2 * 16 + 3 * 2 = 38.
    const size_t count = std::min(coefficients.size(), exponents.size());
    float sum = 0.0f;
    for (size_t j = 0; j < count; ++j)
        sum += coefficients[j] * jovPow(x, exponents[j]);
    setResult(sum);
    return true;
}

} // namespace jovTools
