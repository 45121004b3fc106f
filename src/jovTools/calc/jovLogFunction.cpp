/*
 * Computes a scaled logarithm of the inherited input in a chosen base, plus a constant. The roles
 * are defined before the XML is applied to them, and evaluate works in double, narrowing only the
 * final result to float.
 */
#include "jovTools/calc/jovLogFunction.h"

#include <cmath>

namespace jovTools {

jovLogFunction::jovLogFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("log"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("s", 1.0f, &mS);
    defineFloatRole("n", 2.718f, &mN);
    defineFloatRole("b", 0.0f, &mB);
    jovLogFunction::configureWithXML(element);
}

jovLogFunction::~jovLogFunction() = default;

void jovLogFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"Log.ScalarCoefficient", "s"},
                               {"Log.Base", "n"},
                               {"Log.Constant", "b"}});
}

void jovLogFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"s", "n", "b"});
}

bool jovLogFunction::evaluate()
{
    const double s = readFloat(mS);
    const double n = readFloat(mN);
    const double b = readFloat(mB);
    const double x = readFloat(mX);
    // Dividing by ln(n) changes the base: s 2, n 10, b 1 and x 100 give 2 * 2 + 1 = 5. A finite
    // result needs x above 0, and n above 0 but not 1.
    setResult(float(s * (std::log(x) / std::log(n)) + b));
    return true;
}

} // namespace jovTools
