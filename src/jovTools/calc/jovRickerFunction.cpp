/*
 * Evaluates a curve that, for positive a and b, climbs from zero to a peak at x = 1/b and then
 * falls away. x is read through the inherited mX, while a and b are roles set from XML or keyed
 * text.
 */
#include "jovTools/calc/jovRickerFunction.h"

#include <cmath>

namespace jovTools {

jovRickerFunction::jovRickerFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("ricker"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("a", 1.0f, &mA);
    defineFloatRole("b", 1.0f, &mB);
    jovRickerFunction::configureWithXML(element);
}

jovRickerFunction::~jovRickerFunction() = default;

void jovRickerFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"Ricker.Beta", "b"}, {"Ricker.Alpha", "a"}});
}

void jovRickerFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"b", "a"});
}

bool jovRickerFunction::evaluate()
{
    const float a = readFloat(mA);
    const float b = readFloat(mB);
    const float x = readFloat(mX);
    const float scaled = a * x;
    const float exponent = -(x * b);
    // With a 2, b 0.5 and x 2, scaled is 4 and exponent is -1, so the result is about 1.47.
    const float result = float(double(scaled) * std::exp(double(exponent)));
    setResult(result);
    return result != 0.0f;
}

} // namespace jovTools
