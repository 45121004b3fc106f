/*
 * Evaluates a growth recurrence limited by k, using the shared step walker for whole steps and the
 * lines between them. evaluate reads the roles once and captures them in the step, so one walk
 * uses fixed coefficients.
 */
#include "jovTools/calc/jovDiscreteLogisticFunction.h"

#include "jovTools/calc/jovDiscreteSteps.h"

namespace jovTools {

jovDiscreteLogisticFunction::jovDiscreteLogisticFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("discrete logistic"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("s", 1.0f, &mS);
    defineFloatRole("a", 1.0f, &mA);
    defineFloatRole("k", 1.0f, &mK);
    defineFloatRole("b", 0.0f, &mB);
    jovDiscreteLogisticFunction::configureWithXML(element);
}

jovDiscreteLogisticFunction::~jovDiscreteLogisticFunction() = default;

void jovDiscreteLogisticFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"DiscLogistic.InitialValue", "s"},
                               {"DiscLogistic.MaximumValue", "k"},
                               {"DiscLogistic.RateCoefficient", "a"},
                               {"DiscLogistic.Constant", "b"}});
}

void jovDiscreteLogisticFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"s", "a", "k", "b"});
}

bool jovDiscreteLogisticFunction::evaluate()
{
    const float s = readFloat(mS);
    // The growth share per step is a less 1, so a = 1 leaves only b to change the value.
    const float rate = readFloat(mA) - 1.0f;
    const float k = readFloat(mK);
    const float b = readFloat(mB);
    const float x = readFloat(mX);
    // k is a divisor and must not be 0. With s = 10, a = 2, k = 100, b = 0 the steps are 10, 19,
    // 34.39, so x = 1.5 gives 26.695.
    setResult(jovDiscreteSteps::interpolate(
        x, s, [rate, k, b](float v) { return v + rate * v * (k - v) / k + b; }));
    return true;
}

} // namespace jovTools
