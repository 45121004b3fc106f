/*
 * Evaluates a linear recurrence at x by stepping from the start value and interpolating between
 * whole steps. The roles supply the start and the two coefficients, and jovDiscreteSteps does the
 * walking, so the cost of evaluate grows with x.
 */
#include "jovTools/calc/jovDiscreteExponentialFunction.h"

#include "jovTools/calc/jovDiscreteSteps.h"

namespace jovTools {

jovDiscreteExponentialFunction::jovDiscreteExponentialFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("discrete exponential"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("s", 1.0f, &mS);
    defineFloatRole("a", 1.0f, &mA);
    defineFloatRole("b", 0.0f, &mB);
    jovDiscreteExponentialFunction::configureWithXML(element);
}

jovDiscreteExponentialFunction::~jovDiscreteExponentialFunction() = default;

void jovDiscreteExponentialFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"DiscExp.InitialValue", "s"},
                               {"DiscExp.RateCoefficient", "a"},
                               {"DiscExp.Constant", "b"}});
}

void jovDiscreteExponentialFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"s", "a", "b"});
}

bool jovDiscreteExponentialFunction::evaluate()
{
    const float s = readFloat(mS);
    const float a = readFloat(mA);
    const float b = readFloat(mB);
    const float x = readFloat(mX);
    // With s = 1, a = 2, b = 1 the steps are 1, 3, 7, so x = 1.5 gives 5, halfway from 3 to 7. The
    // defaults a = 1 and b = 0 hold the curve at s.
    setResult(jovDiscreteSteps::interpolate(x, s, [a, b](float v) { return a * v + b; }));
    return true;
}

} // namespace jovTools
