/*
 * Computes a curve that rises with x and levels off towards a/b when both are positive. The
 * constructor defines the roles before it reads the XML that fills them, and evaluate then works
 * from the values currently bound.
 */
#include "jovTools/calc/jovBevertonHoltFunction.h"

namespace jovTools {

jovBevertonHoltFunction::jovBevertonHoltFunction(jovValueManager *manager, jovXMLElement *element)
    : jovCalcIntervalMathFunction(jovString("beverton holt"), manager)
{
    makeFloatOutput();
    addValueType(jovString("float"));
    defineFloatRole("a", 1.0f, &mA);
    defineFloatRole("b", 1.0f, &mB);
    jovBevertonHoltFunction::configureWithXML(element);
}

jovBevertonHoltFunction::~jovBevertonHoltFunction() = default;

void jovBevertonHoltFunction::configureWithXML(jovXMLElement *element)
{
    // Without an element both parameters keep their default of 1.
    if (!element)
        return;
    jovCalcIntervalMathFunction::configureWithXML(element);
    loadRoleElements(element, {{"BevertonHolt.Beta", "b"}, {"BevertonHolt.Alpha", "a"}});
}

void jovBevertonHoltFunction::setFunctionValuesSub(jovString text)
{
    setFloatRolesFromText(text, {"b", "a"});
}

bool jovBevertonHoltFunction::evaluate()
{
    const float a = readFloat(mA);
    const float b = readFloat(mB);
    const float x = readFloat(mX);
    const float numerator = a * x;
    const float denominator = x * b + 1.0f;
    // With a = 2, b = 0.5 and x = 4 this is 8 / 3, about 2.67.
    const float result = numerator / denominator;
    setResult(result);
    // The result is stored in either case; the answer is false when it is exactly zero, as at x =
    // 0.
    return result != 0.0f;
}

} // namespace jovTools
