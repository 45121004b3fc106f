/*
 * Evaluates an ordinary polynomial whose exponents follow from each coefficient's position in the
 * list. XML, text or setCoefficients can supply that list through a single vector role, and
 * evaluate reads it together with the inherited input mX.
 */
#include "jovTools/calc/jovPolynomialFunction.h"

#include "jovTools/text/jovNumerics.h"

namespace jovTools {

jovPolynomialFunction::jovPolynomialFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("poly"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatVectorRole("coefficients", &mCoefficients);
    jovPolynomialFunction::configureWithXML(element);
}

jovPolynomialFunction::~jovPolynomialFunction() = default;

void jovPolynomialFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"Poly.Coefficients", "coefficients"}});
}

void jovPolynomialFunction::setFunctionValuesSub(jovString text)
{
    setFloatVectorRolesFromText(text, {"coefficients"});
}

void jovPolynomialFunction::setCoefficients(const std::vector<float> &coefficients)
{
    bindFloatVector(jovString("coefficients"), coefficients);
}

bool jovPolynomialFunction::evaluate()
{
    const float x = readFloat(mX);
    const std::vector<float> &coefficients = readFloatVector(mCoefficients, mScratchCoefficients);
    const int count = int(coefficients.size());
    float sum = 0.0f;
    // The power falls from count - 1 to 0, so the list's length sets the degree and adding a
    // coefficient at the end raises every earlier term by one power. Coefficients 2, 3, 4 at x = 2
    // give 8 + 6 + 4 = 18.
    for (int j = 0; j < count; ++j)
        sum += coefficients[size_t(j)] * jovPow(x, float(count - 1 - j));
    setResult(sum);
    return true;
}

} // namespace jovTools
