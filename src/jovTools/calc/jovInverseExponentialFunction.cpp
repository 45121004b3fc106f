/*
 * Subtracts a scaled exponential of the inherited input mX from one. The constructor defines both
 * parameters as roles before it applies the XML, because loadRoleElements refers to them by role
 * name. evaluate reads the current values on each call and hands the result to setResult.
 */
#include "jovTools/calc/jovInverseExponentialFunction.h"

#include <cmath>

namespace jovTools {

jovInverseExponentialFunction::jovInverseExponentialFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("inverse exponential"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("exponent", 1.0f, &mExponent);
    defineFloatRole("s", 0.0f, &mS);
    jovInverseExponentialFunction::configureWithXML(element);
}

jovInverseExponentialFunction::~jovInverseExponentialFunction() = default;

void jovInverseExponentialFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"InverseExp.ExponentCoefficient", "exponent"},
                               {"InverseExp.Scalar", "s"}});
}

void jovInverseExponentialFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"exponent", "s"});
}

bool jovInverseExponentialFunction::evaluate()
{
    const float exponent = readFloat(mExponent);
    const float s = readFloat(mS);
    const float x = readFloat(mX);
    const float power = exponent * x;
    // Only exponent * x is rounded to float; the scaling, exponential and subtraction run in
    // double. With exponent -1 and s 1, an x of 0 gives 1 - 1 * 1 = 0.
    setResult(float(1.0 - double(s) * std::exp(double(power))));
    return true;
}

} // namespace jovTools
