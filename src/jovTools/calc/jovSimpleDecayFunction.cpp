/*
 * Gives a loss proportional to the current level, as a negative number for positive inputs.
 * evaluate reads both roles on each call and stores the product with its sign turned.
 */
#include "jovTools/calc/jovSimpleDecayFunction.h"

namespace jovTools {

jovSimpleDecayFunction::jovSimpleDecayFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("simple decay"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("rate", 1.0f, &mRate);
    defineFloatRole("x1", 1.0f, &mX1);
    jovSimpleDecayFunction::configureWithXML(element);
}

jovSimpleDecayFunction::~jovSimpleDecayFunction() = default;

void jovSimpleDecayFunction::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"SimpleDecay.Rate", "rate"}, {"SimpleDecay.X1", "x1"}});
}

void jovSimpleDecayFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"x1", "rate"});
}

bool jovSimpleDecayFunction::evaluate()
{
    const float rate = readFloat(mRate);
    const float level = readFloat(mX1);
    float result = 0.0f;
    // A rate of 0.1 and a level of 50 give -5.
    result = -(rate * level);
    setResult(result);
    // A zero rate or level still stores its zero result, but returns false.
    return result != 0.0f;
}

} // namespace jovTools
