/*
 * Steps logistic growth forward from a starting value until the accumulated time reaches the input
 * mX. The constructor defines the roles and then applies the XML. Nothing is carried over between
 * calls: evaluate starts again from s each time.
 */
#include "jovTools/calc/jovLogisticFunction.h"

namespace jovTools {

jovLogisticFunction::jovLogisticFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("logistic"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("s", 1.0f, &mS);
    defineFloatRole("a", 1.0f, &mA);
    defineFloatRole("k", 1.0f, &mK);
    defineFloatRole("b", 0.0f, &mB);
    jovLogisticFunction::configureWithXML(element);
}

jovLogisticFunction::~jovLogisticFunction() = default;

void jovLogisticFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"Logistic.InitialValue", "s"},
                               {"Logistic.MaximumValue", "k"},
                               {"Logistic.RateCoefficient", "a"},
                               {"Logistic.Constant", "b"}});
}

void jovLogisticFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"s", "a", "k", "b"});
}

bool jovLogisticFunction::evaluate()
{
    const float s = readFloat(mS);
    const float a = readFloat(mA);
    const float k = readFloat(mK);
    const float x = readFloat(mX);
    float population = s;
    // An x of 0 or less returns s unchanged. A positive x takes whole steps, at least one, so
    // 0.025 takes three.
    if (x > 0.0f) {
        float t = 0.0f;
        do {
            // With s 1, a 1 and k 2 the first step gives ((2 - 1) * 1 / 2) * 0.01 + 1 = 1.005. k
            // is a divisor, so it must not be 0.
            population = (((k - population) * (population * a)) / k) * 0.01f + population;
            const float next = t + 0.01f;
            // At t = 262144 neighbouring floats are 0.03125 apart, so adding 0.01 rounds back to
            // t.
            if (next == t)
                break; // t can no longer grow in float: stop rather than loop forever
            t = next;
        } while (x > t);
    }
    setResult(population);
    return true;
}

} // namespace jovTools
