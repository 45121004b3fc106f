/*
 * Computes s * n^(a*x + c) + b with a base that can be set. The constructor defines the roles and
 * then loads from XML; evaluate reads them with the inherited x and stores the result.
 */
#include "jovTools/calc/jovExponentialFunction.h"

#include <cmath>

namespace jovTools {

jovExponentialFunction::jovExponentialFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("exp"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("s", 1.0f, &mS);
    defineFloatRole("a", 1.0f, &mA);
    // The default base approximates e, so the defaults together give roughly e^x.
    defineFloatRole("n", 2.718f, &mN);
    defineFloatRole("b", 0.0f, &mB);
    defineFloatRole("c", 0.0f, &mC);
    jovExponentialFunction::configureWithXML(element);
}

jovExponentialFunction::~jovExponentialFunction() = default;

void jovExponentialFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"Exp.ScalarCoefficient", "s"},
                               {"Exp.Base", "n"},
                               {"Exp.ExponentCoefficient", "a"},
                               {"Exp.Constant", "b"}});
}

void jovExponentialFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"s", "a", "n", "b"});
}

bool jovExponentialFunction::evaluate()
{
    const float s = readFloat(mS);
    const float a = readFloat(mA);
    const float n = readFloat(mN);
    const float b = readFloat(mB);
    const float c = readFloat(mC);
    const float x = readFloat(mX);
    const float exponent = a * x + c;
    // The power is taken in double and narrowed only at the end. With s = 3, n = 2, a = 2, c = 1,
    // b = 5 and x = 1.5 the exponent is 4 and the result 53. A negative n with a fractional
    // exponent gives NaN.
    setResult(float(double(s) * std::pow(double(n), double(exponent)) + double(b)));
    // True even for a result of 0.
    return true;
}

} // namespace jovTools
